#include "modidpm.h"

#include "ShopBook.h"

using namespace Qt::StringLiterals;

// The receipt reads the same detail with a default of its own.
Cmodidpm::Cmodidpm(QWidget *parent)
    : CProfileTextsDlg(147, u"更改店铺名称"_s, QString(),
                       {{1547, u"请输入店铺名称：", CShopBook::NameColumn(), u"柳塘巷餐饮管理系统"_s}}, 0,
                       Arrange::Stacked, parent)
{
}
