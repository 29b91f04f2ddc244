#pragma once

#include <QDialog>

class QApplication;
class QTextBrowser;

// "使用说明": the shop's manual (HTML built into the program, pictures and all) in a viewer
// of its own, so that it opens offline and on a till without a browser. F1 opens it from any
// window of the program, over whatever dialog is open.
class CManualdlg : public QDialog
{
    Q_OBJECT

public:
    explicit CManualdlg(QWidget *parent = nullptr);

    // The manual's first page, as the viewer shows it.
    static QUrl Home();

    // Opens the manual modally over the active window (or parent).
    static void Show(QWidget *parent);
    // F1 anywhere in app opens the manual.
    static void InstallF1(QApplication &app);

private:
    QTextBrowser *m_browser; // 2101
};
