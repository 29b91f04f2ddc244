/*
 * Shows the copies of the books, makes a new one on demand and prepares a chosen one for
 * restoring. The constructor first asks for server commands; when there are some, it builds only a
 * note with them and the list stays unused. Otherwise Refresh() fills m_copies and the list, and
 * the key of a row is its index in m_copies, by which OnRestore() finds the chosen copy. The slow
 * work goes through offThread(), which holds user input back while it waits. A restore is only
 * staged here, and restartRequested() then tells the caller that the program should end.
 */
#include "Backupdlg.h"

#include "Catalogue.h"
#include "ReportList.h"
#include "ScreenSize.h"
#include "Ui.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <future>

using namespace Qt::StringLiterals;

namespace {

QString sizeText(qint64 bytes)
{
    // From 1 MB up one decimal is shown, so 1572864 bytes read "1.5 MB". Below that KB are rounded
    // up: 1 byte reads "1 KB", and only an empty file "0 KB".
    if (bytes >= 1024 * 1024)
        return u"%1 MB"_s.arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
    return u"%1 KB"_s.arg((bytes + 1023) / 1024);
}

// A negative count stands for one that was not obtained, while 0 is a real count of an empty
// table.
QString countText(qint64 n) { return n < 0 ? u"无法读取"_s : QString::number(n); }

QString kindText(const Backup::Copy &c)
{
    // The order decides when several flags are set: rescue goes before replaced, and compression
    // is named only for a copy that is neither.
    if (c.rescue)
        return u"抢救出的账本"_s;
    if (c.replaced)
        return u"恢复前的账本"_s;
    return c.compressed ? u"自动备份（压缩）"_s : u"自动备份"_s;
}

// Runs f in a thread of its own while the dialog keeps painting.
template<class F>
auto offThread(F f)
{
    // The async policy is needed: a deferred task would never become ready in wait_for(), and the
    // loop below would not end.
    auto future = std::async(std::launch::async, std::move(f));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Painting and timers go on about every 20 ms. Clicks and keys are not dropped but stay queued
    // until the work is over, so no second backup or restore can be started by the user in
    // between.
    while (future.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Restored before get(), which rethrows in this thread whatever f threw; the wait cursor would
    // otherwise outlast a failure.
    QApplication::restoreOverrideCursor();
    return future.get();
}

} // namespace

CBackupdlg::CBackupdlg(const QString &books, QWidget *parent)
    : QDialog(parent)
    , m_list(new CReportList)
    , m_btnBackup(new QPushButton(u"立即备份"_s))
    , m_btnRestore(new QPushButton(u"恢复所选备份"_s))
    , m_strBooks(books)
{
    setObjectName(u"备份与恢复"_s);
    setWindowTitle(u"备份与恢复"_s);
    m_list->setObjectName(u"2001"_s);
    m_btnBackup->setObjectName(u"2002"_s);
    m_btnRestore->setObjectName(u"2003"_s);
    auto *close = new QPushButton(u"关闭"_s);
    close->setObjectName(u"2"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Decided before the columns and layout are built, because a dialog can hold just one of the
    // two layouts.
    const Backup::ServerCommands server = Backup::serverCommands(books);
    if (!server.isEmpty()) {
        BuildServerNote(server, close);
        return;
    }

    // Widths for 12 px text, grown with the screen's.
    m_list->InsertColumn(0, u"备份时间"_s, ScreenSize::Scaled(160));
    m_list->InsertColumn(1, u"大小"_s, ScreenSize::Scaled(90));
    m_list->InsertColumn(2, u"点菜单数"_s, ScreenSize::Scaled(90));
    m_list->InsertColumn(3, u"支出笔数"_s, ScreenSize::Scaled(90));
    m_list->InsertColumn(4, u"说明"_s, ScreenSize::Scaled(150));
    m_list->setMinimumSize(ScreenSize::Scaled(620), ScreenSize::Scaled(320));

    auto *where = new QLabel(u"备份目录：%1"_s.arg(QDir::toNativeSeparators(Backup::folder(books))));
    where->setWordWrap(true);
    auto *note = new QLabel(u"程序每次启动和退出时自动备份（压缩保存），保留最近 %1 天和 %2 个月的备份。\n"
                            "恢复时先把现有账本另存一份，程序重新启动时换上所选的备份。"_s
                                .arg(Backup::kDaily)
                                .arg(Backup::kMonthly));
    note->setWordWrap(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_btnBackup);
    buttons->addWidget(m_btnRestore);
    buttons->addStretch();
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(where);
    layout->addWidget(m_list, 1);
    layout->addWidget(note);
    layout->addLayout(buttons);

    connect(m_btnBackup, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnBackupNow(); }, this); });
    connect(m_btnRestore, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnRestore(); }, this); });

    // Needs the columns above, whose order is the order of the cells Refresh() puts in a row.
    Refresh();
    ScreenSize::FitDialog(this);
}

// Nothing to copy here: the server keeps the books, and its administrator their backups.
void CBackupdlg::BuildServerNote(const Backup::ServerCommands &server, QPushButton *close)
{
    // Turns Refresh() into a no-op, so a caller may call it whichever kind of books is open.
    m_bServer = true;
    // Kept, never shown: nothing here copies or restores books on a server.
    for (QWidget *w : std::initializer_list<QWidget *>{m_list, m_btnBackup, m_btnRestore}) {
        // These three were made without a parent and no layout takes them here, so the dialog must
        // become their owner to delete them. The explicit hide() keeps them from appearing when
        // the dialog is shown.
        w->setParent(this);
        w->hide();
    }
    auto *note = new QLabel(u"账本是 %1，几台收银机共用。\n"
                            "账本的备份由服务器负责，本程序不复制账本文件。请服务器的管理员定期用下面的命令备份"
                            "（密码不写在命令里，由 ~/.pgpass 或环境变量 PGPASSWORD 提供）；"
                            "需要恢复时，先停下所有收银机，再用第二条命令把备份装回。"_s.arg(server.where));
    note->setObjectName(u"2005"_s);
    note->setWordWrap(true);
    // Both commands go into one arg() call, which fills the places in a single pass: a "%2" within
    // the first command would stay as it is.
    m_editCommands = new QPlainTextEdit(u"备份：\n%1\n\n恢复：\n%2"_s.arg(server.dump, server.restore));
    m_editCommands->setObjectName(u"2004"_s);
    m_editCommands->setReadOnly(true);
    m_editCommands->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_editCommands->setMinimumSize(ScreenSize::Scaled(620), ScreenSize::Scaled(160));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(m_editCommands, 1);
    layout->addLayout(buttons);
}

void CBackupdlg::Refresh()
{
    if (m_bServer)
        return;
    // The worker gets its own copy of the path, and below its own copy of the list, rather than
    // reaching into the dialog's members from another thread.
    const QString books = m_strBooks;
    m_copies = offThread([books] { return Backup::list(books); });
    const std::vector<Backup::Copy> copies = m_copies;
    // Counting, and reading each compressed copy against its checksum, read every copy:
    // years of books take a moment. A damaged copy shows as such, not with the counts it
    // had when it was made.
    struct Seen
    {
        qint64 orders = -1;
        qint64 expenses = -1;
        QString damage;
    };
    // One entry is pushed for each copy, damaged or not, so seen[i] belongs to m_copies[i]. A
    // damaged copy is not counted: its two counts stay -1 and show as unreadable.
    const auto seen = offThread([copies] {
        std::vector<Seen> out;
        for (const Backup::Copy &c : copies) {
            Seen s;
            s.damage = Backup::verify(c.path);
            if (s.damage.isEmpty()) {
                s.orders = Backup::countRows(c.path, u"主体表"_s);
                s.expenses = Backup::countRows(c.path, u"支出表"_s);
            }
            out.push_back(s);
        }
        return out;
    });
    std::vector<QStringList> rows;
    std::vector<qint64> keys;
    for (size_t i = 0; i < m_copies.size(); ++i) {
        const Backup::Copy &c = m_copies[i];
        const Seen &s = seen[i];
        rows.push_back({c.time.toString(u"yyyy-MM-dd HH:mm:ss"_s), sizeText(c.size), countText(s.orders),
                        countText(s.expenses), s.damage.isEmpty() ? kindText(c) : u"已损坏，不能恢复"_s});
        // The index is valid until the next Refresh(), which replaces m_copies and the keys
        // together.
        keys.push_back(qint64(i));
    }
    m_list->SetRows(std::move(rows), std::move(keys));
}

void CBackupdlg::OnBackupNow()
{
    const QString books = m_strBooks;
    const Backup::Result result = offThread([books] { return Backup::make(books, QDateTime::currentDateTime()); });
    // A failure leaves the list as it was. After a success the list is refilled first, so the new
    // copy already stands in it when the message appears.
    if (!result.error.isEmpty()) {
        Ui::messageBox(u"备份失败（以前的备份都还在）：\n%1"_s.arg(result.error), QMessageBox::Ok, this);
        return;
    }
    Refresh();
    Ui::messageBox(u"备份成功：\n%1"_s.arg(QDir::toNativeSeparators(result.path)), QMessageBox::Ok, this);
}

void CBackupdlg::OnRestore()
{
    const int row = m_list->GetFirstSelected();
    if (row < 0) {
        Ui::messageBox(u"请先在列表中选择一个备份。"_s, QMessageBox::Ok, this);
        return;
    }
    // Found by the row's key, not its position. It is taken by value, and the worker below gets
    // its own copy of the path.
    const Backup::Copy copy = m_copies.at(size_t(m_list->GetItemData(row)));
    const QString when = copy.time.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    if (Ui::messageBox(u"用 %1 的备份恢复账本吗？\n\n此后记入的点菜和支出将不在恢复后的账本中；现有账本会先另存一份。"_s.arg(when),
                       QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    const QString books = m_strBooks;
    // Returns an empty string when the copy is staged and fits, else the reason for the message.
    const QString error = offThread([books, path = copy.path]() -> QString {
        // Decompressed (when it is compressed) and checked where the next start finds it.
        QString cause = Backup::stageRestore(books, path);
        // Menus are found by row position: a copy of another layout would sell the wrong dishes.
        if (!cause.isEmpty())
            return cause;
        // The staged file is examined rather than the chosen one, which may still be compressed.
        // When its layout does not fit, the staging is undone, or the next start would find it and
        // put it in place.
        cause = Catalogue::layoutProblem(Backup::stagedPath(books));
        if (!cause.isEmpty())
            Backup::cancelRestore(books);
        return cause;
    });
    if (!error.isEmpty()) {
        Ui::messageBox(u"该备份无法使用，未恢复：\n%1"_s.arg(error), QMessageBox::Ok, this);
        return;
    }
    // Set only once a copy is staged, and before accept(), so that the caller can read it as soon
    // as the dialog closes. Every earlier return leaves it unchanged and the dialog open.
    m_bRestart = true;
    Ui::messageBox(u"备份已准备好。程序现在退出，请重新启动 tavo，启动时完成恢复。"_s, QMessageBox::Ok, this);
    accept();
}
