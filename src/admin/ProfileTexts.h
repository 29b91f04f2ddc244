#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QLineEdit;

// A dialog of profile texts in section "xxx", pre-filled with the stored values when it is
// built; the texts are read back on "确定", and the settings page writes them. No value is
// checked for content.
class CProfileTextsDlg : public QDialog
{
    Q_OBJECT

public:
    struct Field
    {
        int id;                // the edit's resource number
        const char16_t *label;
        const char16_t *key;
    };

    // The texts, in the order of the fields.
    QStringList m_strTexts;

    // Writes every key of the dialog, changed or not, in the order of the fields. False
    // when a write did not reach the profile file.
    bool WriteProfile() const;

    void accept() override;

protected:
    // values: the stored texts, in the order of the fields. maxBytes 0: no limit.
    // Several fields stand side by side, a single one under its label.
    CProfileTextsDlg(int idd, const QString &caption, const QString &heading, const QList<Field> &fields,
                     const QStringList &values, int maxBytes, QWidget *parent);

private:
    QList<Field> m_fields;
    QList<QLineEdit *> m_edits;
    int m_nMaxBytes;
};
