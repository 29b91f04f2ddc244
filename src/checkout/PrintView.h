#pragma once

class CPrintFrame;
class QPrinter;
class QPrintPreviewDialog;

// The receipt's job: draws the frame's one page on the printer or on the preview.
class CPrintView
{
public:
    explicit CPrintView(CPrintFrame *frame);

    // Prints to the default printer without asking; with no default printer the print
    // dialog is offered. False when nothing was printed.
    bool Print();
    // Shows the page in a modal preview, from which it can be printed as Print() does.
    void Preview();

    bool m_bPrint = true; // a real print job, not a preview

private:
    bool OnPreparePrinting(QPrinter &printer);
    void OnPrint(QPrinter &printer);
    void takeOverPrintAction(QPrintPreviewDialog &preview);

    CPrintFrame *m_pFrame;
};
