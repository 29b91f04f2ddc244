/*
 * Shows the built-in HTML manual in a text browser with buttons for its first page, one page back
 * and closing. InstallF1 puts one event filter on the application; the filter turns a plain F1
 * into a call of Show over the window that got the key. Show builds a new dialog for each call, so
 * the manual opens at Home each time.
 */
#include "Manualdlg.h"

#include "AdminParts.h"
#include "Ui.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Sees F1 before any widget does, in every window of the program.
class HelpKey : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // F1 together with Shift, Ctrl or another modifier is left to the widgets.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_F1
            || static_cast<QKeyEvent *>(event)->modifiers() != Qt::NoModifier)
            return false;
        // The manual itself does not open again.
        QWidget *w = qobject_cast<QWidget *>(watched);
        // Two cases share this return. A key press on an object that is no widget, such as the
        // native window object, gets false and travels on to the widget, where it is seen again.
        // Inside the manual the result is true and the key is swallowed.
        if (!w || qobject_cast<CManualdlg *>(w->window()))
            return w != nullptr;
        CManualdlg::Show(w->window());
        return true;
    }
};

} // namespace

CManualdlg::CManualdlg(QWidget *parent)
    : QDialog(parent)
    , m_browser(new QTextBrowser(this))
{
    setObjectName(u"manual"_s);
    setWindowTitle(u"使用说明"_s);
    m_browser->setObjectName(u"2101"_s);
    // Links between the manual's own pages; an address outside it is shown, not followed.
    m_browser->setOpenExternalLinks(false);
    m_browser->setOpenLinks(true);
    m_browser->setSource(Home());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    auto *buttons = new QHBoxLayout;
    auto *home = new QPushButton(u"目录"_s, this);
    home->setObjectName(u"2102"_s);
    connect(home, &QPushButton::clicked, m_browser, &QTextBrowser::home);
    auto *back = new QPushButton(u"后退"_s, this);
    back->setObjectName(u"2103"_s);
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    // The first page was set before the signal was connected, so the starting state is given by
    // hand.
    back->setEnabled(false);
    auto *close = new QPushButton(u"关闭"_s, this);
    close->setObjectName(u"2"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(home);
    buttons->addWidget(back);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Most of the screen: the manual's pictures are as wide as the program's window.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Without a screen the sizes come from 1024 x 768, which makes the dialog 819 x 640.
    const QSize room = screen ? screen->availableSize() : QSize(1024, 768);
    resize(room.width() * 4 / 5, room.height() * 5 / 6);
}

QUrl CManualdlg::Home() { return QUrl(u"qrc:/manual/index.html"_s); }

void CManualdlg::Show(QWidget *parent)
{
    CManualdlg dialog(parent);
    Ui::execModal(&dialog);
}

void CManualdlg::InstallF1(QApplication &app)
{
    // A second call changes nothing; two filters would both act on the key. The application owns
    // the filter as its parent.
    static HelpKey *installed = nullptr;
    if (installed)
        return;
    installed = new HelpKey(&app);
    app.installEventFilter(installed);
}
