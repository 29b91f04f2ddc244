#pragma once

#include <QString>

#include <memory>

namespace UpdateTool {

class CMainFrame;
class CUpdateDoc;

// The application object of update: registers the data source of the books beside the
// program and shows the frame with the form.
class CUpdateApp
{
public:
    // programDir is where the program and the books lie (the program's own folder by default).
    explicit CUpdateApp(QString programDir = QString());
    ~CUpdateApp();

    bool InitInstance();

    CMainFrame *mainFrame() const { return m_pMainWnd.get(); }
    CUpdateDoc *document() const { return m_pDoc.get(); }

private:
    QString m_strProgramDir;
    std::unique_ptr<CUpdateDoc> m_pDoc;
    std::unique_ptr<CMainFrame> m_pMainWnd;
};

} // namespace UpdateTool
