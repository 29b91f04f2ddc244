#include "modidpm.h"

#include "Profile.h"

using namespace Qt::StringLiterals;

namespace {
const QList<CProfileTextsDlg::Field> kFields = {
    {1547, u"请输入店铺名称：", u"dpname"},
};
} // namespace

// The receipt reads the same key with a default of its own.
Cmodidpm::Cmodidpm(QWidget *parent)
    : CProfileTextsDlg(147, u"更改店铺名称"_s, QString(), kFields,
                       {Profile::GetProfileString(u"xxx"_s, u"dpname"_s, u"柳塘巷餐饮管理系统"_s)}, 0, parent)
{
}
