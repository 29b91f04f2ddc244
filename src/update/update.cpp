#include "update.h"

#include "BooksLocation.h"
#include "DataSource.h"
#include "MainFrm.h"
#include "Ui.h"
#include "updateDoc.h"
#include "updateSet.h"

#include <QCoreApplication>

namespace UpdateTool {

CUpdateApp::CUpdateApp(QString programDir)
    : m_strProgramDir(programDir.isEmpty() ? QCoreApplication::applicationDirPath() : std::move(programDir))
{
}

// The frame goes before the document its view points to.
CUpdateApp::~CUpdateApp()
{
    m_pMainWnd.reset();
    m_pDoc.reset();
}

bool CUpdateApp::InitInstance()
{
    // Message boxes carry the program's name.
    QCoreApplication::setApplicationName(QStringLiteral("update"));
    // Its windows are the menu entry's; the window class stays the program's name.
    Ui::useProgramIcon(QStringLiteral("tavo-update"));

    // The same books as tavo's (TAVO_BOOKS, the configuration file, or beside the program),
    // through the same data source.
    const BooksLocation location = BooksLocation::resolve(m_strProgramDir, BooksLocation::defaultConfFile(m_strProgramDir));
    const QString books = location.uri();
    DataSource::registerUserDsn(dataSourceName(), books, m_strProgramDir);

    m_pDoc = std::make_unique<CUpdateDoc>(books, location.isValid() ? QString() : location.error);
    m_pMainWnd = std::make_unique<CMainFrame>(m_pDoc.get());
    m_pMainWnd->OnInitialUpdate();
    m_pMainWnd->showNormal();
    m_pMainWnd->update();
    return true;
}

} // namespace UpdateTool
