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
