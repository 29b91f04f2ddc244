/*
 * Edits a working copy of the kitchen printers, loaded on construction and saved when WriteProfile
 * is called. The form shows one printer at a time, the one at m_row, and each change goes straight
 * into m_printers through takeEdits. Choosing another row first stores the form for the old row,
 * then showPrinter fills it for the new one. While m_showing is set, takeEdits does nothing, so
 * filling the widgets from code does not write back. accept checks the whole list before it lets
 * the dialog close.
 */
#include "KitchenPrintersdlg.h"

#include "Cups.h"
#include "FormExchange.h"
#include "ScreenSize.h"
#include "Ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The order is part of the meaning: the combo index is cast to Printing::PaperChoice and back, so
// an entry moved here would change what the saved printers show.
const char16_t *const kPapers[] = {u"自动（默认纸张）", u"58 mm 卷纸", u"80 mm 卷纸", u"A4"};
// Indexed by Printing::Way in the same manner as the papers.
const char16_t *const kWays[] = {u"自动", u"通过打印机驱动", u"ESC/POS 指令"};
constexpr int kNameBytes = 20;

} // namespace

CKitchenPrintersdlg::CKitchenPrintersdlg(QWidget *parent)
    : QDialog(parent)
    , m_printers(KitchenPrint::load())
    , m_list(new QListWidget(this))
    , m_name(new QLineEdit(this))
    , m_queue(new QComboBox(this))
    , m_paper(new QComboBox(this))
    , m_way(new QComboBox(this))
    , m_all(new QCheckBox(u"全部菜品"_s, this))
    , m_test(new QPushButton(u"打印测试单"_s, this))
{
    setObjectName(u"3575"_s);
    setWindowTitle(u"厨房打印机"_s);
    Ui::applyDialogColours(this);
    m_list->setObjectName(u"3576"_s);
    m_name->setObjectName(u"3577"_s);
    m_queue->setObjectName(u"3578"_s);
    m_paper->setObjectName(u"3579"_s);
    m_way->setObjectName(u"3580"_s);
    m_all->setObjectName(u"3581"_s);
    m_test->setObjectName(u"3591"_s);
    Dx::limitBytes(m_name, kNameBytes);
    // The queues are asked for once, when the dialog is built. showPrinter adds a stored queue
    // that is not among them.
    m_queue->addItems(Cups::queues());
    for (QComboBox *c : {m_queue, m_paper, m_way})
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_way->setToolTip(u"自动：原始队列直接发 ESC/POS 指令，其余通过驱动"_s);
    for (const char16_t *p : kPapers)
        m_paper->addItem(QString::fromUtf16(p));
    for (const char16_t *w : kWays)
        m_way->addItem(QString::fromUtf16(w));
    m_list->setMinimumWidth(ScreenSize::Scaled(150));

    auto *top = new QVBoxLayout(this);
    top->addWidget(new QLabel(u"本机点菜时，各厨房打印机只打它负责的菜（设置只对本机有效）："_s, this));
    auto *middle = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(m_list, 1);
    auto *listButtons = new QHBoxLayout;
    auto *add = new QPushButton(u"添加"_s, this);
    add->setObjectName(u"3589"_s);
    auto *remove = new QPushButton(u"删除"_s, this);
    remove->setObjectName(u"3590"_s);
    for (QPushButton *b : {add, remove}) {
        // Without this, Enter in the name field would press one of the dialog's buttons.
        b->setAutoDefault(false);
        ScreenSize::Touch(b);
        listButtons->addWidget(b);
    }
    left->addLayout(listButtons);
    middle->addLayout(left);

    auto *edit = new QVBoxLayout;
    auto *form = new QFormLayout;
    form->addRow(u"名称："_s, m_name);
    form->addRow(u"打印机（CUPS 队列）："_s, m_queue);
    form->addRow(u"纸张："_s, m_paper);
    form->addRow(u"打印方式："_s, m_way);
    edit->addLayout(form);
    auto *groups = new QGroupBox(u"负责的菜"_s, this);
    auto *grid = new QGridLayout(groups);
    grid->addWidget(m_all, 0, 0, 1, 2);
    const QStringList names = KitchenPrint::groupNames();
    for (int g = 0; g < names.size(); ++g) {
        auto *box = new QCheckBox(names.at(g), groups);
        box->setObjectName(QString::number(3582 + g));
        // Two boxes to a row below the "all" box: g = 0 lands in row 1, column 0 and g = 3 in row
        // 2, column 1.
        grid->addWidget(box, 1 + g / 2, g % 2);
        m_groups << box;
        connect(box, &QCheckBox::toggled, this, [this] { takeEdits(); });
    }
    edit->addWidget(groups);
    m_test->setAutoDefault(false);
    ScreenSize::Touch(m_test);
    edit->addWidget(m_test, 0, Qt::AlignLeft);
    edit->addStretch();
    middle->addLayout(edit, 1);
    top->addLayout(middle, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(u"确定"_s, this);
    ok->setObjectName(u"3592"_s);
    auto *cancel = new QPushButton(u"取消"_s, this);
    cancel->setObjectName(u"3593"_s);
    for (QPushButton *b : {ok, cancel}) {
        b->setAutoDefault(false);
        ScreenSize::Touch(b);
        buttons->addWidget(b);
    }
    top->addLayout(buttons);

    // takeEdits has to come first, while m_row is still the row being left. The other way round,
    // showPrinter would overwrite the form and the old printer's last edits would be lost.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        takeEdits();
        showPrinter(row);
    });
    // textEdited fires for typing and not for setText, so filling the form does not come through
    // here. The list is refreshed to show the name as it is typed.
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        takeEdits();
        refreshList();
    });
    for (QComboBox *c : {m_queue, m_paper, m_way})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { takeEdits(); });
    // The group boxes are greyed but keep their ticks, and takeEdits still stores them, so
    // unticking "all" brings the former choice back.
    connect(m_all, &QCheckBox::toggled, this, [this](bool all) {
        for (QCheckBox *b : std::as_const(m_groups))
            b->setEnabled(!all);
        takeEdits();
    });
    connect(add, &QPushButton::clicked, this, &CKitchenPrintersdlg::addPrinter);
    connect(remove, &QPushButton::clicked, this, &CKitchenPrintersdlg::removePrinter);
    connect(m_test, &QPushButton::clicked, this, [this] { Ui::guarded([this] { testSlip(); }, this); });
    connect(ok, &QPushButton::clicked, this, &CKitchenPrintersdlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CKitchenPrintersdlg::reject);

    // The list needs its items before a row can be made current. showPrinter(-1) greys the form
    // when there are no printers yet.
    refreshList();
    showPrinter(m_printers.isEmpty() ? -1 : 0);
    if (!m_printers.isEmpty())
        m_list->setCurrentRow(0);
}

// Brings the list in line with m_printers by changing rows in place. Clearing and refilling it
// would lose the current row and set off currentRowChanged. The former m_showing is put back at
// the end, so a caller that had set it keeps it set.
void CKitchenPrintersdlg::refreshList()
{
    const bool was = m_showing;
    m_showing = true;
    for (int i = 0; i < m_printers.size(); ++i) {
        const QString &text = m_printers.at(i).name;
        if (i >= m_list->count())
            m_list->addItem(text);
        m_list->item(i)->setText(text);
        m_list->item(i)->setToolTip(m_printers.at(i).queue);
    }
    // takeItem hands the item over to the caller, so it is deleted here.
    while (m_list->count() > m_printers.size())
        delete m_list->takeItem(m_list->count() - 1);
    m_showing = was;
}

// Fills the form from the printer at row and makes it the one takeEdits writes to. A row outside
// the list, such as -1, greys the form. m_showing is set before anything else because each setter
// below can fire a change signal, and takeEdits would then store a half-filled form over the
// printer.
void CKitchenPrintersdlg::showPrinter(int row)
{
    m_showing = true;
    m_row = row;
    const bool any = row >= 0 && row < m_printers.size();
    for (QWidget *w : std::initializer_list<QWidget *>{m_name, m_queue, m_paper, m_way, m_all, m_test})
        w->setEnabled(any);
    if (any) {
        const KitchenPrint::Printer &p = m_printers.at(row);
        m_name->setText(p.name);
        // A stored queue that the combo does not list is added. Otherwise setCurrentText would
        // find no match, the combo would stay on another queue, and the next edit would store that
        // one.
        if (m_queue->findText(p.queue) < 0)
            m_queue->addItem(p.queue);
        m_queue->setCurrentText(p.queue);
        m_paper->setCurrentIndex(int(p.paper));
        m_way->setCurrentIndex(int(p.way));
        m_all->setChecked(p.all);
        for (int g = 0; g < m_groups.size(); ++g) {
            // Groups are numbered from 1 and boxes from 0: the first box stands for group 1.
            m_groups.at(g)->setChecked(p.groups.contains(g + 1));
            // Set here as well as in the toggled handler, since setChecked fires no signal when
            // "all" already has the same state.
            m_groups.at(g)->setEnabled(!p.all);
        }
    } else {
        m_name->clear();
        for (QCheckBox *b : std::as_const(m_groups))
            b->setEnabled(false);
    }
    m_showing = false;
}

// Copies the whole form into the printer at m_row, whichever widget changed. Does nothing while
// the form is being filled or when no printer is shown.
void CKitchenPrintersdlg::takeEdits()
{
    if (m_showing || m_row < 0 || m_row >= m_printers.size())
        return;
    KitchenPrint::Printer &p = m_printers[m_row];
    p.name = m_name->text().trimmed();
    p.queue = m_queue->currentText();
    // A combo without a selection gives -1; that becomes 0, the automatic entry, and the same goes
    // for the way below.
    p.paper = Printing::PaperChoice(std::max(0, m_paper->currentIndex()));
    p.way = Printing::Way(std::max(0, m_way->currentIndex()));
    p.all = m_all->isChecked();
    p.groups.clear();
    for (int g = 0; g < m_groups.size(); ++g) {
        if (m_groups.at(g)->isChecked())
            p.groups.insert(g + 1);
    }
}

// Appends a printer on the first listed queue and opens it for editing. With no queue to choose
// from it says so and adds nothing.
void CKitchenPrintersdlg::addPrinter()
{
    takeEdits();
    if (m_queue->count() == 0) {
        Ui::messageBox(u"CUPS 中没有打印机，请先在系统里添加打印机"_s, QMessageBox::Ok, this);
        return;
    }
    KitchenPrint::Printer p;
    // The number comes from the count, so it can repeat a name: with 厨房1 removed from a list of
    // two, the next one added is again 厨房2. accept turns a repeated name down.
    p.name = u"厨房%1"_s.arg(m_printers.size() + 1);
    p.queue = m_queue->itemText(0);
    m_printers << p;
    refreshList();
    // The row change runs the handler set up in the constructor, which shows the new printer in
    // the form.
    m_list->setCurrentRow(int(m_printers.size()) - 1);
    // Focused and selected, so that typing replaces the suggested name.
    m_name->setFocus();
    m_name->selectAll();
}

void CKitchenPrintersdlg::removePrinter()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_printers.size())
        return;
    m_showing = true;
    m_printers.removeAt(row);
    // The form still holds the removed printer. With no row to write to, takeEdits cannot store it
    // over the printer that moved up into its place.
    m_row = -1;
    m_showing = false;
    refreshList();
    // The printer that moves up is chosen, or the new last one: removing row 2 of three gives
    // min(2, 1) = 1. Removing the last one left gives -1, which greys the form.
    const int next = std::min(row, int(m_printers.size()) - 1);
    m_list->setCurrentRow(next);
    // Needed besides setCurrentRow, which fires nothing when the row number stays the same though
    // another printer now stands there.
    showPrinter(next);
}

// Prints with the settings as they stand on the form, saved or not. An outcome that is neither
// printed nor has an error text passes without a message.
void CKitchenPrintersdlg::testSlip()
{
    takeEdits();
    if (m_row < 0 || m_row >= m_printers.size())
        return;
    const KitchenPrint::Printer &p = m_printers.at(m_row);
    const KitchenPrint::Document doc(KitchenPrint::testSlip(p.name));
    const Printing::Outcome outcome = Printing::print(doc, p.Setting(), u"厨房单测试"_s, this);
    if (outcome.printed)
        Ui::messageBox(u"测试单已送往打印机“%1”。"_s.arg(p.queue), QMessageBox::Ok, this);
    else if (!outcome.error.isEmpty())
        Ui::messageBox(u"测试单没有打出来：%1"_s.arg(outcome.error), QMessageBox::Ok, this);
}

// Checks the printers in list order and stops at the first that fails, choosing its row and
// leaving the dialog open. An empty list passes. The form is taken first, so the printer on show
// is checked with its latest edits and a trimmed name.
void CKitchenPrintersdlg::accept()
{
    takeEdits();
    QStringList names;
    for (int i = 0; i < m_printers.size(); ++i) {
        const KitchenPrint::Printer &p = m_printers.at(i);
        // Slips wait for a printer by its name: each is one, and has one.
        if (p.name.isEmpty() || names.contains(p.name) || p.queue.isEmpty() || (!p.all && p.groups.isEmpty())) {
            m_list->setCurrentRow(i);
            // The tests run in the order of the condition above, so the last text is left for the
            // one remaining case: neither "all" nor a single group is ticked.
            Ui::messageBox(p.name.isEmpty()          ? u"请填写厨房打印机的名称"_s
                           : names.contains(p.name) ? u"厨房打印机“%1”重名了"_s.arg(p.name)
                           : p.queue.isEmpty()      ? u"请选择厨房打印机“%1”的打印机"_s.arg(p.name)
                                                    : u"请选择厨房打印机“%1”负责的菜"_s.arg(p.name),
                           QMessageBox::Ok, this);
            return;
        }
        names << p.name;
        // Asked after the checks above, so the queue passed on is never empty here.
        if (const QString mismatch = Printing::wayMismatch(p.queue, p.way); !mismatch.isEmpty()) {
            m_list->setCurrentRow(i);
            Ui::messageBox(mismatch, QMessageBox::Ok, this);
            return;
        }
    }
    QDialog::accept();
}

// Writes m_printers as it stands. Edits reach it as they are made, even if the dialog is then
// cancelled, so call this only after the dialog was accepted. False comes straight from the save.
bool CKitchenPrintersdlg::WriteProfile() const { return KitchenPrint::save(m_printers); }
