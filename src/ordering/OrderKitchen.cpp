/*
 * Keeps the kitchen notes of the order on the page and brings the orders' slips to the kitchen
 * printers. Notes being edited sit in m_notes, and Within writes them to the books when it runs
 * under an Armed guard. Within also records the slips; once the outermost guard ends without an
 * exception, PrintWaiting loads the waiting ones into m_jobs and prints them on a worker thread.
 * batchFinished then marks the results in the books, and a timer tries again while slips wait. As
 * long as m_worker is set, m_jobs belongs to the worker.
 */
#include "OrderKitchen.h"

#include "ADDdlg.h"
#include "Catalogue.h"
#include "DBException.h"
#include "NoteDialog.h"
#include "ReportList.h"
#include "ScreenSize.h"
#include "StoredTime.h"
#include "TablePanel.h"
#include "Ui.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QThread>
#include <QTimer>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// How often a till with waiting slips asks their printers again.
constexpr int kRetryMs = 3000;

QString qtyWords(qint32 n) { return n < 0 ? u"−"_s + QString::number(-n) : u"+"_s + QString::number(n); }

} // namespace

COrderKitchen::COrderKitchen(CADDdlg *page)
    : QObject(page)
    , m_page(page)
    , m_retry(new QTimer(this))
{
    setObjectName(u"kitchen"_s);
    m_retry->setInterval(kRetryMs);
    connect(m_retry, &QTimer::timeout, this, [this] {
        // While a batch prints there is nothing to ask again: PrintWaiting would only set m_again
        // and force a further round.
        if (m_worker)
            return;
        // A look of its own: books out of reach now are said by the cashier's next action,
        // not every few seconds.
        try {
            PrintWaiting();
        } catch (const CDBException &) {
        }
    });
    // The slot in focus is the quantity box last entered: pressing "备注" leaves it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Focus that goes anywhere but to a quantity box leaves m_lastSlot as it is. An editable
        // combo box hands the focus to its line edit, hence the two comparisons.
        for (int slot = 1; slot <= OrderNotes::kLastSlot && now; ++slot) {
            QComboBox *box = m_page->m_slots[slot].qty;
            if (box && (now == box || now == box->lineEdit())) {
                m_lastSlot = slot;
                return;
            }
        }
    });
}

COrderKitchen::~COrderKitchen()
{
    // The worker writes to m_jobs through a pointer, so the members may not go before it has
    // ended.
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
}

void COrderKitchen::MarkSlot(int slot, QWidget *button)
{
    // On the button, out of the layout: a note never widens the groups of the form.
    auto *label = new QLabel(u"注"_s, button);
    label->setObjectName(QString::number(3509 + slot));
    label->setStyleSheet(u"color: white; background: rgb(210, 30, 30); border-radius: 3px; padding: 0px 2px;"_s);
    QFont f = label->font();
    f.setPixelSize(std::max(9, f.pixelSize() > 0 ? f.pixelSize() * 3 / 4 : 10));
    f.setBold(true);
    label->setFont(f);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->adjustSize();
    label->hide();
    button->installEventFilter(this);
    m_labels[slot] = label;
}

// Serves both the summary and the buttons given to MarkSlot. showNotes puts the summary's full
// text in the tool tip, and each resize cuts it anew from there; cutting the shown text would lose
// for good what a narrower width had dropped. The events still reach their widgets through the
// base call.
bool COrderKitchen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == m_summary) {
        // What does not fit ends in "…"; the whole is the tool tip.
        m_summary->setText(m_summary->fontMetrics().elidedText(m_summary->toolTip(), Qt::ElideRight, m_summary->width()));
    } else if (event->type() == QEvent::Resize) {
        for (QLabel *label : m_labels) {
            if (label && label->parent() == watched) {
                const auto *button = static_cast<QWidget *>(watched);
                // One pixel from the right and the top edge: a button 80 wide and a label 18 wide
                // give x = 61.
                label->move(button->width() - label->width() - 1, 1);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void COrderKitchen::AddSummary(QBoxLayout *row)
{
    m_summary = new QLabel(m_page);
    m_summary->setObjectName(u"3596"_s);
    m_summary->setStyleSheet(u"color: rgb(200, 0, 0);"_s);
    m_summary->setMinimumWidth(0);
    // The layout ignores the width of the text, so a long note cannot widen the page, and setting
    // the cut text during a resize does not ask for another width.
    m_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_summary, 1);
    m_summary->installEventFilter(this);
}

void COrderKitchen::AddControls(QBoxLayout *row)
{
    auto button = [this, row](int id, const QString &caption, const QString &key) {
        auto *b = new QPushButton(caption, m_page);
        b->setObjectName(QString::number(id));
        // The focus stays in the quantity box whose dish the note is for.
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(key);
        ScreenSize::Touch(b);
        row->addWidget(b);
        return b;
    };
    row->addSpacing(12);
    m_btnNote = button(3501, u"备注"_s, u"F11"_s);
    m_btnOrderNote = button(3502, u"整单备注"_s, u"Shift+F11"_s);
    m_orderNote = new QLabel(m_page);
    m_orderNote->setObjectName(u"3505"_s);
    m_orderNote->setStyleSheet(u"color: rgb(200, 0, 0);"_s);
    m_orderNote->setMaximumWidth(ScreenSize::Scaled(160));
    row->addWidget(m_orderNote);
    m_btnReprint = button(3503, u"重打厨房单"_s, QString());
    m_waitingLabel = new QLabel(m_page);
    m_waitingLabel->setObjectName(u"3504"_s);
    m_waitingLabel->setStyleSheet(u"color: rgb(200, 0, 0); font-weight: bold;"_s);
    m_waitingLabel->hide();
    row->addWidget(m_waitingLabel);
    connect(m_btnNote, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnNote(); }, m_page); });
    connect(m_btnOrderNote, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnOrderNote(); }, m_page); });
    connect(m_btnReprint, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnReprint(); }, m_page); });
    auto *note = new QShortcut(QKeySequence(Qt::Key_F11), m_page);
    note->setContext(Qt::WidgetWithChildrenShortcut);
    connect(note, &QShortcut::activated, m_btnNote, &QPushButton::click);
    auto *orderNote = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F11), m_page);
    orderNote->setContext(Qt::WidgetWithChildrenShortcut);
    connect(orderNote, &QShortcut::activated, m_btnOrderNote, &QPushButton::click);
}

void COrderKitchen::TellPanel(CTablePanel *panel)
{
    panel->SetNotesTip([this](const std::vector<qint64> &orders) { return NotesTip(orders); });
}

QString COrderKitchen::NotesTip(const std::vector<qint64> &orders)
{
    QStringList lines;
    for (qint64 id : orders) {
        const OrderNotes notes = NotesOf(id);
        for (int s = 1; s <= OrderNotes::kLastSlot; ++s) {
            if (!notes.slot[s].isEmpty())
                lines << u"%1：%2"_s.arg(m_page->m_names.main.Named(s), notes.slot[s]);
        }
        if (!notes.order.isEmpty())
            lines << u"整单备注：%1"_s.arg(notes.order);
    }
    return lines.join(u'\n');
}

void COrderKitchen::Reset()
{
    if (m_notes.Empty() && (!m_orderNote || m_orderNote->text().isEmpty()))
        return;
    m_notes = OrderNotes();
    showNotes();
}

void COrderKitchen::Load(qint64 order)
{
    m_notes = CDishNotes(m_page->Book().Connection()).Read(order);
    showNotes();
}

// An order without notes gets no entry: once the open orders have been read, NotesOf takes a
// missing entry to mean no notes.
void COrderKitchen::Remember(qint64 order, const OrderNotes &notes)
{
    if (notes.Empty())
        m_openNotes.erase(order);
    else
        m_openNotes[order] = notes;
}

// One text for all the notes, the order's own first. Empty slots keep their place, so the same
// note on another dish gives a different text.
QString COrderKitchen::NotesText() const
{
    QStringList texts{m_notes.order};
    for (int s = 1; s <= OrderNotes::kLastSlot; ++s)
        texts << m_notes.slot[s];
    return texts.join(u'\x1f');
}

void COrderKitchen::ReadOpenNotes()
{
    // The flag follows the read: if the first read throws, NotesOf goes on asking the books for
    // orders it does not hold.
    m_openNotes = CDishNotes(m_page->Book().Connection()).ReadOpen();
    m_openNotesRead = true;
}

OrderNotes COrderKitchen::NotesOf(qint64 order)
{
    const auto it = m_openNotes.find(order);
    if (it != m_openNotes.end())
        return it->second;
    // The list's read found none for it, or it came since.
    if (m_openNotesRead)
        return OrderNotes();
    return CDishNotes(m_page->Book().Connection()).Read(order);
}

void COrderKitchen::showNotes()
{
    for (int s = 1; s <= OrderNotes::kLastSlot; ++s) {
        QLabel *label = m_labels[s];
        if (!label)
            continue;
        const QString &note = m_notes.slot[s];
        label->setToolTip(note);
        label->setVisible(!note.isEmpty());
        if (!note.isEmpty()) {
            label->move(label->parentWidget()->width() - label->width() - 1, 1);
            label->raise();
        }
    }
    if (m_summary) {
        QStringList parts;
        for (int s = 1; s <= OrderNotes::kLastSlot; ++s) {
            if (!m_notes.slot[s].isEmpty())
                parts << u"%1(%2)"_s.arg(m_page->m_names.main.Named(s), m_notes.slot[s]);
        }
        const QString text = parts.isEmpty() ? QString() : u"备注："_s + parts.join(u"  "_s);
        m_summary->setToolTip(text);
        // At width 0 eliding would leave nothing, so the whole text is set and eventFilter cuts it
        // at the next resize.
        m_summary->setText(m_summary->width() > 0 ? m_summary->fontMetrics().elidedText(text, Qt::ElideRight, m_summary->width()) : text);
    }
    if (m_orderNote) {
        const QString text = m_notes.order.isEmpty() ? QString() : u"整单：%1"_s.arg(m_notes.order);
        // This label takes its width from its text, so the cut is measured against the maximum and
        // not the current width.
        m_orderNote->setText(m_orderNote->fontMetrics().elidedText(text, Qt::ElideRight, m_orderNote->maximumWidth()));
        m_orderNote->setToolTip(m_notes.order);
    }
}

void COrderKitchen::showWaiting(int count)
{
    m_waiting = count;
    if (m_waitingLabel) {
        m_waitingLabel->setText(u"厨房单待打 %1"_s.arg(count));
        m_waitingLabel->setVisible(count > 0);
    }
    // A running timer is left alone: start would begin its interval anew and put the next try off.
    if (count > 0 && !m_retry->isActive())
        m_retry->start();
    else if (count == 0)
        m_retry->stop();
}

int COrderKitchen::focusedSlot() const
{
    // The box that has the page's focus now, else the one that had it last.
    if (const QWidget *now = m_page->focusWidget()) {
        for (int slot = 1; slot <= OrderNotes::kLastSlot; ++slot) {
            const QComboBox *box = m_page->m_slots[slot].qty;
            if (box && (now == box || now == box->lineEdit()))
                return slot;
        }
    }
    return m_lastSlot;
}

void COrderKitchen::OnNote()
{
    if (!m_page->m_state.Row().slotInputs) {
        Ui::messageBox(u"点菜或修改时才能加备注"_s);
        return;
    }
    const int slot = focusedSlot();
    if (slot < 1 || !m_page->m_names.main.Used(slot)) {
        Ui::messageBox(u"请先点一下要加备注的菜的数量框"_s);
        return;
    }
    QString note = m_notes.slot[slot];
    const QStringList quick = CDishNotes(m_page->Book().Connection()).QuickNotes();
    if (!CNoteDialog::Ask(u"备注"_s, u"“%1”的备注："_s.arg(m_page->m_names.main[slot]), quick, note, m_page))
        return;
    // Held in memory only until Within writes it under an Armed guard; a Load or Reset before that
    // drops the change. An emptied note is taken over too, which hides the dish's mark.
    m_notes.slot[slot] = note;
    showNotes();
    QComboBox *box = m_page->m_slots[slot].qty;
    box->setFocus(Qt::OtherFocusReason);
}

void COrderKitchen::OnOrderNote()
{
    if (!m_page->m_state.Row().slotInputs) {
        Ui::messageBox(u"点菜或修改时才能加备注"_s);
        return;
    }
    QString note = m_notes.order;
    const QStringList quick = CDishNotes(m_page->Book().Connection()).QuickNotes();
    if (!CNoteDialog::Ask(u"整单备注"_s, u"整单的备注："_s, quick, note, m_page))
        return;
    m_notes.order = note;
    showNotes();
}

// While a guard lives, Within takes the page's notes as those of the order being saved. The number
// of exceptions in flight is kept for comparison: a plain test for any exception would misjudge a
// guard made while another one is unwinding.
COrderKitchen::Armed::Armed(COrderKitchen *k)
    : m_k(k)
    , m_exceptions(std::uncaught_exceptions())
{
    ++m_k->m_armed;
}

COrderKitchen::Armed::~Armed()
{
    // The count goes down after a failure too, or Within would go on writing the page's notes for
    // later changes. With two guards nested, going from 2 to 1 prints nothing and from 1 to 0
    // prints once.
    --m_k->m_armed;
    // After the commit: what the action made goes to the printers. An action that failed
    // made nothing, and the books it failed on are said once.
    if (m_k->m_armed == 0 && std::uncaught_exceptions() == m_exceptions)
        Ui::guarded([this] { m_k->PrintWaiting(); }, m_k->m_page);
}

// The caller passes the notes because the right ones differ: the page's, the stored ones, or those
// about to be removed. An order the book does not find comes back with its id alone and no lines.
CKitchenSlips::Order COrderKitchen::KitchenOrder(const COrderBook &book, qint64 id, const OrderNotes &notes) const
{
    CKitchenSlips::Order o;
    o.id = id;
    const std::optional<OrderRow> row = book.Find(id);
    if (!row)
        return o;
    o.clerk = row->table;
    o.table = book.TableOf(id);
    o.note = notes.order;
    o.lines = CKitchenSlips::LinesOf(*row, book.ExtrasOf(id), notes, m_page->m_names);
    return o;
}

std::vector<KitchenRoute> COrderKitchen::Routes(const QList<KitchenPrint::Printer> &printers)
{
    std::vector<KitchenRoute> routes;
    for (const KitchenPrint::Printer &p : printers)
        routes.push_back({p.name, p.all, p.groups});
    return routes;
}

// Uses the book's own connection, so a transaction open on it covers the notes and slips together
// with the order. KitchenOrder reads the order through the book: a new or changed one must be
// written before this call, and a deleted one must still be found.
void COrderKitchen::Within(Action action, const COrderBook &book, qint64 id)
{
    const Database::Handle db = book.Connection();
    const CDishNotes notes(db);
    const CKitchenSlips kitchen(db);
    const std::vector<KitchenRoute> routes = Routes(KitchenPrint::load());
    const QDateTime now = QDateTime::currentDateTime();
    if (action == Action::Deleted) {
        // The notes are read before Remove, since the withdrawal is made up from them.
        OrderNotes was = notes.Read(id);
        kitchen.Withdraw(KitchenOrder(book, id, was), routes, KitchenPrint::till(), now);
        notes.Remove(id);
        m_openNotes.erase(id);
        return;
    }
    OrderNotes current;
    // Under a guard the page's notes replace the stored ones. Otherwise m_notes may belong to
    // another order, so the stored notes stand.
    if (m_armed > 0) {
        notes.Write(id, m_notes);
        current = m_notes;
    } else {
        current = notes.Read(id);
    }
    if (action == Action::Corrected) {
        m_openNotes.erase(id); // settled: the kitchen has long cooked it
        return;
    }
    m_openNotes[id] = current;
    kitchen.Record(KitchenOrder(book, id, current), action == Action::Opened, routes, KitchenPrint::till(), now);
}

// Puts a slip into the words of the paper. PrintWaiting calls it on the worker thread, so it works
// from the slip alone and must not touch the page or the books.
KitchenPrint::Slip COrderKitchen::Printed(const KitchenSlip &slip)
{
    KitchenPrint::Slip s;
    switch (slip.kind) {
    case SlipKind::Order:
    case SlipKind::Again:
        s.heading = u"厨房单"_s;
        break;
    case SlipKind::Change:
        s.heading = u"厨房单（改单）"_s;
        break;
    case SlipKind::Withdrawn:
        s.heading = u"退单"_s;
        break;
    case SlipKind::Moved:
    case SlipKind::Joined:
    case SlipKind::Split:
        s.heading = KitchenSlip::KindWords(slip.kind);
        break;
    }
    s.again = slip.again;
    s.table = slip.table;
    s.number = QString::number(slip.order);
    s.dayNumber = QString::number(slip.dayNumber);
    s.time = slip.time.toString(u"yyyy-MM-dd HH:mm"_s);
    s.clerk = slip.clerk;
    s.printer = slip.printer;
    for (const KitchenLine &l : slip.lines) {
        KitchenPrint::Slip::Line line;
        if (l.place == 0) {
            // A move in words; the two orders of a join or a split on a line each, in the
            // large type of a roll.
            const qsizetype arrow = l.name.indexOf(u" → "_s);
            // A join's "1号 → 2号" has its arrow at 2: left(2) is "1号", and mid(3) skips the space
            // and leaves "→ 2号". A move, or a text without an arrow, stays on one line.
            if (slip.kind != SlipKind::Moved && arrow > 0) {
                s.lines << KitchenPrint::Slip::Line{l.name.left(arrow), QString(), QString()};
                line = {l.name.mid(arrow + 1), QString(), QString()};
            } else {
                line = {l.name, QString(), QString()};
            }
        } else if (slip.kind == SlipKind::Split) {
            line = {u"分出 "_s + l.name, u"×"_s + QString::number(l.qty), l.note};
        } else if (slip.kind == SlipKind::Change) {
            // A change of 2 prints "+2" and a change of -1 prints "−1" without the note. With 0
            // the quantity stayed the same, so the line shows the full quantity and the note, or
            // says that there is none now.
            if (l.change > 0)
                line = {u"加菜 "_s + l.name, qtyWords(l.change), l.note};
            else if (l.change < 0)
                line = {u"退菜 "_s + l.name, qtyWords(l.change), QString()};
            else
                line = {u"改备注 "_s + l.name, u"×"_s + QString::number(l.qty), l.note.isEmpty() ? u"无备注"_s : l.note};
        } else if (slip.kind == SlipKind::Withdrawn) {
            line = {u"退 "_s + l.name, qtyWords(l.change), QString()};
        } else {
            line = {l.name, u"×"_s + QString::number(l.qty), l.note};
        }
        s.lines << line;
    }
    // A cancelled note is told in words, since an empty field would look like an order that never
    // had one.
    if (slip.orderNoteChanged)
        s.orderNote = slip.orderNote.isEmpty() ? u"无（已取消）"_s : u"改为 "_s + slip.orderNote;
    else
        s.orderNote = slip.orderNote;
    return s;
}

void COrderKitchen::OnReprint()
{
    // With no order loaded the id is 0, and the button only sends what is still waiting.
    const qint64 id = m_page->m_state.mode == COrderingState::Mode::Loaded ? m_page->m_state.LoadedId() : 0;
    if (id != 0) {
        // The loaded order's whole slip again, on each printer that takes some of it.
        COrderBook &book = m_page->Book();
        const CKitchenSlips kitchen(book.Connection());
        // The notes come from the books and not from m_notes, so an edit not yet saved is not
        // printed.
        const CKitchenSlips::Order order = KitchenOrder(book, id, CDishNotes(book.Connection()).Read(id));
        CTransaction tx(book.Connection());
        for (const KitchenRoute &r : Routes(KitchenPrint::load())) {
            KitchenSlip slip;
            slip.order = id;
            slip.till = KitchenPrint::till();
            slip.printer = r.name;
            slip.kind = SlipKind::Again;
            slip.again = true;
            slip.table = order.table;
            slip.clerk = order.clerk;
            slip.orderNote = order.note;
            // Each line is a copy, because its change is overwritten: 3 portions get a change of
            // 3. A printer that takes none of the lines gets no slip.
            for (KitchenLine l : order.lines) {
                if (r.Takes(l.place)) {
                    l.change = l.qty;
                    slip.lines.push_back(l);
                }
            }
            if (!slip.lines.empty())
                kitchen.Queue(slip);
        }
        tx.Touches(id);
        tx.Commit();
    }
    PrintWaiting();
}

void COrderKitchen::PrintWaiting()
{
    // One batch at a time, since the worker is using m_jobs. m_again makes batchFinished call this
    // once more, for slips queued after the running batch was read.
    if (m_worker) {
        m_again = true;
        return;
    }
    const CKitchenSlips kitchen(m_page->Book().Connection());
    std::vector<KitchenSlip> waiting = kitchen.Waiting(KitchenPrint::till());
    showWaiting(int(waiting.size()));
    if (waiting.empty())
        return;
    const QList<KitchenPrint::Printer> printers = KitchenPrint::load();
    m_jobs.clear();
    for (KitchenSlip &slip : waiting) {
        Job job;
        job.known = false;
        for (const KitchenPrint::Printer &p : printers) {
            if (p.name == slip.printer) {
                job.printer = p;
                job.known = true;
                break;
            }
        }
        // A slip whose printer is not set up here stays in the batch with its error: the worker
        // skips it and batchFinished reports it.
        if (!job.known)
            job.error = u"打印机“%1”已不在本机的厨房打印机里。"_s.arg(slip.printer);
        job.slip = std::move(slip);
        m_jobs.push_back(std::move(job));
    }
    m_worker = QThread::create([jobs = &m_jobs] {
        // In order: once a printer fails, its later slips wait behind the first.
        QSet<QString> failed;
        for (Job &job : *jobs) {
            if (!job.known)
                continue;
            // Take slips 1 and 2 for one printer and 3 for another. If 1 fails, 2 is passed over
            // without an error text and 3 is still tried; batchFinished counts 2 as not printed,
            // but has only the error of 1 to show.
            if (failed.contains(job.printer.name))
                continue;
            const KitchenPrint::Document doc(Printed(job.slip));
            const Printing::Outcome outcome = Printing::print(doc, job.printer.Setting(), u"厨房单"_s, nullptr);
            job.printed = outcome.printed;
            job.error = outcome.printed ? QString() : outcome.error;
            if (!outcome.printed)
                failed.insert(job.printer.name);
        }
    });
    // Connected before start, so that a quick batch is not missed. The signal comes from the
    // worker; with this object as context the handler runs in the object's own thread, where the
    // books and widgets are used.
    connect(m_worker, &QThread::finished, this, [this] { Ui::guarded([this] { batchFinished(); }, m_page); });
    m_worker->start();
}

void COrderKitchen::batchFinished()
{
    QThread *worker = m_worker;
    // Cleared before anything that can throw: a pointer left set would turn every later
    // PrintWaiting into a mere m_again.
    m_worker = nullptr;
    worker->deleteLater();
    const std::vector<Job> jobs = std::move(m_jobs);
    m_jobs.clear();
    const CKitchenSlips kitchen(m_page->Book().Connection());
    QStringList errors;
    for (const Job &job : jobs) {
        if (job.printed) {
            kitchen.MarkPrinted(job.slip.number);
            continue;
        }
        if (job.slip.again)
            continue; // said when it first failed
        // It prints as "补打" when it does.
        kitchen.MarkFailed(job.slip.number);
        if (!job.error.isEmpty() && !errors.contains(job.error))
            errors << job.error;
    }
    // Counted after the marks, so the printed slips are gone from it and those queued during the
    // batch are in; showWaiting keeps or stops the timer by it.
    const int count = kitchen.WaitingCount(KitchenPrint::till());
    showWaiting(count);
    if (!errors.isEmpty())
        Ui::messageBox(u"厨房单没有打出来：%1\n厨房单待打 %2：打印机能打时自动补打，也可按“重打厨房单”。"_s.arg(errors.join(u'\n')).arg(count),
                       QMessageBox::Ok, m_page);
    emit batchDone();
    // Comes last, because PrintWaiting refills m_jobs and may start a new worker. The flag is
    // cleared first, or each batch would call for another.
    if (m_again) {
        m_again = false;
        PrintWaiting();
    }
}
