#include "FINDdlg.h"

#include "Operator.h"
#include "ScreenSize.h"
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
    // All clerks unless one is asked for: a range query of one's own orders only is a
    // choice, not something to notice and clear.
    , m_strClerk()
    , m_dateFrom(QDateTime::currentDateTime())
    , m_dateTo(m_dateFrom)
{
    setObjectName(u"139"_s);
    setWindowTitle(u"查询窗口"_s);
    Ui::applyDialogColours(this);

    m_editClerk = new QLineEdit(m_strClerk, this);
    m_editClerk->setObjectName(u"1546"_s);

    const Ui::DateRangeBody body = Ui::dateRangeBody(this, u"1025"_s, u"1026"_s, m_dateFrom.date(), 1);
    m_dateEditFrom = body.from;
    m_dateEditTo = body.to;
    m_btnOK = body.ok;
    m_btnCancel = body.cancel;
    body.grid->addWidget(new QLabel(u"营业员："_s, this), 0, 0);
    body.grid->addWidget(m_editClerk, 0, 1);
    body.grid->addWidget(new QLabel(u"留空表示全部"_s, this), 0, 2);
    auto *mine = new QPushButton(u"只查本人"_s, this);
    mine->setObjectName(u"onlyMe"_s);
    mine->setAutoDefault(false);
    mine->setToolTip(u"营业员填入当前登录的%1"_s.arg(Operator::current()));
    body.grid->addWidget(mine, 0, 3);
    connect(mine, &QPushButton::clicked, this, [this] { m_editClerk->setText(Operator::current()); });

    connect(m_btnOK, &QPushButton::clicked, this, [this] { OnOK(); });
    ScreenSize::FitDialog(this);
}

void CFINDdlg::OnOK()
{
    // An empty text is kept as it is; the query then adds no clerk condition.
    m_strClerk = m_editClerk->text();
    // The pickers choose a day; the time of day the members started with stays.
    m_dateFrom.setDate(m_dateEditFrom->date());
    m_dateTo.setDate(m_dateEditTo->date());
    accept();
}
