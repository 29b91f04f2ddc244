#include "findzc.h"

#include "Ui.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Cfindzc::Cfindzc(QWidget *parent)
    : QDialog(parent)
    , m_dateFrom(QDateTime::currentDateTime())
    , m_dateTo(m_dateFrom)
{
    setObjectName(u"193"_s);
    setWindowTitle(u"查询窗口"_s);
    Ui::applyDialogColours(this);

    m_dateEditFrom = Ui::dateEdit(u"1550"_s, m_dateFrom.date(), this);
    m_dateEditTo = Ui::dateEdit(u"1551"_s, m_dateTo.date(), this);
    QHBoxLayout *buttons = Ui::okCancelRow(this, m_btnOK, u"查询"_s, m_btnCancel, u"取消"_s);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(u"从日期："_s, this), 0, 0);
    grid->addWidget(m_dateEditFrom, 0, 1);
    grid->addWidget(new QLabel(u"到日期："_s, this), 1, 0);
    grid->addWidget(m_dateEditTo, 1, 1);
    grid->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    connect(m_btnOK, &QPushButton::clicked, this, [this] { OnOK(); });
}

void Cfindzc::OnOK()
{
    // The pickers choose a day; the listing ignores the time of day.
    m_dateFrom.setDate(m_dateEditFrom->date());
    m_dateTo.setDate(m_dateEditTo->date());
    accept();
}
