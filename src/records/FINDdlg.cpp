#include "FINDdlg.h"

#include "Operator.h"
#include "Ui.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CFINDdlg::CFINDdlg(QWidget *parent)
    : QDialog(parent)
    , m_strClerk(Operator::current())
    , m_dateFrom(QDateTime::currentDateTime())
    , m_dateTo(m_dateFrom)
{
    setObjectName(u"139"_s);
    setWindowTitle(u"查询窗口"_s);
    Ui::applyDialogColours(this);

    m_editClerk = new QLineEdit(m_strClerk, this);
    m_editClerk->setObjectName(u"1546"_s);

    m_dateEditFrom = Ui::dateEdit(u"1025"_s, m_dateFrom.date(), this);
    m_dateEditTo = Ui::dateEdit(u"1026"_s, m_dateTo.date(), this);
    QHBoxLayout *buttons = Ui::okCancelRow(this, m_btnOK, u"查询"_s, m_btnCancel, u"取消"_s);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(u"营业员："_s, this), 0, 0);
    grid->addWidget(m_editClerk, 0, 1);
    grid->addWidget(new QLabel(u"留空表示全部"_s, this), 0, 2);
    grid->addWidget(new QLabel(u"从日期："_s, this), 1, 0);
    grid->addWidget(m_dateEditFrom, 1, 1);
    grid->addWidget(new QLabel(u"到日期："_s, this), 2, 0);
    grid->addWidget(m_dateEditTo, 2, 1);
    grid->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    connect(m_btnOK, &QPushButton::clicked, this, [this] { OnOK(); });
}

void CFINDdlg::OnOK()
{
    m_strClerk = m_editClerk->text();
    // The pickers choose a day; the time of day the members started with stays.
    m_dateFrom.setDate(m_dateEditFrom->date());
    m_dateTo.setDate(m_dateEditTo->date());
    accept();
}
