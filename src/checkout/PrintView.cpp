#include "PrintView.h"

#include "PrintFrame.h"
#include "Printing.h"
#include "Ui.h"

#include <QAction>
#include <QCoreApplication>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

CPrintView::CPrintView(CPrintFrame *frame)
    : m_pFrame(frame)
{
}

bool CPrintView::Print()
{
    m_bPrint = true;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_pFrame->m_strTitle);
    if (!OnPreparePrinting(printer))
        return false;
    OnPrint(printer);
    return true;
}

bool CPrintView::OnPreparePrinting(QPrinter &printer)
{
    // A direct job: the print dialog only when there is no default printer.
    return Printing::useDefaultPrinter(printer) || Printing::choosePrinter(printer, m_pFrame->m_pParent);
}

void CPrintView::OnPrint(QPrinter &printer)
{
    QPainter painter;
    if (painter.begin(&printer))
        Receipt::draw(painter, m_pFrame->m_content);
}

void CPrintView::Preview()
{
    m_bPrint = false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_pFrame->m_strTitle);
    // The default printer's page; without one the preview still shows a plain page.
    Printing::useDefaultPrinter(printer);

    QPrintPreviewDialog preview(&printer, m_pFrame->m_pParent);
    preview.setWindowTitle(m_pFrame->m_strTitle);
    preview.setWindowState(Qt::WindowMaximized);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [this](QPrinter *target) {
        QPainter painter(target);
        Receipt::draw(painter, m_pFrame->m_content);
    });
    takeOverPrintAction(preview);
    Ui::execModal(&preview);
}

void CPrintView::takeOverPrintAction(QPrintPreviewDialog &preview)
{
    // The preview's own print button would always ask for a printer; the receipt goes to
    // the default printer like "打印", and printing ends the preview.
    const QString text = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    const QList<QAction *> actions = preview.findChildren<QAction *>();
    for (QAction *action : actions) {
        if (action->text() != text)
            continue;
        QObject::disconnect(action, nullptr, &preview, nullptr);
        QObject::connect(action, &QAction::triggered, &preview, [this, &preview] {
            if (Print())
                preview.accept();
        });
        return;
    }
}
