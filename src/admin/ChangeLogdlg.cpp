/*
 * Lists the logged changes of a chosen range of days, with the operator, the amounts before and
 * after and the differences in words. The constructor builds the dialog and presets the last 30
 * days and today, but runs no query; the list fills when the query button calls OnQuery(). That
 * reads the entries and the current names of dishes and expense items, turns both into rows and
 * replaces the list's contents.
 */
#include "ChangeLogdlg.h"

#include "Catalogue.h"
#include "Order.h"
#include "ScreenSize.h"
#include "XMset.h"
#include "ReportList.h"
#include "Ui.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// An entry without an amount gets an empty cell, which keeps it apart from an amount of 0.
QString amountText(std::optional<double> amount) { return amount ? Catalogue::formatAmount(*amount) : QString(); }

QDateEdit *dateEdit(const QString &id, const QDate &date)
{
    auto *edit = new QDateEdit(date);
    edit->setObjectName(id);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(u"yyyy-MM-dd"_s);
    return edit;
}

} // namespace

CChangeLogdlg::CChangeLogdlg(Database::Handle books, QWidget *parent)
    : QDialog(parent)
    , m_dateFirst(dateEdit(u"2011"_s, QDate::currentDate().addDays(-30)))
    , m_dateLast(dateEdit(u"2012"_s, QDate::currentDate()))
    , m_btnQuery(new QPushButton(u"查询"_s))
    , m_list(new CReportList)
    , m_books(std::move(books))
{
    setObjectName(u"操作记录"_s);
    setWindowTitle(u"操作记录"_s);
    m_btnQuery->setObjectName(u"2013"_s);
    m_list->setObjectName(u"2014"_s);
    auto *close = new QPushButton(u"关闭"_s);
    close->setObjectName(u"2"_s);

    const struct
    {
        const char16_t *head;
        int width;
    } columns[] = {{u"时间", 140}, {u"操作员", 80},  {u"操作", 90},   {u"单号", 60},
                   {u"修改前金额", 90}, {u"修改后金额", 90}, {u"变动内容", 300}};
    // After the loop column is one past the last, hence the column - 1 below. Each width is scaled
    // before it is added, so the sum matches the columns as inserted, without rounding
    // differences.
    int column = 0;
    int width = 0;
    for (const auto &c : columns) {
        m_list->InsertColumn(column++, QString::fromUtf16(c.head), ScreenSize::Scaled(c.width));
        width += ScreenSize::Scaled(c.width);
    }
    // What changed takes the room the other columns leave and wraps in it.
    m_list->SetStretchColumn(column - 1);
    m_list->setWordWrap(true);
    // A new column width changes where the text wraps, so the row heights must be worked out
    // again.
    connect(m_list->horizontalHeader(), &QHeaderView::sectionResized, m_list, &QTableView::resizeRowsToContents);
    m_list->setMinimumSize(width, ScreenSize::Scaled(380));

    auto *range = new QHBoxLayout;
    range->addWidget(new QLabel(u"从"_s));
    range->addWidget(m_dateFirst);
    range->addWidget(new QLabel(u"到"_s));
    range->addWidget(m_dateLast);
    range->addWidget(m_btnQuery);
    range->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(m_btnQuery, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnQuery(); }, this); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    ScreenSize::FitDialog(this);
}

void CChangeLogdlg::OnQuery()
{
    const QDate first = m_dateFirst->date();
    const QDate last = m_dateLast->date();
    // Equal dates pass and ask for a single day.
    if (last < first) {
        Ui::messageBox(u"结束日期不能早于开始日期。"_s, QMessageBox::Ok, this);
        return;
    }
    // The end given is the day after the last, so that the last day is covered in full: from the
    // 5th to the 5th becomes the 5th to the 6th.
    const std::vector<ChangeEntry> entries = CChangeLog(m_books).List(first, last.addDays(1));
    // Dishes and expense items by the names the shop gave them.
    CXMset names;
    // Read anew for each query, so a name changed while the dialog is open is picked up by the
    // next one.
    names.Open(CRecordset::snapshot, Catalogue::namesStatement());
    const SlotNames menu = SlotNames::Read(names, SlotNames::Main);
    const SlotNames items = SlotNames::Read(names, SlotNames::Expenses);
    std::vector<QStringList> rows;
    std::vector<qint64> keys;
    for (const ChangeEntry &e : entries) {
        // The cells follow the order of the columns in the constructor; the two must be changed
        // together.
        rows.push_back({Catalogue::formatTime(e.time), e.who, e.action, QString::number(e.row),
                        amountText(e.amountBefore), amountText(e.amountAfter), e.Differences(menu, items)});
        // The key is the entry's own number, not the row number shown in the fourth column, which
        // several entries may share.
        keys.push_back(e.number);
    }
    m_list->SetRows(std::move(rows), std::move(keys));
    // New rows need not change a column's width, so the sectionResized connection cannot be relied
    // on to fit their heights.
    m_list->resizeRowsToContents();
}
