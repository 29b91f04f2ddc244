/*
 * Gives the profile text dialog four fields, pre-filled with the current expense group captions.
 */
#include "Zhichudlg.h"

#include "Catalogue.h"

using namespace Qt::StringLiterals;

namespace {
const QList<CProfileTextsDlg::Field> kFields = {
    {1758, u"支出分类一：", u"zhichu1"},
    {1759, u"支出分类二：", u"zhichu2"},
    {1760, u"支出分类三：", u"zhichu3"},
    {1761, u"支出分类四：", u"zhichu4"},
};

QStringList captions()
{
    QStringList out;
    // Groups count from 1; the order must match kFields, which is paired by index.
    for (int group = 1; group <= 4; ++group)
        out << Catalogue::expenseGroupCaption(group);
    return out;
}
} // namespace

CZhichudlg::CZhichudlg(QWidget *parent)
    : CProfileTextsDlg(195, u"Dialog"_s, u"支出分类设置"_s, kFields, captions(), kMaxBytes, parent)
{
}
