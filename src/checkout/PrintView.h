#pragma once

#include <QString>

class CPrintFrame;

// The receipt's job: the frame's receipt on the receipt printer (the setting of "小票打印机",
// else the default printer), or in a preview of the same page.
class CPrintView
{
public:
    explicit CPrintView(CPrintFrame *frame);

    // Prints without asking; with no printer set and no default printer the print dialog is
    // offered. A job that cannot be queued is said at once. False when nothing was printed.
    bool Print();
    // Shows the page in a modal preview, from which it can be printed as Print() does.
    void Preview();

    // What is said when a receipt did not print: the printer, the reason, and that the
    // checkout stands.
    static QString FailureText(const QString &reason);

    bool m_bPrint = true; // a real print job, not a preview

private:
    CPrintFrame *m_pFrame;
};
