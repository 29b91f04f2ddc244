#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QLineEdit;

// A dialog of the shop's details (kept in the books, CShopBook), pre-filled with the stored
// values when it is built; the texts are read back on "确定", and the settings page writes
// them. No value is checked for content.
class CProfileTextsDlg : public QDialog
{
    Q_OBJECT

public:
    struct Field
    {
        int id; // the edit's resource number
        const char16_t *label;
        QString column;   // in CShopBook
        QString fallback; // shown while the books have none
    };

    // Writes every detail of the dialog, changed or not, in one transaction. False when the
    // books did not take it. Throws CDBException.
    bool WriteBooks() const;

    void accept() override;

protected:
    enum class Arrange { SideBySide, Stacked };
    // maxBytes 0: no limit. Stacked fields stand each under its label. Reads the books:
    // throws CDBException.
    CProfileTextsDlg(int idd, const QString &caption, const QString &heading, const QList<Field> &fields,
                     int maxBytes, Arrange arrange, QWidget *parent);

private:
    // The texts, in the order of the fields.
    QStringList m_strTexts;
    QList<Field> m_fields;
    QList<QLineEdit *> m_edits;
    int m_nMaxBytes;
};
