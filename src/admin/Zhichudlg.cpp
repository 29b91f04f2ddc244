/*
 * Supplies the shared text dialog with its four expense group fields; the reading, editing and
 * writing are all done by the base class.
 */
#include "Zhichudlg.h"

#include "Catalogue.h"
#include "ShopBook.h"

using namespace Qt::StringLiterals;

namespace {

QList<CProfileTextsDlg::Field> fields()
{
    // Each group's number, 1 to 4, must match in the column and the fallback.
    return {
        {1758, u"支出分类一：", CShopBook::ExpenseGroupColumn(1), Catalogue::expenseGroupDefault(1)},
        {1759, u"支出分类二：", CShopBook::ExpenseGroupColumn(2), Catalogue::expenseGroupDefault(2)},
        {1760, u"支出分类三：", CShopBook::ExpenseGroupColumn(3), Catalogue::expenseGroupDefault(3)},
        {1761, u"支出分类四：", CShopBook::ExpenseGroupColumn(4), Catalogue::expenseGroupDefault(4)},
    };
}

} // namespace

CZhichudlg::CZhichudlg(QWidget *parent)
    : CProfileTextsDlg(195, u"Dialog"_s, u"支出分类设置"_s, fields(), kMaxBytes, Arrange::SideBySide, parent)
{
}
