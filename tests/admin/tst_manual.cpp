#include "AdminFixture.h"
#include "Manualdlg.h"
#include "Pages.h"

#include <QRegularExpression>
#include <QTextBrowser>

using namespace Qt::StringLiterals;

// "使用说明": the manual built into the program, from the settings page's button and from F1
// anywhere, over an open dialog too.
class tst_Manual : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnv>();
        // The program's own pages and wiring.
        m_view = std::make_unique<CTavoView>(Pages::factory());
        m_view->OnInitialUpdate();
        m_view->resize(1024, 768);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        m_env->takeMessages();
        m_opened = 0;
    }
    void cleanup()
    {
        QCOMPARE(m_env->pendingModals(), 0);
        m_view.reset();
        m_env.reset();
    }

    void buttonOpensTheManual_data();
    void buttonOpensTheManual();
    void f1Anywhere();
    void picturesAndLinksWork();

private:
    // Expects the manual as the next modal dialog; returns what it showed.
    QString *expectManual();
    Cdenglu *settings() const { return static_cast<Cdenglu *>(m_view->page(CTavoView::Settings)); }

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<CTavoView> m_view;
    QString m_shown;
    int m_opened = 0;
};

QString *tst_Manual::expectManual()
{
    m_shown.clear();
    m_env->onModal([this](QDialog *d) {
        ++m_opened;
        auto *manual = qobject_cast<CManualdlg *>(d);
        if (!manual)
            return int(QDialog::Rejected);
        d->show();
        m_shown = d->windowTitle() + u'\n' + manual->findChild<QTextBrowser *>(u"2101"_s)->source().toString() + u'\n'
                  + manual->findChild<QTextBrowser *>(u"2101"_s)->toPlainText();
        // F1 in the manual opens no second one.
        QTest::keyClick(manual->findChild<QTextBrowser *>(u"2101"_s), Qt::Key_F1);
        QTest::mouseClick(d->findChild<QPushButton *>(u"2"_s), Qt::LeftButton);
        return d->result();
    });
    return &m_shown;
}

void tst_Manual::buttonOpensTheManual_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::newRow("at the till") << false;
    QTest::newRow("administrator") << true;
}

// The button stands on the settings page logged in or not, and opens the manual's contents.
void tst_Manual::buttonOpensTheManual()
{
    QFETCH(bool, loggedIn);
    m_view->tabSheet()->SelectPage(CTavoView::Settings);
    if (loggedIn) {
        BookAccounts::setAdministrator(m_env->dbPath(), u"Admin"_s, u"pw"_s);
        settings()->findChild<QLineEdit *>(u"1532"_s)->setText(u"Admin"_s);
        settings()->findChild<QLineEdit *>(u"1533"_s)->setText(u"pw"_s);
        settings()->findChild<QPushButton *>(u"1798"_s)->click();
        QVERIFY(m_view->adminMode());
        m_view->tabSheet()->SelectPage(CTavoView::Settings);
    }
    auto *button = settings()->findChild<QPushButton *>(u"1813"_s);
    QVERIFY(button && button->isVisible());
    QCOMPARE(button->text(), u"使用说明"_s);
    const QString *shown = expectManual();
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(m_opened, 1);
    QVERIFY2(shown->startsWith(u"使用说明\nqrc:/manual/index.html\n"_s), qPrintable(*shown));
    for (const QString &part : {u"柜台一天的工作"_s, u"日结"_s, u"老板的页面"_s, u"设置小票打印机"_s,
                                u"服务器"_s, u"备份"_s, u"恢复"_s, u"搬到新电脑"_s, u"添加营业员账号"_s})
        QVERIFY2(shown->contains(part), qPrintable(part));
    QCOMPARE(m_env->takeMessages(), QStringList());
}

// F1 on any page, and in a dialog that is open, shows the manual.
void tst_Manual::f1Anywhere()
{
    QWidget *ordering = m_view->page(CTavoView::Ordering);
    m_view->tabSheet()->SelectPage(CTavoView::Ordering);
    QWidget *focus = ordering->findChild<QLineEdit *>();
    QVERIFY(focus);
    expectManual();
    QTest::keyClick(focus, Qt::Key_F1);
    QCOMPARE(m_opened, 1);

    // Over an administration dialog's field as over a page.
    BookAccounts::setAdministrator(m_env->dbPath(), u"Admin"_s, u"pw"_s);
    m_view->tabSheet()->SelectPage(CTavoView::Settings);
    settings()->findChild<QLineEdit *>(u"1532"_s)->setText(u"Admin"_s);
    settings()->findChild<QLineEdit *>(u"1533"_s)->setText(u"pw"_s);
    settings()->findChild<QPushButton *>(u"1798"_s)->click();
    bool stillOpen = false;
    m_env->onModal([&](QDialog *d) {
        d->show();
        QTest::qWaitForWindowExposed(d);
        expectManual();
        QTest::keyClick(d->findChild<QLineEdit *>(u"1547"_s), Qt::Key_F1);
        // The dialog under it goes on as it was.
        stillOpen = d->isVisible();
        return int(QDialog::Rejected);
    });
    settings()->findChild<QPushButton *>(u"1801"_s)->click();
    QCOMPARE(m_opened, 2);
    QVERIFY(stillOpen);
    QCOMPARE(m_env->takeMessages(), QStringList());
}

// Every picture the manual names is built into the program, and its table of contents leads to
// its sections.
void tst_Manual::picturesAndLinksWork()
{
    CManualdlg dialog;
    QTextBrowser *browser = dialog.findChild<QTextBrowser *>(u"2101"_s);
    QFile page(u":/manual/index.html"_s);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    QStringList pictures;
    for (const QRegularExpressionMatch &m : QRegularExpression(u"<img src=\"([^\"]+)\""_s).globalMatch(html))
        pictures << m.captured(1);
    QVERIFY(pictures.size() >= 5);
    for (const QString &picture : pictures) {
        const QVariant image = browser->loadResource(QTextDocument::ImageResource, QUrl(picture));
        QVERIFY2(image.isValid() && !image.toByteArray().isEmpty(), qPrintable(picture));
    }
    QStringList anchors;
    for (const QRegularExpressionMatch &m : QRegularExpression(u"<a href=\"#([^\"]+)\""_s).globalMatch(html))
        anchors << m.captured(1);
    QCOMPARE(anchors.size(), 10);
    for (const QString &anchor : anchors)
        QVERIFY2(html.contains(u"id=\"%1\""_s.arg(anchor)), qPrintable(anchor));
}

TAVO_TEST_MAIN(tst_Manual)

#include "tst_manual.moc"
