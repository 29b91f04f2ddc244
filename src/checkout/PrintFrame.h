#pragma once

#include "Receipt.h"

#include <QString>

#include <memory>

class CPrintView;
class QWidget;

// One print job or one preview of a receipt. The title names the job ("pay Print",
// "pay Print Preview"): the printer's document name and the preview's window title. Both
// run to their end inside the call; the parent (the checkout dialog) outlives them.
class CPrintFrame
{
public:
    explicit CPrintFrame(const QString &title);
    ~CPrintFrame();
    CPrintFrame(const CPrintFrame &) = delete;
    CPrintFrame &operator=(const CPrintFrame &) = delete;

    QString m_strTitle;
    std::unique_ptr<CPrintView> m_pView;
    // What the receipt shows, and the window the preview and the print dialog belong to.
    Receipt::Content m_content;
    QWidget *m_pParent = nullptr;
};
