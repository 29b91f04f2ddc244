/*
 * Hands CProfileTextsDlg four rows, each a control id, a label, a books column and a fallback
 * caption; the base class does the loading, editing and saving.
 */
#include "Fenleidlg.h"

#include "Catalogue.h"
#include "ShopBook.h"

using namespace Qt::StringLiterals;

namespace {

QList<CProfileTextsDlg::Field> fields()
{
    return {
        {1754, u"分类名称一：", CShopBook::MenuGroupColumn(1), Catalogue::menuGroupDefault(1)},
        {1755, u"分类名称二：", CShopBook::MenuGroupColumn(2), Catalogue::menuGroupDefault(2)},
        {1756, u"分类名称三：", CShopBook::MenuGroupColumn(3), Catalogue::menuGroupDefault(3)},
        {1757, u"分类名称四：", CShopBook::MenuGroupColumn(4), Catalogue::menuGroupDefault(4)},
    };
}

} // namespace

// Each caption may take up to kMaxBytes, 12 bytes, counted in bytes and not characters.
CFenleidlg::CFenleidlg(QWidget *parent)
    : CProfileTextsDlg(150, u"Dialog"_s, u"菜单分类设置"_s, fields(), kMaxBytes, Arrange::SideBySide, parent)
{
}
