#include "modidh.h"

#include "ShopBook.h"

using namespace Qt::StringLiterals;

// The receipt's last lines: the telephone, and the welcome and web lines under it.
Cmodidh::Cmodidh(QWidget *parent)
    : CProfileTextsDlg(194, u"更改店铺名称"_s, QString(),
                       {{1552, u"请输入店铺电话：", CShopBook::PhoneColumn(), QString()},
                        {1553, u"小票欢迎语：", CShopBook::WelcomeColumn(), CShopBook::DefaultWelcome()},
                        {1554, u"小票网址：", CShopBook::WebColumn(), CShopBook::DefaultWeb()}},
                       0, Arrange::Stacked, parent)
{
}
