#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QDate;
class QDateEdit;
class QDialog;
class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QWidget;
class QApplication;

// What the Windows framework gave every dialog and message box of the programs, and the
// seams through which tests answer message boxes and modal dialogs.
namespace Ui {

// Background RGB(182, 241, 213), text RGB(225, 71, 6): every dialog, page and message box.
QColor dialogBackground();
QColor dialogText();
void applyDialogColours(QWidget *w);
// Colours every dialog and message box of the application as it is polished.
void installDialogColours(QApplication &app);
// The program's icon on every window (the installed theme's drawing where there is one, else
// the program's own), and the menu entry (desktop file, without ".desktop") its windows
// belong to.
void useProgramIcon(const QString &desktopFile);

// A date picker with its calendar pop-up, showing yyyy-MM-dd, named by its resource number.
QDateEdit *dateEdit(const QString &id, const QDate &date, QWidget *parent);
// A query dialog's buttons at the right: ok (button 1, the default) and cancel (button 2,
// which rejects the dialog). The caller connects ok.
QHBoxLayout *okCancelRow(QDialog *dialog, QPushButton *&ok, const QString &okText, QPushButton *&cancel,
                         const QString &cancelText);

// The body of a query dialog over a range of days: the caller's rows above firstRow of the
// grid, then "从日期："/"到日期：" pickers numbered fromId and toId showing day, then the
// ok ("查询") and cancel ("取消") row. The caller connects ok.
struct DateRangeBody
{
    QGridLayout *grid = nullptr;
    QDateEdit *from = nullptr;
    QDateEdit *to = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
};
DateRangeBody dateRangeBody(QDialog *dialog, const QString &fromId, const QString &toId, const QDate &day,
                            int firstRow);

// Shows a slot's name in its name control (a button's text, or an edit's from its start) and
// hides the slot's controls when the shop left it without a name.
void showSlotName(const QString &name, QWidget *nameControl, std::initializer_list<QWidget *> controls);

// Hides every control given; absent ones (null) are skipped. A slot the shop left without a
// name hides its controls this way.
void hideAll(std::initializer_list<QWidget *> controls);

// A modal message box titled with the program's name ("tavo", "update"); a refusal carries
// the warning icon.
QMessageBox::StandardButton messageBox(const QString &text,
                                       QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                       QWidget *parent = nullptr, QMessageBox::Icon icon = QMessageBox::NoIcon);
// The icon of the message box being shown, for the seam below.
QMessageBox::Icon messageIcon();

// A yes/no question whose safe answer is No, as before a deletion: No is the default and the
// escape button, so that Enter or Esc keeps what it asks about. True for Yes.
bool askNoByDefault(const QString &text, QWidget *parent = nullptr);

// While a test's message handler answers a box: the box's default button (NoButton when it
// has none of its own).
QMessageBox::StandardButton answeringDefault();

// The same with a technical text behind "详细信息" and buttons of the shop's words (a
// standard button's text replaced).
QMessageBox::StandardButton messageBox(const QString &text, const QString &details, QMessageBox::StandardButtons buttons,
                                       const QList<std::pair<QMessageBox::StandardButton, QString>> &buttonTexts = {},
                                       QWidget *parent = nullptr, QMessageBox::Icon icon = QMessageBox::NoIcon);
// While the message handler answers: the detailed text of the box it answers.
QString messageDetails();

// Runs a dialog modally and returns its result.
int execModal(QDialog *dialog);

// What a file-save dialog asks: its title, the proposed file name, the filters with the
// one selected first, the suffix added to a name typed without one, and whether an
// existing file is confirmed before it is chosen.
struct SaveFileRequest
{
    QString caption;
    QString fileName;
    QStringList filters;
    QString selectedFilter;
    QString defaultSuffix;
    bool confirmOverwrite = true;
};

// Runs a file-save dialog. Returns the chosen path, empty when cancelled; *selectedFilter
// (when given) gets the filter in use when the dialog closed.
QString getSaveFileName(const SaveFileRequest &request, QString *selectedFilter = nullptr, QWidget *parent = nullptr);

// Test seams: while set, they answer in place of the real modal loops.
using MessageHandler = std::function<QMessageBox::StandardButton(const QString &text, QMessageBox::StandardButtons)>;
using ModalHandler = std::function<int(QDialog *)>;
using SaveFileHandler = std::function<QString(const SaveFileRequest &request, QString *selectedFilter)>;
void setMessageHandler(MessageHandler handler);
void setModalHandler(ModalHandler handler);
void setSaveFileHandler(SaveFileHandler handler);

// While one is in force, message boxes are kept instead of shown (they answer OK):
// Release() then shows them in order, Drop() forgets them, and so does the end of the scope.
class MessageHold
{
public:
    MessageHold();
    ~MessageHold();
    MessageHold(const MessageHold &) = delete;
    MessageHold &operator=(const MessageHold &) = delete;
    void Release();
    void Drop();

private:
    bool m_active = true;
};

// Runs an event handler's body; a database error ends it with the driver's text shown.
// A server that went away is said in the shop's words, and "重试" runs the body again.
// Returns false when the body was abandoned.
bool guarded(const std::function<void()> &body, QWidget *parent = nullptr);
// A till that goes on without its server: asked when an action finds the server gone (and
// nothing of it was kept); true when the till went offline, and the action runs again there.
void setGoOffline(std::function<bool()> goOffline);
// The text for an action whose connection went after a part of it was kept.
QString partlyDoneText();

} // namespace Ui
