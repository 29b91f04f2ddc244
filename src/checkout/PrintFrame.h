#pragma once

#include <QString>

#include <memory>

class CDlgPrint;
class CPrintView;

// One print job or one preview of a checkout dialog's receipt. The title names the job
// ("pay Print", "pay Print Preview"): the printer's document name and the preview's
// window title. Both run to their end inside the call, so the dialog outlives them.
class CPrintFrame
{
public:
    explicit CPrintFrame(const QString &title);
    ~CPrintFrame();
    CPrintFrame(const CPrintFrame &) = delete;
    CPrintFrame &operator=(const CPrintFrame &) = delete;

    QString m_strTitle;
    std::unique_ptr<CPrintView> m_pView;
    CDlgPrint *m_pDlg = nullptr;
};
