#pragma once

#include "MainFrm.h"

#include <QApplication>

// Whether a main window of tavo is among the top-level windows (a start that ended must leave none).
inline bool mainWindowExists()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<CMainFrame *>(w))
            return true;
    return false;
}
