#pragma once

#include <QString>
#include <QTest>

// Fails the running test where a helper meets what it cannot go on from, and lets the test
// program go on: it must not end at once, or a server the test started would be left running.
inline void failTest(const QString &what, const char *file = __builtin_FILE(), int line = __builtin_LINE())
{
    QTest::qFail(qPrintable(what), file, line);
}
