/*
 * Lets the user pick the first and last day of a listing; both dates start as the current moment,
 * and accepting copies the chosen days into them.
 */
#include "findzc.h"

#include "ScreenSize.h"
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

    const Ui::DateRangeBody body = Ui::dateRangeBody(this, u"1550"_s, u"1551"_s, m_dateFrom.date(), 0);
    m_dateEditFrom = body.from;
    m_dateEditTo = body.to;
    m_btnOK = body.ok;
    m_btnCancel = body.cancel;

    // OK goes through OnOK instead of straight to accept, because the caller reads the stored
    // dates, not the pickers.
    connect(m_btnOK, &QPushButton::clicked, this, [this] { OnOK(); });
    ScreenSize::FitDialog(this);
}

void Cfindzc::OnOK()
{
    // The pickers choose a day; the listing ignores the time of day.
    m_dateFrom.setDate(m_dateEditFrom->date());
    m_dateTo.setDate(m_dateEditTo->date());
    accept();
}
