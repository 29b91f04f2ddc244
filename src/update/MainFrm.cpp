/*
 * Builds the upgrade tool's main window around a form and shows the version in a modal box. The
 * constructor only creates the widgets; OnInitialUpdate must follow, because it lets the form open
 * its data and then fits the frame to it. The document is passed through to the form and stays
 * owned by the caller.
 */
#include "MainFrm.h"

#include "Ui.h"
#include "updateView.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace UpdateTool {

CMainFrame::CMainFrame(CUpdateDoc *doc, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("128"));
    setWindowTitle(QStringLiteral("升级程序 - 柳塘巷餐饮管理系统"));

    auto *about = new QAction(QStringLiteral("关于"), this);
    about->setObjectName(QStringLiteral("about"));
    about->setStatusTip(QStringLiteral("显示程序的版本"));
    connect(about, &QAction::triggered, this, [this] { OnAppAbout(); });
    menuBar()->addAction(about);
    QToolBar *tools = addToolBar(QStringLiteral("工具栏"));
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The menu bar would show an icon in place of the text: the toolbar has its own action.
    QAction *aboutTool = tools->addAction(style()->standardIcon(QStyle::SP_MessageBoxInformation), about->text());
    aboutTool->setStatusTip(about->statusTip());
    // The tool action triggers the menu action instead of calling OnAppAbout itself, so both share
    // one handler.
    connect(aboutTool, &QAction::triggered, about, &QAction::trigger);
    statusBar()->showMessage(QStringLiteral("就绪"));

    m_pView = new CUpdateView(doc, this);
    setCentralWidget(m_pView);
}

void CMainFrame::OnInitialUpdate()
{
    m_pView->OnInitialUpdate();
    // No larger than the form needs.
    adjustSize();
    // expandedTo takes the larger value in each direction: hints of 300x100 and 280x120 give
    // 300x120.
    resize(minimumSizeHint().expandedTo(sizeHint()));
}

void CMainFrame::OnAppAbout()
{
    // The box can live on the stack because execModal is done with it before the function returns;
    // its child widgets are destroyed with it.
    QDialog box(this);
    box.setObjectName(QStringLiteral("aboutbox"));
    box.setWindowTitle(QStringLiteral("关于 update"));
    auto *layout = new QVBoxLayout(&box);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    auto *line = new QLabel(QStringLiteral("update %1 版").arg(QStringLiteral(TAVO_VERSION)), &box);
    line->setObjectName(QStringLiteral("version"));
    layout->addWidget(line);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    layout->addWidget(buttons);
    Ui::execModal(&box);
}

} // namespace UpdateTool
