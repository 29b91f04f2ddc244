/*
 * Sets up the shared profile text dialog with four fields, the present captions of the menu groups
 * and a limit of kMaxBytes.
 */
#include "Fenleidlg.h"

#include "Catalogue.h"

using namespace Qt::StringLiterals;

namespace {
const QList<CProfileTextsDlg::Field> kFields = {
    {1754, u"分类名称一：", u"fenlei1"},
    {1755, u"分类名称二：", u"fenlei2"},
    {1756, u"分类名称三：", u"fenlei3"},
    {1757, u"分类名称四：", u"fenlei4"},
};

// Same order as kFields: group 1 first, to go with fenlei1.
QStringList captions()
{
    QStringList out;
    for (int group = 1; group <= 4; ++group)
        out << Catalogue::menuGroupCaption(group);
    return out;
}
} // namespace

CFenleidlg::CFenleidlg(QWidget *parent)
    : CProfileTextsDlg(150, u"Dialog"_s, u"菜单分类设置"_s, kFields, captions(), kMaxBytes, parent)
{
}
