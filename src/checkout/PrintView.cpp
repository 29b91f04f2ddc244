/*
 * Sends the frame's receipt to the printing layer, as a real job or as a preview, and turns a
 * failed outcome into a message box. Both paths read the content, title and parent window through
 * the frame pointer at the time of the call, so the frame must be filled in first and must outlive
 * the view.
 */
#include "PrintView.h"

#include "PrintFrame.h"
#include "Printing.h"
#include "Receipt.h"
#include "Ui.h"

using namespace Qt::StringLiterals;

CPrintView::CPrintView(CPrintFrame *frame)
    : m_pFrame(frame)
{
}

QString CPrintView::FailureText(const QString &reason)
{
    return u"小票没有打印出来。\n%1\n这笔结账已记入账本，可以在“营业情况”中用“补打小票”再打印。"_s.arg(reason);
}

bool CPrintView::Print()
{
    m_bPrint = true;
    const Printing::Outcome outcome = Printing::print(Receipt::Document(m_pFrame->m_content),
                                                      Printing::ReceiptPrinter::load(), m_pFrame->m_strTitle,
                                                      m_pFrame->m_pParent);
    // An outcome that is neither printed nor carries an error shows no box; the caller learns of
    // it only from the false result.
    if (!outcome.printed && !outcome.error.isEmpty())
        Ui::messageBox(FailureText(outcome.error), QMessageBox::Ok, m_pFrame->m_pParent);
    return outcome.printed;
}

void CPrintView::Preview()
{
    m_bPrint = false;
    // The callback captures this view, so the view has to stay alive for as long as the preview
    // can report a print.
    Printing::preview(Receipt::Document(m_pFrame->m_content), Printing::ReceiptPrinter::load(),
                      m_pFrame->m_strTitle, m_pFrame->m_pParent, [this](const Printing::Outcome &outcome) {
                          if (!outcome.printed && !outcome.error.isEmpty())
                              Ui::messageBox(FailureText(outcome.error), QMessageBox::Ok, m_pFrame->m_pParent);
                      });
}
