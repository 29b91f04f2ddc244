#include "tavoDoc.h"

using namespace Qt::StringLiterals;

// A new empty document is named as the framework names one.
CTavoDoc::CTavoDoc(QObject *parent)
    : QObject(parent)
    , m_strTitle(u"无标题"_s)
{
}
