/*
 * Asks for one text of unlimited length under "dpdh", starting empty when none is stored.
 */
#include "modidh.h"

#include "Profile.h"

using namespace Qt::StringLiterals;

namespace {
const QList<CProfileTextsDlg::Field> kFields = {
    {1552, u"请输入店铺电话：", u"dpdh"},
};
} // namespace

Cmodidh::Cmodidh(QWidget *parent)
    : CProfileTextsDlg(194, u"更改店铺名称"_s, QString(), kFields, {Profile::GetProfileString(u"xxx"_s, u"dpdh"_s, QString())}, 0, parent)
{
}
