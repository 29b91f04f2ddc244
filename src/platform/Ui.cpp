#include "Ui.h"

#include "DBException.h"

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
#include <QScreen>
#include <QStringList>
#include <QRegularExpression>

namespace Ui {

namespace {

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
    static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.([A-Za-z0-9]+)\\)$"));
    const QRegularExpressionMatch m = pattern.match(filter);
    return m.hasMatch() ? m.captured(1) : QString();
}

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
        return false;
    }
};

} // namespace

QColor dialogBackground() { return QColor(182, 241, 213); }
QColor dialogText() { return QColor(225, 71, 6); }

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
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("tavo"), own));
    QGuiApplication::setDesktopFileName(desktopFile);
}

void installDialogColours(QApplication &app)
{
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

QHBoxLayout *okCancelRow(QDialog *dialog, QPushButton *&ok, const QString &okText, QPushButton *&cancel,
                         const QString &cancelText)
{
    ok = new QPushButton(okText, dialog);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    cancel = new QPushButton(cancelText, dialog);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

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

void fitToScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QSize room = screen->availableGeometry().size();
    window->resize(window->size().boundedTo(room));
}

QMessageBox::StandardButton messageBox(const QString &text, QMessageBox::StandardButtons buttons, QWidget *parent)
{
    if (heldMessages()) {
        heldMessages()->append(text);
        return QMessageBox::Ok;
    }
    if (messageHandler())
        return messageHandler()(text, buttons);
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, buttons, parent);
    applyDialogColours(&box);
    return QMessageBox::StandardButton(box.exec());
}

int execModal(QDialog *dialog)
{
    if (modalHandler())
        return modalHandler()(dialog);
    return dialog->exec();
}

MessageHold::MessageHold()
{
    if (heldMessages())
        m_active = false; // an outer hold keeps them
    else
        heldMessages() = new QStringList;
}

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
    const QStringList held = *heldMessages();
    delete heldMessages();
    heldMessages() = nullptr;
    for (const QString &text : held)
        messageBox(text);
}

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

bool guarded(const std::function<void()> &body, QWidget *parent)
{
    try {
        body();
        return true;
    } catch (const CDBException &e) {
        messageBox(e.m_strError, QMessageBox::Ok, parent);
        return false;
    }
}

} // namespace Ui
