#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QLineEdit;

// "备注" of a dish or "整单备注" of the order: the administrator's quick notes to tick and a
// short text to type, together no longer than the shop's other short texts.
class CNoteDialog : public QDialog
{
    Q_OBJECT

public:
    CNoteDialog(const QString &title, const QString &about, const QStringList &quickNotes, const QString &note,
                QWidget *parent = nullptr);

    // Ticked quick notes and the typed text, joined by "，".
    QString Note() const { return m_note; }

    // Runs it modally; the note chosen, or none when cancelled.
    static bool Ask(const QString &title, const QString &about, const QStringList &quickNotes, QString &note,
                    QWidget *parent);

    void accept() override;

private:
    QList<QCheckBox *> m_quick;
    QLineEdit *m_edit = nullptr;
    QString m_note;
};
