#pragma once

#include "Ui.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <functional>

class QDialog;

// main() of a test: an isolated profile, then the application, then the test object.
#define TAVO_TEST_MAIN(TestClass)                                                   \
    int main(int argc, char **argv)                                                 \
    {                                                                               \
        TestEnv::isolateProfile();                                                  \
        QApplication app(argc, argv);                                               \
        QCoreApplication::setApplicationName(QStringLiteral("tavo"));               \
        TestClass t;                                                                \
        return QTest::qExec(&t, argc, argv);                                        \
    }

// A throw-away world for one test: a temp dir with a copy of the delivered database,
// the data source "rovaze" pointing at it, an empty profile, and message boxes and modal
// dialogs answered through the seams.
class TestEnv
{
public:
    // Call before QApplication exists (from main or initTestCase's static init):
    // points HOME and the config dir at a fresh temp dir.
    static void isolateProfile();

    explicit TestEnv(const QString &fixture = QStringLiteral("devov-delivered.uvu"));
    ~TestEnv();

    QString dir() const { return m_dir.path(); }
    QString dbPath() const { return m_dbPath; }

    // Every message box text shown since the last take, in order.
    QStringList takeMessages();
    QStringList messages() const { return m_messages; }
    // Answers for coming message boxes (default: the box's default button, else the first
    // button offered).
    void answerNext(QMessageBox::StandardButton button) { m_answers.push_back(button); }

    // Handler for the next modal dialog(s); each handler is used once, in order.
    void onModal(std::function<int(QDialog *)> handler) { m_modals.push_back(std::move(handler)); }
    int pendingModals() const { return int(m_modals.size()); }
    // Forgets the handlers no dialog came for.
    void dropModals() { m_modals.clear(); }

    // Answers for coming file-save dialogs, each used once, in order: the handler sees
    // the dialog's request and returns the chosen path (empty: cancelled).
    using SaveFileAnswer = std::function<QString(const Ui::SaveFileRequest &request, QString *selectedFilter)>;
    void onSaveFile(SaveFileAnswer handler) { m_saveFiles.push_back(std::move(handler)); }
    int pendingSaveFiles() const { return int(m_saveFiles.size()); }

    // Runs sql on the database file directly (for arranging and checking rows); a statement
    // that fails fails the running test (false or an empty value) and the program goes on.
    QVariant scalar(const QString &sql) const;
    bool exec(const QString &sql) const;

    // Empties the profile.
    void clearProfile() const;

    // MD5 as 32 lower-case hex digits, worked out apart from the program's digest.
    static QString md5(const QString &text);

    // Path of a file under tests/fixtures or the build dir.
    static QString dataFile(const QString &name);
    static QString buildFile(const QString &name);

private:
    QTemporaryDir m_dir;
    QString m_dbPath;
    QStringList m_messages;
    std::deque<QMessageBox::StandardButton> m_answers;
    std::deque<std::function<int(QDialog *)>> m_modals;
    std::deque<SaveFileAnswer> m_saveFiles;
};
