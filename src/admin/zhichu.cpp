/*
 * Lets the names of the expense items be edited in a single database row. The constructor only
 * builds the edits; OnInitDialog() has to succeed before the dialog is shown, because it opens
 * m_rsNames and fills m_strName and the edits from it. Confirming runs the other way: the edits go
 * to m_strName, then into the row within a transaction, and the dialog is accepted last.
 */
#include "zhichu.h"

#include "AdminParts.h"
#include "Catalogue.h"
#include "Database.h"
#include "Ui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Name edits by expense item.
struct ItemId
{
    int item;
    int id;
};
// Kept in item order without gaps, since the constructor finds an item at index item - 1: item 21
// is entry 20 with id 1021. The ids jump, so they cannot be computed from the item.
constexpr ItemId kItemIds[Catalogue::kSlots] = {
    {1, 1276},
    {2, 1277},
    {3, 1278},
    {4, 1279},
    {5, 1280},
    {6, 1281},
    {7, 1282},
    {8, 1283},
    {9, 1284},
    {10, 1285},
    {11, 1286},
    {12, 1287},
    {13, 1288},
    {14, 1289},
    {15, 1290},
    {16, 1291},
    {17, 1292},
    {18, 1293},
    {19, 1294},
    {20, 1295},
    {21, 1021},
    {22, 1022},
    {23, 1296},
    {24, 1297},
    {25, 1298},
    {26, 1299},
    {27, 1300},
    {28, 1301},
    {29, 1302},
    {30, 1303},
    {31, 1304},
    {32, 1305},
    {33, 1306},
    {34, 1307},
    {35, 1423},
    {36, 1425},
    {37, 1426},
    {38, 1427},
};

constexpr int kCaptionIds[4] = {1784, 1785, 1786, 1787};
constexpr int kNameWidth = 150;

} // namespace

Czhichu::Czhichu(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"130"_s);
    setWindowTitle(u"支出项目设置"_s);
    // Groups count from 0 here and from 1 in the catalogue.
    for (int g = 0; g < 4; ++g)
        m_strCategory[g] = Catalogue::expenseGroupCaption(g + 1);

    auto *content = new QWidget;
    auto *top = new QVBoxLayout(content);
    top->setContentsMargins(6, 6, 6, 6);
    // The callback also records each edit in m_editName. UpdateData() uses those pointers without
    // a null check, so every item from 1 to kSlots must have received its edit before then.
    auto *columns = new CSlotColumns(
        [this](int item, QWidget *frame) -> QList<QWidget *> {
            m_editName[item] = AdminParts::nameEdit(kItemIds[item - 1].id, kNameWidth, frame);
            return {m_editName[item]};
        },
        content);
    for (int g = 0; g < 4; ++g)
        columns->setHead(g, AdminParts::captionEdit(kCaptionIds[g], m_strCategory[g], columns));
    auto *other = new QLabel(u"其它"_s);
    other->setAlignment(Qt::AlignCenter);
    columns->setHead(4, other);
    top->addWidget(columns);
    top->addStretch();

    m_scroll = AdminParts::scrolledForm(this, content, u"确定"_s, [this] { OnOK(); });
}

bool Czhichu::OnInitDialog()
{
    // The expense row is the first either way, but a file of another layout is not to be
    // written into until it is upgraded.
    if (!AdminParts::openNames(this, m_rsNames))
        return false;
    Catalogue::moveToExpenseNames(m_rsNames);
    for (int item = 1; item <= Catalogue::kSlots; ++item)
        m_strName[item] = m_rsNames.Name(item);
    UpdateData(false);
    return true;
}

void Czhichu::UpdateData(bool save)
{
    for (int item = 1; item <= Catalogue::kSlots; ++item) {
        if (save)
            m_strName[item] = m_editName[item]->text();
        else
            m_editName[item]->setText(m_strName[item]);
    }
}

void Czhichu::OnOK()
{
    UpdateData(true);
    CTransaction tx(m_rsNames.Connection());
    // Edit() and the assignments below act on the current row, so the expense row is made current
    // again first. An exception before the end skips accept(), and the dialog is not reported as
    // accepted.
    Catalogue::moveToExpenseNames(m_rsNames);
    m_rsNames.Edit();
    for (int item = 1; item <= Catalogue::kSlots; ++item)
        m_rsNames.Name(item) = m_strName[item];
    m_rsNames.Update();
    tx.Commit();
    accept();
}
