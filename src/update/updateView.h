#pragma once

#include <QWidget>

class QPushButton;

namespace UpdateTool {

class CUpdateDoc;

// Form 101: "开始升级" (1000) runs the upgrade, "退出" (1002) closes the main window.
class CUpdateView : public QWidget
{
    Q_OBJECT

public:
    explicit CUpdateView(CUpdateDoc *doc, QWidget *parent = nullptr);

    // Opens the document's recordset; a file that cannot be opened is reported here.
    void OnInitialUpdate();

private:
    QPushButton *m_btnStart = nullptr;
    QPushButton *m_btnExit = nullptr;
    void OnStart();

    CUpdateDoc *m_pDoc;
};

} // namespace UpdateTool
