/*
 * Builds the pieces the program's dialogs share and puts its messages, modal dialogs and save-file
 * questions to a person, or to a handler set beforehand that answers instead. The handlers, the
 * held messages and what a handler may ask about the current message are state for the whole
 * process, kept in static variables. A message first goes to a hold if one is active, then to the
 * handler, and only then to a real box. guarded runs a database action, reports its failure
 * through the same messageBox and repeats the action after a lost connection, so holds and
 * handlers reach its messages too.
 */
#include "Ui.h"

#include "DBException.h"
#include "Database.h"
#include "ScreenSize.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>
#include <QPushButton>
#include <QEvent>
#include <QFileDialog>
#include <QPalette>
#include <QStringList>
#include <QRegularExpression>

#include <utility>

namespace Ui {

namespace {

// Held inside a function, as the other handlers are, so it is built at first use and can be set at
// any moment of start-up.
MessageHandler &messageHandler()
{
    static MessageHandler h;
    return h;
}

ModalHandler &modalHandler()
{
    static ModalHandler h;
    return h;
}

// The button a handler should take as the default; NoButton except while askNoByDefault is asking
// through messageBox.
QMessageBox::StandardButton &boxDefault()
{
    static QMessageBox::StandardButton b = QMessageBox::NoButton;
    return b;
}

// Null means no hold is active; an empty list means a hold that has caught nothing yet. The active
// MessageHold creates and deletes the list.
QStringList *&heldMessages()
{
    static QStringList *held = nullptr;
    return held;
}

SaveFileHandler &saveFileHandler()
{
    static SaveFileHandler h;
    return h;
}

// The suffix of a filter with one concrete pattern ("xls" for "Excel文件(*.xls)"), else empty.
QString filterSuffix(const QString &filter)
{
    // The bracket must close the text and hold one plain suffix: "(*.xls)" gives "xls", while
    // "(*.*)" and "(*.xls *.xlsx)" do not match.
    static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.([A-Za-z0-9]+)\\)$"));
    const QRegularExpressionMatch m = pattern.match(filter);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Colours a dialog when Qt polishes it, before it first appears. The property set by
// applyDialogColours keeps a dialog coloured earlier from being done again, so palette changes
// made since then stay.
class DialogColourFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish && watched->isWidgetType() && watched->inherits("QDialog")) {
            auto *w = static_cast<QWidget *>(watched);
            if (!w->property("tavoColoured").toBool())
                applyDialogColours(w);
        }
        // The event goes on to the dialog, which still needs its own polishing.
        return false;
    }
};

} // namespace

QColor dialogBackground() { return QColor(182, 241, 213); }
QColor dialogText() { return QColor(225, 71, 6); }

// Starts from the widget's present palette, so roles other than the window's background and text
// keep their colours. The fill matters for a child widget, which would otherwise let its parent
// show through.
void applyDialogColours(QWidget *w)
{
    w->setProperty("tavoColoured", true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, dialogBackground());
    p.setColor(QPalette::WindowText, dialogText());
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void useProgramIcon(const QString &desktopFile)
{
    QIcon own;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        own.addFile(QStringLiteral(":/tavo/icons/%1/tavo.png").arg(size), QSize(size, size));
    // An icon named tavo in the desktop's theme wins; the built-in sizes serve where the theme has
    // none.
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("tavo"), own));
    QGuiApplication::setDesktopFileName(desktopFile);
}

void installDialogColours(QApplication &app)
{
    // A filter on the application sees the events of its widgets, so dialogs need no call of their
    // own. The application owns the filter.
    app.installEventFilter(new DialogColourFilter(&app));
}

QDateEdit *dateEdit(const QString &id, const QDate &date, QWidget *parent)
{
    auto *edit = new QDateEdit(date, parent);
    edit->setObjectName(id);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

// Puts a slot's name on a line edit or a button; a control of another type gets no text. An empty
// name hides the given controls, and nothing here shows them again if the slot later gets a name.
void showSlotName(const QString &name, QWidget *nameControl, std::initializer_list<QWidget *> controls)
{
    if (auto *edit = qobject_cast<QLineEdit *>(nameControl)) {
        edit->setText(name);
        edit->setCursorPosition(0); // a long name shows its start
    } else if (auto *button = qobject_cast<QAbstractButton *>(nameControl)) {
        button->setText(name);
    }
    if (name.isEmpty())
        hideAll(controls);
}

void hideAll(std::initializer_list<QWidget *> controls)
{
    for (QWidget *w : controls) {
        if (w)
            w->hide();
    }
}

// Only cancel is connected here; the caller connects ok. The returned row has no parent until the
// caller adds it to a layout, which then owns it.
QHBoxLayout *okCancelRow(QDialog *dialog, QPushButton *&ok, const QString &okText, QPushButton *&cancel,
                         const QString &cancelText)
{
    ok = new QPushButton(okText, dialog);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    cancel = new QPushButton(cancelText, dialog);
    cancel->setObjectName(QStringLiteral("2"));
    // Without this, cancel would become the default button while it has the focus, and Return
    // would press it instead of ok.
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// The dialog must not have a layout yet, as this one installs its own. The dates take rows
// firstRow and firstRow + 1, so with firstRow 2 the caller can fill rows 0 and 1 of the returned
// grid. Creating the dates before the buttons also gives the Tab order.
DateRangeBody dateRangeBody(QDialog *dialog, const QString &fromId, const QString &toId, const QDate &day,
                            int firstRow)
{
    DateRangeBody body;
    body.from = dateEdit(fromId, day, dialog);
    body.to = dateEdit(toId, day, dialog);
    QHBoxLayout *buttons = okCancelRow(dialog, body.ok, QStringLiteral("查询"), body.cancel, QStringLiteral("取消"));
    body.grid = new QGridLayout;
    body.grid->addWidget(new QLabel(QStringLiteral("从日期："), dialog), firstRow, 0);
    body.grid->addWidget(body.from, firstRow, 1);
    body.grid->addWidget(new QLabel(QStringLiteral("到日期："), dialog), firstRow + 1, 0);
    body.grid->addWidget(body.to, firstRow + 1, 1);
    body.grid->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(dialog);
    layout->addLayout(body.grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    return body;
}

namespace {

// The icon of the last message that went through messageBox without being held.
QMessageBox::Icon g_icon = QMessageBox::NoIcon;

} // namespace

QMessageBox::Icon messageIcon() { return g_icon; }

QMessageBox::StandardButton messageBox(const QString &text, QMessageBox::StandardButtons buttons, QWidget *parent,
                                       QMessageBox::Icon icon)
{
    return messageBox(text, QString(), buttons, {}, parent, icon);
}

namespace {

// The details of the message a handler is answering now; empty outside such a call.
QString &detailsAsked()
{
    static QString details;
    return details;
}

} // namespace

QMessageBox::StandardButton messageBox(const QString &text, const QString &details, QMessageBox::StandardButtons buttons,
                                       const QList<std::pair<QMessageBox::StandardButton, QString>> &buttonTexts,
                                       QWidget *parent, QMessageBox::Icon icon)
{
    // A hold keeps the text alone: details, icon and button texts are dropped. The answer is Ok
    // even when Ok was not among the buttons, so a caller waiting for Yes or Retry takes it as a
    // refusal.
    if (heldMessages()) {
        heldMessages()->append(text);
        return QMessageBox::Ok;
    }
    g_icon = icon;
    if (messageHandler()) {
        // The handler may itself bring up another message; putting the outer details back lets it
        // go on reading those of its own message.
        const QString outer = std::exchange(detailsAsked(), details);
        const QMessageBox::StandardButton answer = messageHandler()(text, buttons);
        detailsAsked() = outer;
        return answer;
    }
    QMessageBox box(icon, QCoreApplication::applicationName(), text, buttons, parent);
    // Behind its own button ("详细信息"): the driver's English is for whoever looks after the books.
    box.setDetailedText(details);
    for (const auto &[button, label] : buttonTexts) {
        // A text for a button the box does not have is passed over.
        if (QAbstractButton *b = box.button(button))
            b->setText(label);
    }
    applyDialogColours(&box);
    for (QAbstractButton *b : box.buttons())
        ScreenSize::Touch(b);
    return QMessageBox::StandardButton(box.exec());
}

// True only for a plain Yes. A handler receives just text and buttons, so the default is left in
// boxDefault for it to read through answeringDefault; under a hold the answer is Ok, hence false.
bool askNoByDefault(const QString &text, QWidget *parent)
{
    if (heldMessages() || messageHandler()) {
        boxDefault() = QMessageBox::No;
        const QMessageBox::StandardButton answer = messageBox(text, QMessageBox::Yes | QMessageBox::No, parent);
        boxDefault() = QMessageBox::NoButton;
        return answer == QMessageBox::Yes;
    }
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setDefaultButton(QMessageBox::No);
    // Escape or closing the box counts as No, as Return does through the default button.
    box.setEscapeButton(QMessageBox::No);
    applyDialogColours(&box);
    for (QAbstractButton *b : box.buttons())
        ScreenSize::Touch(b);
    return box.exec() == QMessageBox::Yes;
}

QMessageBox::StandardButton answeringDefault() { return boxDefault(); }

QString messageDetails() { return detailsAsked(); }

int execModal(QDialog *dialog)
{
    if (modalHandler())
        return modalHandler()(dialog);
    return dialog->exec();
}

// Only the outermost hold owns the list. A nested one stays inactive, so its Drop and Release do
// nothing and its messages wait for the outer one.
MessageHold::MessageHold()
{
    if (heldMessages())
        m_active = false; // an outer hold keeps them
    else
        heldMessages() = new QStringList;
}

// A hold that ends without Release discards its messages unseen.
MessageHold::~MessageHold() { Drop(); }

void MessageHold::Drop()
{
    if (!m_active)
        return;
    m_active = false;
    delete heldMessages();
    heldMessages() = nullptr;
}

void MessageHold::Release()
{
    if (!m_active)
        return;
    m_active = false;
    // The list is copied and the hold ended before anything is shown; with the hold still in
    // place, messageBox would only append the texts again.
    const QStringList held = *heldMessages();
    delete heldMessages();
    heldMessages() = nullptr;
    for (const QString &text : held)
        messageBox(text);
}

// Returns an empty name when the person cancels, and then leaves selectedFilter untouched.
QString getSaveFileName(const SaveFileRequest &request, QString *selectedFilter, QWidget *parent)
{
    if (saveFileHandler())
        return saveFileHandler()(request, selectedFilter);
    QFileDialog dialog(parent, request.caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    dialog.setNameFilters(request.filters);
    dialog.selectNameFilter(request.selectedFilter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.selectFile(request.fileName);
    // A name typed without a suffix takes the suffix of the filter in use.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &request](const QString &filter) {
        const QString suffix = filterSuffix(filter);
        // Picking "Excel文件(*.xls)" makes "report" end in .xls; a filter without one concrete
        // suffix falls back to the request's own.
        dialog.setDefaultSuffix(suffix.isEmpty() ? request.defaultSuffix : suffix);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

void setMessageHandler(MessageHandler handler) { messageHandler() = std::move(handler); }
void setModalHandler(ModalHandler handler) { modalHandler() = std::move(handler); }
void setSaveFileHandler(SaveFileHandler handler) { saveFileHandler() = std::move(handler); }

namespace {
// Returns true when the program has gone offline and the failed action should run again there.
std::function<bool()> &goOfflineHandler()
{
    static std::function<bool()> h;
    return h;
}
} // namespace

void setGoOffline(std::function<bool()> goOffline) { goOfflineHandler() = std::move(goOffline); }

// True only once body has run to its end. After a lost connection body runs again from its start,
// so it must be able to begin anew. Exceptions other than CDBException pass through to the caller.
bool guarded(const std::function<void()> &body, QWidget *parent)
{
    for (;;) {
        // Read again for each attempt: if it was 7 here and is 8 at the failure, part of this
        // attempt was kept.
        const quint64 commits = Database::committed().load();
        QString details;
        try {
            body();
            return true;
        } catch (const CDBException &e) {
            if (!e.unreachable()) {
                messageBox(e.m_strError, QMessageBox::Ok, parent);
                return false;
            }
            // The server went away: the action's transaction was rolled back and the form
            // is as it was, so it can be done again, unless a part of it was already kept.
            if (Database::committed().load() != commits) {
                // No retry is offered here, since running body from its start could enter the kept
                // part a second time.
                messageBox(partlyDoneText(), e.m_strDetails, QMessageBox::Ok, {}, parent);
                return false;
            }
            details = e.m_strDetails;
        }
        if (goOfflineHandler() && goOfflineHandler()())
            continue; // done again, offline
        for (;;) {
            // Anything but Retry ends the action, including the Ok a hold gives, so a held message
            // cannot keep this loop turning.
            if (messageBox(Database::lostText(), details, QMessageBox::Retry | QMessageBox::Abort,
                           {{QMessageBox::Retry, QStringLiteral("重试")}, {QMessageBox::Abort, QStringLiteral("取消")}}, parent)
                != QMessageBox::Retry)
                return false;
            try {
                Database::reconnectLost();
                // Leaves the inner loop only; the outer one then takes a fresh count and runs body
                // again.
                break; // and the action once more
            } catch (const CDBException &again) {
                // Still no connection: the question comes back with the details of the latest
                // failure.
                details = again.m_strDetails;
            }
        }
    }
}

QString partlyDoneText()
{
    return QStringLiteral("与账本服务器的连接断开了，本次操作只做了一部分：已经记入账本的都在。\n"
                          "请看一下放账本的服务器电脑是否开着、网络是否连好，再查看一下这一单，需要时再做剩下的一步。");
}

} // namespace Ui
