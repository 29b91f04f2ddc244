/*
 * Shows one day's close in a dialog: turnover, the cash counted against the cash expected, and the
 * report's sections in two tables, with recording, printing and saving. Refresh reads everything
 * for the chosen day and clerk into members, and Sections builds the report from those members and
 * the two cash fields. The screen, the print and the saved file take their sections from there, so
 * they follow the same rules on what a clerk may see. Typing in a cash field recomputes from the
 * figures last read, while recording writes a close and then refreshes.
 */
#include "DayClosedlg.h"
#include "ScreenSize.h"

#include "Catalogue.h"
#include "DayClosePrint.h"
#include "FormExchange.h"
#include "Money.h"
#include "PaymentShift.h"
#include "Operator.h"
#include "Printing.h"
#include "SalesStats.h"
#include "ShopBook.h"
#include "Ui.h"
#include "Workbook.h"

#include <QComboBox>

#include <algorithm>
#include <QDateEdit>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The most columns a table on screen shows. Fill drops cells past the sixth, while print and files
// get the sections uncut.
constexpr int kColumns = 6;

// Hands the same button back, so that it can be created, named and stored in one expression.
QPushButton *named(QPushButton *b, const QString &id)
{
    b->setObjectName(id);
    b->setMinimumHeight(32);
    return b;
}

// A report table asks for the room its last column's texts need unwrapped; given less, they wrap.
class ReportTable : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;

protected:
    // The base hint counts the last column at its present width, so this adds only what its texts
    // lack: a column 200 wide whose texts need 260 adds 60, one already wide enough adds 0. With
    // no columns, last is -1 and the hint stays as it was.
    QSize viewportSizeHint() const override
    {
        QSize size = QTableWidget::viewportSizeHint();
        if (const int last = columnCount() - 1; last >= 0 && horizontalHeader()->stretchLastSection())
            size.rwidth() += qMax(0, sizeHintForColumn(last) - columnWidth(last));
        return size;
    }
};

// The caller owns the new item until setItem hands it to a table. Amounts and counts stand at the
// right, texts at the default left.
QTableWidgetItem *item(const ReportCell &cell, bool bold = false)
{
    auto *i = new QTableWidgetItem(cell.text);
    i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (cell.kind != ReportCell::Kind::Text)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (bold) {
        QFont f = i->font();
        f.setBold(true);
        i->setFont(f);
    }
    return i;
}

// The order of the heading matters: DayClosePrint sets entry 0 bold and entry 1 as the title,
// centres both, and SavePdf takes entry 1 as the document's name.
DayClosePrint::Content printed(const DayFigures &figures, std::vector<ReportSection> sections)
{
    DayClosePrint::Content c;
    c.heading << CShopBook::OnDataSource().ReceiptName() << CDayClose::Title(figures)
              << u"打印时间："_s + Catalogue::formatTime(QDateTime::currentDateTime())
              << u"操作员："_s + Operator::current();
    c.sections = std::move(sections);
    return c;
}

} // namespace

// everyone decides whether any clerk can be chosen or just the current operator. The widgets are
// built and connected first, because the first Refresh at the end fills them.
CDayClosedlg::CDayClosedlg(Database::Handle books, bool everyone, QWidget *parent)
    : QDialog(parent)
    , m_books(std::move(books))
    , m_everyone(everyone)
{
    setObjectName(u"日结报表"_s);
    setWindowTitle(u"日结报表"_s);

    m_dateDay = Ui::dateEdit(u"day"_s, QDate::currentDate(), this);
    m_comboClerk = new QComboBox(this);
    m_comboClerk->setObjectName(u"clerk"_s);
    m_comboClerk->setEditable(true);
    m_comboClerk->setMinimumWidth(140);
    if (m_everyone) {
        // The blank entry stands for all clerks and is the current one at the start, so the dialog
        // opens on the whole shop's day.
        m_comboClerk->addItem(QString());
    } else {
        // A clerk reads their own day only.
        m_comboClerk->addItem(Operator::current());
        m_comboClerk->setEnabled(false);
    }
    m_btnRead = named(new QPushButton(u"查看"_s, this), u"read"_s);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u"日期："_s, this));
    top->addWidget(m_dateDay);
    top->addSpacing(12);
    top->addWidget(new QLabel(u"营业员："_s, this));
    top->addWidget(m_comboClerk);
    if (m_everyone)
        top->addWidget(new QLabel(u"留空表示全部"_s, this));
    top->addWidget(m_btnRead);
    top->addStretch();

    const auto table = [this](const QString &id) {
        auto *t = new ReportTable(0, kColumns, this);
        t->setObjectName(id);
        t->horizontalHeader()->hide();
        t->verticalHeader()->hide();
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setSelectionMode(QAbstractItemView::NoSelection);
        t->setWordWrap(true);
        t->horizontalHeader()->setStretchLastSection(true);
        // Without this a text too long for its cell would end in an ellipsis instead of showing
        // whole over several lines.
        t->setTextElideMode(Qt::ElideNone);
        // The dialog grows with what the table holds, as far as the screen lets it.
        t->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
        // What changed wraps in the last column, whatever width the window gives it.
        t->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        return t;
    };
    m_report = table(u"report"_s);
    m_report->setMinimumWidth(300);
    // The figures stay a narrow column; the stretch in the body layout gives the remaining width
    // to the details, whose texts are longer.
    m_report->setMaximumWidth(360);
    m_details = table(u"details"_s);
    m_details->setMinimumWidth(420);
    QFont big = font();
    big = ScreenSize::Larger(big, 1.6);
    big.setBold(true);
    const auto figure = [this, &big](const QString &id) {
        auto *l = new QLabel(this);
        l->setObjectName(id);
        l->setFont(big);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    m_labelTurnover = figure(u"turnover"_s);
    m_labelExpected = figure(u"expected"_s);
    m_labelDifference = figure(u"difference"_s);
    m_editCounted = new QLineEdit(this);
    m_editCounted->setObjectName(u"counted"_s);
    m_editCounted->setFont(big);
    m_editCounted->setAlignment(Qt::AlignRight);
    m_editCounted->setPlaceholderText(u"点好的现金"_s);
    // 备用金: the float the drawer started with, part of the cash that should be there.
    m_editFloat = new QLineEdit(this);
    m_editFloat->setObjectName(u"3450"_s);
    m_editFloat->setAlignment(Qt::AlignRight);
    m_editFloat->setPlaceholderText(u"0"_s);
    m_editFloat->setToolTip(u"备用金：开门时放在钱箱里的零钱，算入应有现金"_s);
    m_editFloat->setFixedWidth(ScreenSize::Scaled(80));
    m_labelLastClose = new QLabel(this);
    m_labelLastClose->setObjectName(u"lastClose"_s);
    m_labelLastClose->setWordWrap(true);

    m_btnRecord = named(new QPushButton(u"记入日结"_s, this), u"record"_s);
    m_btnPrint = named(new QPushButton(u"打印"_s, this), u"print"_s);
    m_btnSave = named(new QPushButton(u"另存为…"_s, this), u"save"_s);
    auto *close = named(new QPushButton(u"关闭"_s, this), u"2"_s);

    // The figures the owner looks for first, in one row above the report.
    auto *cash = new QHBoxLayout;
    const auto pair = [this, cash](const QString &label, QWidget *w) {
        cash->addWidget(new QLabel(label, this));
        cash->addWidget(w);
        cash->addSpacing(16);
    };
    pair(u"营业额(元)："_s, m_labelTurnover);
    pair(u"备用金(元)："_s, m_editFloat);
    pair(u"应有现金(元)："_s, m_labelExpected);
    // Measured in the large font the field uses, so that its placeholder is not cut off.
    m_editCounted->setFixedWidth(QFontMetrics(big).horizontalAdvance(m_editCounted->placeholderText()) + ScreenSize::Scaled(20));
    pair(u"实点现金(元)："_s, m_editCounted);
    pair(u"差额(元)："_s, m_labelDifference);
    m_labelDifference->setMinimumWidth(90);
    cash->addWidget(m_labelLastClose, 1);

    auto *body = new QHBoxLayout;
    body->addWidget(m_report);
    body->addWidget(m_details, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {m_btnRecord, m_btnPrint, m_btnSave, close}) {
        b->setMinimumWidth(110);
        buttons->addWidget(b);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(cash);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    // Makes a slot of a method, run through Ui::guarded with the dialog as its parent. The inner
    // lambdas capture f by value, since the parameter is gone by the time a button is clicked.
    const auto guarded = [this](void (CDayClosedlg::*f)()) {
        return [this, f] { Ui::guarded([this, f] { (this->*f)(); }, this); };
    };
    connect(m_btnRead, &QPushButton::clicked, this, guarded(&CDayClosedlg::Refresh));
    connect(m_dateDay, &QDateEdit::dateChanged, this, guarded(&CDayClosedlg::Refresh));
    // activated comes from the user's choice only, so refilling the list inside Refresh does not
    // set off another Refresh. A name merely being typed does not read the books either.
    connect(m_comboClerk, &QComboBox::activated, this, guarded(&CDayClosedlg::Refresh));
    connect(m_editCounted, &QLineEdit::textChanged, this, [this] { ShowCounted(); });
    connect(m_editFloat, &QLineEdit::textChanged, this, [this] { ShowCounted(); });
    connect(m_btnRecord, &QPushButton::clicked, this, guarded(&CDayClosedlg::OnRecord));
    connect(m_btnPrint, &QPushButton::clicked, this, guarded(&CDayClosedlg::OnPrint));
    connect(m_btnSave, &QPushButton::clicked, this, guarded(&CDayClosedlg::OnSave));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    ScreenSize::FitDialog(this);
    // Read once for the dialog's life and before the first Refresh, because both reading and
    // recording a close pass these names on.
    m_names = CDayClose::ReadNames();
    Ui::guarded([this] { Refresh(); }, this);
}

// Empty means all clerks, which only a dialog opened for everyone can return. Otherwise the combo
// box is ignored and the operator's own name is taken, whatever the widget holds.
QString CDayClosedlg::Clerk() const
{
    return m_everyone ? m_comboClerk->currentText().trimmed() : Operator::current();
}

// Reads the chosen day again and redraws. The figures come first, because the closes, best dishes
// and shifts are then looked up by the day and clerk they carry, not by the widgets.
void CDayClosedlg::Refresh()
{
    const CDayClose close(m_books);
    m_figures = close.Read(m_dateDay->date(), Clerk(), m_names);
    // The loop below sets it only on a match, so without the reset a day with no close would keep
    // showing the previous day's.
    m_lastClose.reset();
    m_closes = close.Closes(m_figures.day);
    m_bestDishes = SalesStats::BestDishes(m_books, m_figures.day, m_figures.clerk);
    m_shifts = CShifts(m_books).OfDay(m_figures.day);
    // Runs to the end without stopping, so of several closes for the same clerk the last in the
    // list is kept. With no clerk chosen, this matches the closes recorded for the whole shop.
    for (const DayCloseRow &r : m_closes) {
        if (r.clerk == m_figures.clerk)
            m_lastClose = r;
    }
    if (m_everyone && m_figures.clerk.isEmpty()) {
        // The clerks of the day to choose from, keeping what is typed.
        const QString typed = m_comboClerk->currentText();
        // Clearing an editable combo box also empties its text, hence the copy taken before and
        // put back after.
        m_comboClerk->clear();
        m_comboClerk->addItem(QString());
        for (const DayFigures::Clerk &c : m_figures.clerks)
            m_comboClerk->addItem(c.clerk);
        m_comboClerk->setEditText(typed);
    }
    m_labelTurnover->setText(Catalogue::formatAmount(m_figures.turnover));
    m_labelLastClose->setText(m_lastClose ? u"已日结：%1 %2，实点 %3 元，差额 %4 元"_s.arg(
                                                Catalogue::formatTime(m_lastClose->time), m_lastClose->who,
                                                Catalogue::formatAmount(m_lastClose->cashCounted),
                                                Catalogue::formatAmount(m_lastClose->difference))
                                          : u"本日尚未日结"_s);
    // Another day or clerk may have been read, so the details table is rebuilt too.
    ShowCounted(true);
}

std::optional<double> CDayClosedlg::Counted() const { return Dx::peekCash(m_editCounted); }

// No amount in the field counts as a float of 0, unlike the counted cash, where no amount means
// that nothing has been counted yet.
double CDayClosedlg::Float() const { return Dx::peekCash(m_editFloat).value_or(0.0); }

// The float was in the drawer before the first sale, so it is added to the cash the day's figures
// expect: 350.20 with a float of 200 makes 550.20.
double CDayClosedlg::Expected() const { return Catalogue::roundToCent(m_figures.cashExpected + Float()); }

// Recomputes what depends on the two cash fields; withDetails also refills the right-hand table.
void CDayClosedlg::ShowCounted(bool withDetails)
{
    const std::optional<double> counted = Counted();
    m_labelExpected->setText(Catalogue::formatAmount(Expected()));
    // Counted less expected, so a shortage is negative: 548.00 counted against 550.20 expected
    // shows -2.20. With nothing counted the label stays blank rather than showing the whole sum as
    // missing.
    m_labelDifference->setText(counted ? Catalogue::formatAmount(Catalogue::roundToCent(*counted - Expected()))
                                       : QString());
    ShowReport(withDetails);
}

// Builds the report afresh at each call, so that it carries the cash fields as they stand at that
// moment.
std::vector<ReportSection> CDayClosedlg::Sections() const
{
    // A clerk sees their own closes only.
    std::vector<DayCloseRow> closes;
    for (const DayCloseRow &r : m_closes) {
        if (m_everyone || r.clerk == m_figures.clerk)
            closes.push_back(r);
    }
    std::vector<ReportSection> sections = CDayClose::Report(m_figures, Counted(), m_lastClose, closes, Float());
    // Among the lists of the day, first.
    const auto lists = std::find_if(sections.begin(), sections.end(),
                                    [](const ReportSection &s) { return s.header.size() > 3; });
    // Goes before the first section with more than three header columns, the same test by which
    // ShowReport picks the right-hand table. If there is none, find_if gives end() and the section
    // is appended.
    sections.insert(lists, m_bestDishes);
    // The clerks' 交班 of the day, each as it was counted.
    std::vector<ShiftRow> shifts;
    for (const ShiftRow &r : m_shifts) {
        if (m_everyone || r.clerk == m_figures.clerk)
            shifts.push_back(r);
    }
    if (!shifts.empty())
        sections.push_back(CShifts::DaySection(shifts));
    return sections;
}

// Replaces the table's content with the sections one below the other: a title row across the
// table, a header row if there is one, then the rows. The pointers are used during the call only;
// the texts are copied into items.
void CDayClosedlg::Fill(QTableWidget *table, const std::vector<const ReportSection *> &sections)
{
    table->clearContents();
    // Title rows span the whole width, and a span left from the previous fill would hide cells of
    // an ordinary row that now stands there.
    table->clearSpans();
    table->setRowCount(0);
    // As many columns as the widest of its sections has.
    int columns = 2;
    for (const ReportSection *s : sections) {
        // Rows are measured as well as headers, since a section may have no header or rows longer
        // than it. Widths of 2 and 4 give 4 columns; 8 is cut to kColumns, 6.
        columns = qMax(columns, int(s->header.size()));
        for (const auto &cells : s->rows)
            columns = qMax(columns, int(cells.size()));
    }
    table->setColumnCount(qMin(columns, kColumns));
    int row = 0;
    // Returns the index of the row just added and moves row on to the next free one.
    const auto addRow = [table, &row] {
        table->insertRow(row);
        return row++;
    };
    for (const ReportSection *s : sections) {
        const int title = addRow();
        table->setItem(title, 0, item(ReportCell(s->title), true));
        table->item(title, 0)->setBackground(QColor(140, 180, 220));
        // Needs the final column count, which is why the columns are set before any row is added.
        table->setSpan(title, 0, 1, table->columnCount());
        if (!s->header.isEmpty()) {
            const int head = addRow();
            for (int c = 0; c < s->header.size() && c < kColumns; ++c)
                table->setItem(head, c, item(ReportCell(s->header.at(c)), true));
        }
        for (const auto &cells : s->rows) {
            const int r = addRow();
            for (size_t c = 0; c < cells.size() && c < size_t(kColumns); ++c) {
                table->setItem(r, int(c), item(cells[c]));
                table->item(r, int(c))->setToolTip(cells[c].text);
            }
        }
    }
    // Columns before rows: the height of a wrapped text depends on the width its column ends up
    // with.
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
}

// Deals the sections out to the two tables by the size of their header; one without a header has
// size 0 and goes left. The pointers refer to the local vector, which must stay unchanged until
// both fills are done.
void CDayClosedlg::ShowReport(bool withDetails)
{
    const std::vector<ReportSection> sections = Sections();
    // Figures on the left; what was open, deleted or corrected, row by row, on the right.
    std::vector<const ReportSection *> figures, details;
    for (const ReportSection &s : sections)
        (s.header.size() > 3 ? details : figures).push_back(&s);
    Fill(m_report, figures);
    if (withDetails)
        Fill(m_details, details);
}

// Writes the close for the day and clerk now in the widgets. Each check returns before Record, so
// a refused entry leaves the books untouched.
void CDayClosedlg::OnRecord()
{
    double counted = 0.0;
    if (!Dx::readDouble(m_editCounted, counted))
        return;
    if (counted < 0.0) {
        Dx::refuse(m_editCounted, u"实点现金不能小于0。"_s);
        return;
    }
    counted = Money::shown(counted);
    double cashFloat = 0.0;
    // A blank float is left at 0 and never reaches readDouble; one that is filled in but
    // unreadable stops the recording.
    if (!m_editFloat->text().trimmed().isEmpty() && !Dx::readDouble(m_editFloat, cashFloat))
        return;
    if (cashFloat < 0.0) {
        Dx::refuse(m_editFloat, u"备用金不能小于0。"_s);
        return;
    }
    // Both amounts are passed through Money::shown first. Should this throw, the refresh after it
    // is skipped.
    CDayClose(m_books).Record(m_dateDay->date(), Clerk(), counted, Operator::current(), QDateTime::currentDateTime(),
                              m_names, Money::shown(cashFloat));
    // The figures as they now stand, the new close the last of the day.
    Refresh();
}

QString CDayClosedlg::PrintFailureText(const QString &reason)
{
    return u"日结报表没有打印出来。\n%1\n已记入账本的日结不受影响，打印机好了可以再打印。"_s.arg(reason);
}

// The figures last read, with sections built now, so cash typed but not yet recorded is printed
// too.
DayClosePrint::Content CDayClosedlg::Printed() const { return printed(m_figures, Sections()); }

void CDayClosedlg::OnPrint()
{
    // On the receipt printer, its paper as the receipt's; what fails is said now, naming it.
    const Printing::Outcome outcome = Printing::print(DayClosePrint::Document(Printed()),
                                                      Printing::ReceiptPrinter::load(), CDayClose::Title(m_figures), this);
    // An empty error means that the person cancelled, which needs no message.
    if (!outcome.printed && !outcome.error.isEmpty())
        Ui::messageBox(PrintFailureText(outcome.error), QMessageBox::Ok, this);
}

void CDayClosedlg::OnSave()
{
    const QString pdf = u"PDF 文件 (*.pdf)"_s;
    const QString xlsx = u"Excel 工作簿 (*.xlsx)"_s;
    const QString xls = u"Excel 97-2003 工作簿 (*.xls)"_s;
    Ui::SaveFileRequest request;
    request.caption = u"保存日结报表"_s;
    request.fileName = u"日结报表-%1.pdf"_s.arg(m_figures.day.toString(u"yyyy-MM-dd"_s));
    request.filters = {pdf, xlsx, xls};
    request.selectedFilter = pdf;
    request.defaultSuffix = u"pdf"_s;
    QString filter;
    const QString path = Ui::getSaveFileName(request, &filter, this);
    if (path.isEmpty())
        return;
    // The extension of the path decides the format, not the filter returned by the dialog. Lower
    // case makes "XLSX" count as "xlsx"; anything other than the two Excel extensions is written
    // as PDF.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const std::vector<ReportSection> sections = Sections();
    QString error;
    bool ok = false;
    if (suffix == u"xlsx"_s || suffix == u"xls"_s) {
        std::vector<CWorkbook::Row> rows;
        // The sheet starts with the title; each section then follows after an empty row, as its
        // title, its header if it has one, and its rows.
        rows.push_back({CWorkbook::Cell(CDayClose::Title(m_figures))});
        for (const ReportSection &s : sections) {
            rows.push_back({});
            rows.push_back({CWorkbook::Cell(s.title)});
            if (!s.header.isEmpty()) {
                CWorkbook::Row head;
                for (const QString &h : s.header)
                    head.push_back(CWorkbook::Cell(h));
                rows.push_back(std::move(head));
            }
            for (const auto &cells : s.rows) {
                CWorkbook::Row r;
                for (const ReportCell &c : cells) {
                    // Amounts and counts are handed over as numbers rather than as their formatted
                    // text, so that the workbook can calculate with them.
                    r.push_back(c.kind == ReportCell::Kind::Amount  ? CWorkbook::Cell::amount(c.number)
                                : c.kind == ReportCell::Kind::Count ? CWorkbook::Cell::count(qint64(c.number))
                                                                    : CWorkbook::Cell(c.text));
                }
                rows.push_back(std::move(r));
            }
        }
        CWorkbook book;
        book.AddCells(u"日结报表"_s, std::move(rows));
        const CWorkbook::Result result =
            book.Save(path, suffix == u"xls"_s ? CWorkbook::Format::Xls : CWorkbook::Format::Xlsx);
        // Only Written counts as saved; with any other status the message below gives the
        // workbook's error.
        ok = result.status == CWorkbook::Status::Written;
        error = result.error;
    } else {
        // Uses the sections already built above, and fills error only when it returns false.
        ok = DayClosePrint::SavePdf(printed(m_figures, sections), path, &error);
    }
    Ui::messageBox(ok ? u"日结报表已保存到 %1"_s.arg(path) : u"日结报表没有保存：%1"_s.arg(error), QMessageBox::Ok, this);
}
