#pragma once

#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

// Keys as a person presses them, one at a time, to whatever has the focus in the active
// window; counted, so that a test can say how many a job took.
struct KeyPresses
{
    int count = 0;

    void operator()(Qt::Key key, const QString &why)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        QVERIFY2(target, qPrintable(why));
        ++count;
        QTest::keyClick(target, key);
    }
    // Each character of text as its own key (ASCII digits and letters).
    void type(const QString &text, const QString &why)
    {
        for (const QChar c : text)
            (*this)(Qt::Key(c.unicode()), why);
    }
};

// The counter's most frequent job on the ordering page, from the keyboard: F2, the table, one
// each of the first dishes (Tab from box to box), F3, F6 to the open orders, Enter to load the
// order just taken, F4 to settle it. The checkout that opens is the caller's to answer.
inline void takeAndSettle(KeyPresses &key, const QString &table, int dishes)
{
    key(Qt::Key_F2, QStringLiteral("开始点菜"));
    key.type(table, QStringLiteral("桌号"));
    for (int slot = 1; slot <= dishes; ++slot) {
        key(Qt::Key_Tab, QStringLiteral("to the next quantity"));
        key.type(QStringLiteral("1"), QStringLiteral("one portion"));
    }
    key(Qt::Key_F3, QStringLiteral("完成点菜"));
    key(Qt::Key_F6, QStringLiteral("点菜记录表"));
    key(Qt::Key_Return, QStringLiteral("载入"));
    key(Qt::Key_F4, QStringLiteral("结账打印"));
}
