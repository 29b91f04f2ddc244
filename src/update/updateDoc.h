#pragma once

#include "updateSet.h"

#include <QString>

namespace UpdateTool {

// The document: the books' file and the recordset the form is bound to. The upgrade itself
// reads both tables afresh at every run, so it works on a file changed since the start.
class CUpdateDoc
{
public:
    // booksPath: the file, or the server's URI; locationError: why the line naming the books
    // cannot be used (empty when it can).
    explicit CUpdateDoc(QString booksPath, QString locationError = QString());

    const QString &booksPath() const { return m_strBooksPath; }

    // Why the file cannot be upgraded at all (missing, unreadable, not the books), or empty.
    // Reads only: a missing file is never created.
    QString FileProblem() const;

    // What one run did: which rows were appended, or why nothing was.
    struct Outcome
    {
        bool names = false;  // 项目表 got its fourth row
        bool prices = false; // 单价表 got its third row
        QString refusal;     // when not empty: nothing was written, show this
    };

    // Counts the rows of 项目表 and 单价表 and appends the missing rows of the second
    // extra-dish group, both in one transaction. Throws CDBException on a driver error;
    // nothing is written then.
    Outcome Upgrade();

    CUpdateSet m_updateSet;

private:
    QString m_strBooksPath;
    QString m_strLocationError;
};

} // namespace UpdateTool
