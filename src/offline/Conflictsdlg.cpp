/*
 * Lists the journal entries in conflict and lets the user apply or drop them one at a time. Fill
 * reads the entries and stores each one's sequence number behind its row; resolve takes that
 * number from the selected row, hands it to HandOver and calls Fill again. The dialog keeps no
 * copy of the entries, so the journal stays the one source of what is open.
 */
#include "Conflictsdlg.h"

#include "HandOver.h"
#include "Journal.h"
#include "ReportList.h"
#include "ScreenSize.h"
#include "StoredTime.h"
#include "Ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

COfflineConflictsDlg::COfflineConflictsDlg(COfflineJournal &journal, Database::Handle server, QWidget *parent)
    : QDialog(parent)
    , m_journal(journal)
    , m_server(std::move(server))
{
    setObjectName(u"3810"_s);
    setWindowTitle(u"离线冲突"_s);
    Ui::applyDialogColours(this);
    m_label = new QLabel(this);
    m_label->setObjectName(u"3815"_s);
    m_label->setWordWrap(true);
    m_list = new CReportList(this);
    m_list->setObjectName(u"3811"_s);
    m_list->InsertColumn(0, u"离线时间"_s, ScreenSize::Scaled(150));
    m_list->InsertColumn(1, u"本机离线所做"_s, ScreenSize::Scaled(300));
    m_list->InsertColumn(2, u"账本现有"_s, ScreenSize::Scaled(320));
    m_list->SetStretchColumn(2);
    const auto button = [this](int id, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::number(id));
        // Dialog buttons are auto-default in Qt; turning that off keeps the Enter key from
        // applying or dropping a conflict by accident.
        b->setAutoDefault(false);
        return b;
    };
    m_btnApply = button(3812, u"照样应用"_s);
    m_btnApply->setToolTip(u"按本机离线时所做的记入账本"_s);
    m_btnDrop = button(3813, u"放弃"_s);
    m_btnDrop->setToolTip(u"不记入账本，账本保持现有的样子"_s);
    QPushButton *close = button(3814, u"关闭"_s);
    connect(m_btnApply, &QPushButton::clicked, this, [this] { resolve(true); });
    connect(m_btnDrop, &QPushButton::clicked, this, [this] { resolve(false); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_btnApply);
    buttons->addWidget(m_btnDrop);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(ScreenSize::Scaled(820), ScreenSize::Scaled(420));
    // Last, because it sets the label, the list and the enabled state of both buttons.
    Fill();
}

int COfflineConflictsDlg::Count() const { return m_list->GetItemCount(); }

void COfflineConflictsDlg::Fill()
{
    std::vector<QStringList> rows;
    std::vector<qint64> ids;
    // The third column is the entry's note, which for a conflict holds what the books were found
    // to contain.
    for (const COfflineJournal::Entry &e : m_journal.Entries(COfflineJournal::kConflict)) {
        rows.push_back({StoredTime::format(e.time), HandOver::Describe(e), e.note});
        ids.push_back(e.seq);
    }
    m_list->SetRows(std::move(rows), std::move(ids));
    m_label->setText(Count() == 0 ? u"没有离线冲突。"_s
                                  : u"以下是本机离线时做的、账本没能照样记入的操作（别的收银台同时改了同一张单）。"
                                    u"请逐一选择“照样应用”或“放弃”，两者都记入操作记录。"_s);
    // Count reads the list, so this must follow SetRows.
    m_btnApply->setEnabled(Count() > 0);
    m_btnDrop->setEnabled(Count() > 0);
}

void COfflineConflictsDlg::resolve(bool apply)
{
    const int row = m_list->GetFirstSelected();
    if (row < 0) {
        Ui::messageBox(u"请先选择一条离线冲突。"_s, QMessageBox::Ok, this);
        return;
    }
    const qint64 seq = m_list->GetItemData(row);
    // The lambda runs within this call, which makes capturing the locals by reference valid. A
    // refused entry stays a conflict and its reason is shown.
    Ui::guarded([&] {
        if (apply) {
            QString why;
            if (!HandOver::ApplyAnyway(m_journal, m_server, seq, &why))
                Ui::messageBox(u"无法照样应用：%1"_s.arg(why), QMessageBox::Ok, this);
        } else {
            HandOver::Drop(m_journal, m_server, seq);
        }
    }, this);
    // Runs after success and refusal alike: a resolved entry disappears, a refused one comes back.
    Fill();
}
