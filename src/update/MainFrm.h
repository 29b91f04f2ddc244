#pragma once

#include <QMainWindow>

namespace UpdateTool {

class CUpdateDoc;
class CUpdateView;

// The frame of update: a menu and a toolbar whose only item is "关于", a status bar, and the
// form in the middle. Its title is "升级程序 - 柳塘巷餐饮管理系统".
class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    explicit CMainFrame(CUpdateDoc *doc, QWidget *parent = nullptr);

    CUpdateView *view() const { return m_pView; }

    // Opens the form's recordset and shrinks the frame to fit the form.
    void OnInitialUpdate();

    void OnAppAbout();

private:
    CUpdateView *m_pView = nullptr;
};

} // namespace UpdateTool
