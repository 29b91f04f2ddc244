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

    auto makeDate = [this](const QString &id, const QDateTime &value) {
        auto *edit = new QDateEdit(value.date(), this);
        edit->setObjectName(id);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(u"yyyy-MM-dd"_s);
        return edit;
    };
    m_dateEditFrom = makeDate(u"1550"_s, m_dateFrom);
    m_dateEditTo = makeDate(u"1551"_s, m_dateTo);

    m_btnOK = new QPushButton(u"查询"_s, this);
    m_btnOK->setObjectName(u"1"_s);
    m_btnOK->setDefault(true);
    m_btnOK->setAutoDefault(true);
    m_btnCancel = new QPushButton(u"取消"_s, this);
    m_btnCancel->setObjectName(u"2"_s);
    m_btnCancel->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(u"从日期："_s, this), 0, 0);
    grid->addWidget(m_dateEditFrom, 0, 1);
    grid->addWidget(new QLabel(u"到日期："_s, this), 1, 0);
    grid->addWidget(m_dateEditTo, 1, 1);
    grid->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    connect(m_btnOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Cfindzc::OnOK()
{
    // The pickers choose a day; the listing ignores the time of day.
    m_dateFrom.setDate(m_dateEditFrom->date());
    m_dateTo.setDate(m_dateEditTo->date());
    accept();
}
