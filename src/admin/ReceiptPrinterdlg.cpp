/*
 * Shows the stored receipt printer setting in controls and turns the controls back into a setting.
 * The constructor fills the combos, connects the signals and then calls Show with the loaded
 * profile; Choice does the reverse and is the one source for the check, the test page and the
 * saving. Both OnOK and OnTestPrint go through WayAgreed first, which asks only when the way does
 * not suit the queue. Accepting does not save by itself: the caller does that through
 * WriteProfile.
 */
#include "ReceiptPrinterdlg.h"

#include "AdminParts.h"
#include "Cups.h"
#include "ShopBook.h"
#include "Receipt.h"
#include "ScreenSize.h"
#include "Ui.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A paper's caption beside its value. The combo keeps the value as an int in the item data, and
// Choice casts it back, so the entries can be reordered without changing what is stored.
struct PaperItem
{
    const char16_t *text;
    Printing::PaperChoice choice;
};
constexpr PaperItem kPapers[] = {
    {u"自动（按打印机的默认纸张）", Printing::PaperChoice::Auto},
    {u"58 mm 卷纸", Printing::PaperChoice::Roll58},
    {u"80 mm 卷纸", Printing::PaperChoice::Roll80},
    {u"A4", Printing::PaperChoice::A4},
};

} // namespace

CReceiptPrinterdlg::CReceiptPrinterdlg(QWidget *parent)
    : QDialog(parent)
    , m_comboPrinter(new QComboBox)
    , m_comboPaper(new QComboBox)
    , m_radioAuto(new QRadioButton(u"自动（原始队列直接发送 ESC/POS 指令，其余通过驱动）"_s))
    , m_radioDriver(new QRadioButton(u"通过打印机驱动打印"_s))
    , m_radioEscPos(new QRadioButton(u"直接发送 ESC/POS 指令（原始队列的热敏打印机）"_s))
    , m_checkDrawer(new QCheckBox(u"打印时弹开钱箱"_s))
    , m_btnTest(new QPushButton(u"打印测试页"_s))
{
    setObjectName(u"小票打印机"_s);
    setWindowTitle(u"小票打印机"_s);
    m_comboPrinter->setObjectName(u"2021"_s);
    m_comboPaper->setObjectName(u"2022"_s);
    m_radioAuto->setObjectName(u"2027"_s);
    m_radioDriver->setObjectName(u"2023"_s);
    m_radioEscPos->setObjectName(u"2024"_s);
    m_checkDrawer->setObjectName(u"2025"_s);
    m_btnTest->setObjectName(u"2026"_s);
    m_btnTest->setAutoDefault(false);

    // The first entry has an empty name as its data, whatever queue its caption shows, so choosing
    // it keeps "the default" and not the queue that is the default today.
    const QString fallback = Cups::defaultQueue();
    m_comboPrinter->addItem(fallback.isEmpty() ? u"系统默认打印机（现在没有）"_s
                                               : u"系统默认打印机（现在是 %1）"_s.arg(fallback),
                            QString());
    for (const QString &queue : Cups::queues())
        m_comboPrinter->addItem(queue, queue);
    for (const PaperItem &p : kPapers)
        m_comboPaper->addItem(QString::fromUtf16(p.text), int(p.choice));
    // The group is exclusive, so one way at most is checked; Choice needs to test only two buttons
    // and takes 自动 for the rest.
    auto *mode = new QButtonGroup(this);
    mode->addButton(m_radioAuto);
    mode->addButton(m_radioDriver);
    mode->addButton(m_radioEscPos);

    auto *fields = new QGridLayout;
    fields->setVerticalSpacing(10);
    fields->addWidget(new QLabel(u"打印机："_s), 0, 0, Qt::AlignRight);
    fields->addWidget(m_comboPrinter, 0, 1);
    fields->addWidget(new QLabel(u"纸张："_s), 1, 0, Qt::AlignRight);
    fields->addWidget(m_comboPaper, 1, 1);
    fields->addWidget(new QLabel(u"方式："_s), 2, 0, Qt::AlignRight | Qt::AlignTop);
    auto *modes = new QVBoxLayout;
    modes->addWidget(m_radioAuto);
    modes->addWidget(m_radioDriver);
    modes->addWidget(m_radioEscPos);
    auto *drawer = new QHBoxLayout;
    drawer->addSpacing(24);
    drawer->addWidget(m_checkDrawer);
    drawer->addStretch();
    modes->addLayout(drawer);
    fields->addLayout(modes, 2, 1);
    fields->setColumnMinimumWidth(1, 360);

    auto *note = new QLabel(u"ESC/POS 方式按 GB18030 编码发送文字，打印完走纸并半切；"
                            "请先在 CUPS 中把热敏打印机设为原始（raw）队列。"_s);
    note->setWordWrap(true);

    auto *test = new QHBoxLayout;
    test->addWidget(m_btnTest);
    test->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(12);
    layout->addLayout(fields);
    layout->addWidget(note);
    layout->addLayout(test);
    QPushButton *ok = AdminParts::addOkCancel(this, layout, u"确定"_s);
    ok->setObjectName(u"1"_s);
    connect(ok, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnOK(); }, this); });
    connect(m_btnTest, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnTestPrint(); }, this); });
    // A pulse goes with ESC/POS jobs only, which 自动 may send.
    connect(m_radioDriver, &QRadioButton::toggled, m_checkDrawer, [this](bool driver) { m_checkDrawer->setEnabled(!driver); });
    // The dialog keeps to the size its layout asks for and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // This must come after the combos are filled, since Show finds the entries by their data.
    Show(Printing::ReceiptPrinter::load());
    ScreenSize::FitDialog(this);
}

void CReceiptPrinterdlg::Show(const Printing::ReceiptPrinter &setting)
{
    int printer = m_comboPrinter->findData(setting.printer);
    if (printer < 0) {
        // A printer no longer in CUPS stays chosen, and says so, until another is chosen.
        m_comboPrinter->addItem(u"%1（CUPS 中找不到）"_s.arg(setting.printer), setting.printer);
        printer = m_comboPrinter->count() - 1;
    }
    m_comboPrinter->setCurrentIndex(printer);
    // A paper value without an entry gives -1 from findData, which max turns into 0, the automatic
    // paper.
    m_comboPaper->setCurrentIndex(std::max(0, m_comboPaper->findData(int(setting.paper))));
    // Clearing a button that is not checked does nothing, so for EscPos the first two calls have
    // no effect and the third one checks its button.
    m_radioAuto->setChecked(setting.way == Printing::Way::Auto);
    m_radioDriver->setChecked(setting.way == Printing::Way::Driver);
    m_radioEscPos->setChecked(setting.way == Printing::Way::EscPos);
    m_checkDrawer->setChecked(setting.drawer);
    // toggled is sent only when the driver button changes. It is not sent when the button was
    // unchecked and stays so, so the state of the box is set here directly.
    m_checkDrawer->setEnabled(setting.way != Printing::Way::Driver);
}

Printing::ReceiptPrinter CReceiptPrinterdlg::Choice() const
{
    Printing::ReceiptPrinter r;
    r.printer = m_comboPrinter->currentData().toString();
    r.paper = Printing::PaperChoice(m_comboPaper->currentData().toInt());
    // With no button checked the result is Auto as well.
    r.way = m_radioEscPos->isChecked() ? Printing::Way::EscPos
            : m_radioDriver->isChecked() ? Printing::Way::Driver
                                         : Printing::Way::Auto;
    // The box keeps its tick while it is disabled, so that switching to the driver and back does
    // not lose it. The driver way must therefore be tested here too, or a hidden tick would be
    // saved.
    r.drawer = r.way != Printing::Way::Driver && m_checkDrawer->isChecked();
    return r;
}

bool CReceiptPrinterdlg::WayAgreed(const QString &doing)
{
    const Printing::ReceiptPrinter choice = Choice();
    // The check takes the queue that the choice leads to, not the text of the combo. An empty
    // answer means that the way suits it.
    const QString mismatch = Printing::wayMismatch(Printing::queueOf(choice), choice.way);
    // The question is put together from the mismatch and the caller's ending: "打印测试页吗？" becomes
    // "仍然打印测试页吗？". Without a mismatch nothing is asked.
    return mismatch.isEmpty()
        || Ui::messageBox(mismatch + u"\n\n仍然"_s + doing, QMessageBox::Yes | QMessageBox::No, this) == QMessageBox::Yes;
}

void CReceiptPrinterdlg::OnOK()
{
    if (WayAgreed(u"这样设置吗？"_s))
        accept();
}

void CReceiptPrinterdlg::OnTestPrint()
{
    if (!WayAgreed(u"打印测试页吗？"_s))
        return;
    // The controls are read again here, so the page tests what is on screen even though it has not
    // been saved.
    const Printing::Outcome outcome =
        Printing::print(Receipt::Document(Receipt::testPage(CShopBook::OnDataSource().ReceiptName())),
                        Choice(), u"小票打印机测试页"_s, this);
    if (outcome.printed)
        Ui::messageBox(u"测试页已送到打印机。"_s, QMessageBox::Ok, this);
    else if (!outcome.error.isEmpty())
        Ui::messageBox(u"测试页没有打印出来。\n"_s + outcome.error, QMessageBox::Ok, this);
}
