/*
 * Shows two buttons and turns the document's results into message boxes. The document does the
 * work on the books: OnInitialUpdate asks it for a problem before opening its recordset, and
 * OnStart runs one upgrade and reports the outcome.
 */
#include "updateView.h"

#include "DBException.h"
#include "Ui.h"
#include "updateDoc.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace UpdateTool {

CUpdateView::CUpdateView(CUpdateDoc *doc, QWidget *parent)
    : QWidget(parent)
    , m_pDoc(doc)
{
    setObjectName(QStringLiteral("101"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(36, 28, 36, 28);
    layout->setSpacing(24);

    m_btnStart = new QPushButton(QStringLiteral("开始升级"), this);
    m_btnStart->setObjectName(QStringLiteral("1000"));
    m_btnExit = new QPushButton(QStringLiteral("退出"), this);
    m_btnExit->setObjectName(QStringLiteral("1002"));
    for (QPushButton *b : {m_btnStart, m_btnExit}) {
        b->setMinimumSize(110, 32);
        layout->addWidget(b);
    }
    connect(m_btnStart, &QPushButton::clicked, this, [this] { OnStart(); });
    // window() is the top-level window around this form, so the whole frame closes.
    connect(m_btnExit, &QPushButton::clicked, this, [this] { window()->close(); });
}

void CUpdateView::OnInitialUpdate()
{
    const QString problem = m_pDoc->FileProblem();
    if (!problem.isEmpty()) {
        Ui::messageBox(problem, QMessageBox::Ok, this, QMessageBox::Warning);
        // The recordset stays closed here, yet the start button still works, because Upgrade
        // checks the file again by itself.
        return;
    }
    Ui::guarded([this] { m_pDoc->m_updateSet.Open(); }, this);
}

void CUpdateView::OnStart()
{
    CUpdateDoc::Outcome outcome;
    try {
        outcome = m_pDoc->Upgrade();
    } catch (const CDBException &e) {
        // The transaction was rolled back with the error.
        Ui::messageBox(QStringLiteral("升级没有完成，数据库没有改动：\n") + e.m_strError, QMessageBox::Ok, this);
        return;
    }
    // Tested first: a refusal leaves both flags false and would otherwise be reported as no
    // upgrade needed.
    if (!outcome.refusal.isEmpty()) {
        Ui::messageBox(outcome.refusal, QMessageBox::Ok, this, QMessageBox::Warning);
        return;
    }
    if (!outcome.names && !outcome.prices) {
        Ui::messageBox(QStringLiteral("您的数据库不需要升级！"), QMessageBox::Ok, this);
        return;
    }
    // One run can set both flags, and then two boxes follow one another.
    if (outcome.names)
        Ui::messageBox(QStringLiteral("项目表升级完成！"), QMessageBox::Ok, this);
    if (outcome.prices) {
        Ui::messageBox(QStringLiteral("单价表升级完成！"), QMessageBox::Ok, this);
        m_btnStart->setEnabled(false);
    }
}

} // namespace UpdateTool
