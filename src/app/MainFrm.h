#pragma once

#include "tavoView.h"

#include <QMainWindow>

class CTavoDoc;

// The main window: the form view as its client area and a status bar; no menu, no toolbar.
class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    CMainFrame(CTavoDoc *doc, const CTavoView::PageFactory &pages, QWidget *parent = nullptr);

    CTavoView *view() const { return m_pView; }

private:
    CTavoView *m_pView;
};
