#pragma once

#include "XMset.h"

#include <QDialog>
#include <QString>

class CScrollPane;
class QLineEdit;

// "支出项目设置" (dialog 130): the names of the 38 expense items, in the expense name row,
// the first row of 项目表.
class Czhichu : public QDialog
{
    Q_OBJECT

public:
    explicit Czhichu(QWidget *parent = nullptr);

    // Reads the expense names into the edits. False, after saying why, when the books do
    // not hold the current rows: the dialog must not open. Throws CDBException.
    bool OnInitDialog();

private:
    QString m_strName[39]; // item 1..38
    QString m_strCategory[4];
    CXMset m_rsNames;
    void OnOK();
    void UpdateData(bool save);

    QLineEdit *m_editName[39] = {};
    CScrollPane *m_scroll = nullptr;
};
