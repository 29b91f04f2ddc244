#pragma once

#include "TestFail.h"

#include "BookAccounts.h"
#include "Digest.h"
#include "Profile.h"
#include "TabSheet.h"
#include "TestEnv.h"
#include "denglu.h"
#include "tavoView.h"

#include <QApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTest>

#include <functional>
#include <memory>

// The settings page under its tab in a main view, logged in as the administrator Admin
// (pw) of the books, on a fresh copy of a database file and an empty profile. Its buttons open the dialogs; the
// test acts in them through the modal seam.
struct AdminFixture
{
    explicit AdminFixture(const QString &fixture = QStringLiteral("devov-delivered.uvu"))
        : env(fixture)
    {
        CTavoView::PageFactory pages;
        pages.create = [](int tab, CTavoView *v) -> QWidget * {
            return tab == CTavoView::Settings ? new Cdenglu(v) : new QWidget(v);
        };
        pages.link = [](CTavoView *v) {
            auto *settings = static_cast<Cdenglu *>(v->page(CTavoView::Settings));
            settings->SetLoginSteps([v](bool admin) { v->setAdminMode(admin); },
                                    [v] { v->tabSheet()->SelectPage(v->lastSelectedTab()); });
        };
        view = std::make_unique<CTavoView>(pages);
        view->OnInitialUpdate();
        view->resize(1000, 600);
        view->show();
        page = static_cast<Cdenglu *>(view->page(CTavoView::Settings));
        QTabBar *bar = view->tabSheet()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(CTavoView::Settings).center());

        Digest::useTestCost();
        BookAccounts::setAdministrator(env.dbPath(), QStringLiteral("Admin"), QStringLiteral("pw"));
        page->findChild<QLineEdit *>(QStringLiteral("1532"))->setText(QStringLiteral("Admin"));
        page->findChild<QLineEdit *>(QStringLiteral("1533"))->setText(QStringLiteral("pw"));
        page->findChild<QPushButton *>(QStringLiteral("1798"))->click();
        if (!view->adminMode())
            failTest(QString::asprintf("administrator login failed"));
        env.takeMessages();
    }

    // Presses an administration button; act runs in the dialog it opens (shown, not yet
    // answered) and the dialog's result is what the modal loop returns. Returns false when
    // no dialog opened.
    bool open(int button, const std::function<void(QDialog *)> &act)
    {
        bool opened = false;
        env.onModal([&](QDialog *dialog) {
            opened = true;
            dialog->show();
            if (!QTest::qWaitForWindowExposed(dialog))
                qWarning("dialog %s not exposed", qPrintable(dialog->objectName()));
            act(dialog);
            // Still open: the person closes it with the window's close box.
            const int result = dialog->isVisible() ? int(QDialog::Rejected) : dialog->result();
            dialog->hide();
            return result;
        });
        QPushButton *b = page->findChild<QPushButton *>(QString::number(button));
        if (!b || !b->isVisible()) {
            env.dropModals();
            failTest(QString::asprintf("button %d is not shown", button));
            return false;
        }
        b->click();
        if (!opened)
            env.dropModals();
        return opened;
    }

    TestEnv env;
    std::unique_ptr<CTavoView> view;
    Cdenglu *page = nullptr;
};

// A control of a dialog by its resource number.
template<class T = QWidget>
T *control(QWidget *dialog, int id)
{
    T *w = dialog->findChild<T *>(QString::number(id));
    if (!w)
        failTest(QString::asprintf("no control %d in dialog %s", id, qPrintable(dialog->objectName())));
    return w;
}

inline void click(QWidget *dialog, int id)
{
    QPushButton *b = control<QPushButton>(dialog, id);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Replaces the text of an edit as a person does: select all, delete, then type. Latin
// characters are keys; others come as an input method's commit, the way Chinese is typed.
inline void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(edit, c.toLatin1());
        } else {
            QInputMethodEvent event;
            event.setCommitString(QString(c));
            QApplication::sendEvent(edit, &event);
        }
    }
}

// The keys of a profile section as the store holds them.
inline QStringList profileKeys(const QString &section)
{
    QSettings s(Profile::fileName(), QSettings::NativeFormat);
    s.beginGroup(section);
    return s.childKeys();
}
