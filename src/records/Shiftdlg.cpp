/*
 * Lets the current clerk close a shift by comparing the cash the books expect with the cash
 * counted. Opening the window reads the shift once into m_figures, and every later edit of the two
 * cash fields recomputes the labels and the report from those held figures without reading the
 * books again. The hand-over button checks the fields, records the shift, reads the figures again
 * for the recorded span and prints them. Sections() feeds both the table on screen and the printed
 * slip, so the members it reads must be up to date before it is called.
 */
#include "Shiftdlg.h"

#include "Catalogue.h"
#include "DayClosePrint.h"
#include "FormExchange.h"
#include "Money.h"
#include "Operator.h"
#include "Printing.h"
#include "ScreenSize.h"
#include "ShopBook.h"
#include "Ui.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CShiftdlg::CShiftdlg(Database::Handle books, QWidget *parent)
    : QDialog(parent)
    , m_books(std::move(books))
{
    setObjectName(u"交班"_s);
    setWindowTitle(u"交班"_s);
    Ui::applyDialogColours(this);
    QFont big = ScreenSize::Larger(font(), 1.6);
    big.setBold(true);
    m_labelExpected = new QLabel(this);
    m_labelExpected->setObjectName(u"3481"_s);
    m_labelExpected->setFont(big);
    m_editFloat = new QLineEdit(this);
    m_editFloat->setObjectName(u"3482"_s);
    m_editFloat->setPlaceholderText(u"0"_s);
    m_editFloat->setToolTip(u"备用金：接班时钱箱里的零钱，算入应有现金"_s);
    m_editFloat->setFixedWidth(ScreenSize::Scaled(80));
    m_editCounted = new QLineEdit(this);
    m_editCounted->setObjectName(u"3483"_s);
    m_editCounted->setFont(big);
    m_editCounted->setPlaceholderText(u"点好的现金"_s);
    // The placeholder is measured in the large font the field uses, with some room for the frame,
    // so that the hint is not cut off.
    m_editCounted->setFixedWidth(QFontMetrics(big).horizontalAdvance(m_editCounted->placeholderText()) + ScreenSize::Scaled(20));
    m_labelDifference = new QLabel(this);
    m_labelDifference->setObjectName(u"3484"_s);
    m_labelDifference->setFont(big);
    m_labelDifference->setMinimumWidth(ScreenSize::Scaled(90));
    m_report = new QTableWidget(0, 6, this);
    m_report->setObjectName(u"3485"_s);
    m_report->horizontalHeader()->hide();
    m_report->verticalHeader()->hide();
    m_report->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_report->setSelectionMode(QAbstractItemView::NoSelection);
    m_report->horizontalHeader()->setStretchLastSection(true);
    m_report->setMinimumSize(ScreenSize::Scaled(520), ScreenSize::Scaled(300));
    m_btnHandOver = new QPushButton(u"交班并打印"_s, this);
    m_btnHandOver->setObjectName(u"3486"_s);
    m_btnHandOver->setToolTip(u"记下这一班的收款和点好的现金，在小票打印机上打印交班单"_s);
    m_btnClose = new QPushButton(u"关闭"_s, this);
    m_btnClose->setObjectName(u"2"_s);
    for (QPushButton *b : {m_btnHandOver, m_btnClose}) {
        // With autoDefault off on both buttons, pressing Enter in a cash field triggers neither of
        // them, so a shift is not handed over by accident while typing.
        b->setAutoDefault(false);
        ScreenSize::Touch(b);
    }

    auto *cash = new QHBoxLayout;
    const auto pair = [this, cash](const QString &label, QWidget *w) {
        cash->addWidget(new QLabel(label, this));
        cash->addWidget(w);
        cash->addSpacing(12);
    };
    pair(u"备用金(元)："_s, m_editFloat);
    pair(u"应有现金(元)："_s, m_labelExpected);
    pair(u"实点现金(元)："_s, m_editCounted);
    pair(u"差额(元)："_s, m_labelDifference);
    cash->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnHandOver);
    buttons->addWidget(m_btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(cash);
    layout->addWidget(m_report, 1);
    layout->addLayout(buttons);

    connect(m_editFloat, &QLineEdit::textChanged, this, [this] { ShowCounted(); });
    connect(m_editCounted, &QLineEdit::textChanged, this, [this] { ShowCounted(); });
    connect(m_btnHandOver, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnHandOver(); }, this); });
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
    ScreenSize::FitDialog(this);
    Ui::guarded([this] {
        // The names have to be there before Refresh(), which passes them on when it reads the
        // shift.
        m_names = CDayClose::ReadNames();
        Refresh();
    }, this);
    m_editCounted->setFocus();
}

// Takes one moment as the end of the shift and uses it for the start, the figures and the title,
// so that all three describe the same span. ShowCounted() comes last because it draws from
// m_figures.
void CShiftdlg::Refresh()
{
    m_to = QDateTime::currentDateTime();
    const CShifts shifts(m_books);
    m_from = shifts.Start(Operator::current(), m_to);
    m_figures = shifts.Read(Operator::current(), m_to, m_names);
    setWindowTitle(CShifts::Title(Operator::current(), m_from, m_to));
    ShowCounted();
}

// No value means that there is nothing to compare yet; ShowCounted() then leaves the difference
// blank instead of showing a shortage of the whole amount.
std::optional<double> CShiftdlg::Counted() const { return Dx::peekCash(m_editCounted); }

// Unlike the counted cash, a float without a value counts as 0, so the expected cash can be shown
// straight away.
double CShiftdlg::Float() const { return Dx::peekCash(m_editFloat).value_or(0.0); }

std::vector<ReportSection> CShiftdlg::Sections() const
{
    return CShifts::Report(m_figures, m_from, m_to, Counted(), Float());
}

void CShiftdlg::ShowCounted()
{
    // The float is part of what should be in the drawer. With 350.50 expected from the shift and a
    // float of 100, this gives 450.50; a count of 448 then shows a difference of -2.50, so a
    // negative figure means that cash is missing.
    const double expected = Catalogue::roundToCent(m_figures.cashExpected + Float());
    m_labelExpected->setText(Catalogue::formatAmount(expected));
    const std::optional<double> counted = Counted();
    m_labelDifference->setText(counted ? Catalogue::formatAmount(Catalogue::roundToCent(*counted - expected)) : QString());
    m_report->clearContents();
    // Title rows span the full width, so their spans are dropped with the cells; the next report
    // may have its titles on other rows.
    m_report->clearSpans();
    m_report->setRowCount(0);
    int row = 0;
    for (const ReportSection &s : Sections()) {
        m_report->insertRow(row);
        auto *title = new QTableWidgetItem(s.title);
        title->setBackground(QColor(140, 180, 220));
        m_report->setItem(row, 0, title);
        m_report->setSpan(row, 0, 1, m_report->columnCount());
        ++row;
        if (!s.header.isEmpty()) {
            m_report->insertRow(row);
            // Cells beyond the table's six columns are left out, here and in the rows below.
            for (int c = 0; c < s.header.size() && c < m_report->columnCount(); ++c)
                m_report->setItem(row, c, new QTableWidgetItem(s.header.at(c)));
            ++row;
        }
        for (const auto &cells : s.rows) {
            m_report->insertRow(row);
            for (size_t c = 0; c < cells.size() && int(c) < m_report->columnCount(); ++c) {
                auto *item = new QTableWidgetItem(cells[c].text);
                if (cells[c].kind != ReportCell::Kind::Text)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                m_report->setItem(row, int(c), item);
            }
            ++row;
        }
    }
    m_report->resizeColumnsToContents();
}

// Works in a fixed order: check the input, record the shift, then print. If recording throws,
// nothing is printed and the dialog is not accepted.
void CShiftdlg::OnHandOver()
{
    double counted = 0.0;
    if (!Dx::readDouble(m_editCounted, counted))
        return;
    if (counted < 0.0) {
        Dx::refuse(m_editCounted, u"实点现金不能小于0。"_s);
        return;
    }
    double cashFloat = 0.0;
    // A blank float is accepted as 0, but text that cannot be read as a number stops the hand-over
    // before anything is recorded.
    if (!m_editFloat->text().trimmed().isEmpty() && !Dx::readDouble(m_editFloat, cashFloat))
        return;
    // The time is taken anew instead of using m_to, which dates from the opening of the window.
    // Opened at 21:00 and confirmed at 21:05, the shift is recorded with 21:05.
    const ShiftRow r = CShifts(m_books).Record(Operator::current(), Money::shown(counted), Money::shown(cashFloat),
                                               QDateTime::currentDateTime(), m_names);
    // The slip shows what was kept: the figures read again up to the 交班.
    m_to = r.time;
    // Sections() reads these members, so the span and the figures must be replaced before the
    // slip's content is put together.
    m_from = r.from;
    m_figures = CDayClose(m_books).ReadShift(r.from, r.time.addSecs(1), r.clerk, m_names);
    DayClosePrint::Content c;
    c.heading << CShopBook::OnDataSource().ReceiptName() << CShifts::Title(r.clerk, r.from, r.time)
              << u"操作员："_s + Operator::current();
    c.sections = Sections();
    const Printing::Outcome outcome = Printing::print(DayClosePrint::Document(c), Printing::ReceiptPrinter::load(),
                                                      u"交班"_s, this);
    // The shift is already in the books here, so a failed print is reported and the dialog still
    // closes as accepted. An outcome that is not printed but carries no error text passes without
    // a message.
    if (!outcome.printed && !outcome.error.isEmpty())
        Ui::messageBox(u"交班单没有打印出来。\n%1\n交班已记入账本。"_s.arg(outcome.error), QMessageBox::Ok, this);
    accept();
}
