/*
 * Lets the prices of three menus be edited beside their read-only names. OnInitDialog loads names
 * and prices from two recordsets into arrays, and UpdateData puts them into the edits and notes
 * the text each one shows. On "确定" ReadPrices takes over only the changed texts, then WriteRow
 * stores one row per band inside a single transaction. Arrays and edits share the indexes band and
 * slot, where slots run from 1 and index 0 stays unused.
 */
#include "danjia.h"

#include "AdminParts.h"
#include "BooksEvents.h"
#include "Catalogue.h"
#include "Database.h"
#include "FormExchange.h"
#include "MyEdit.h"
#include "Ui.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Name and price edits by slot, in the bands main menu, first and second extra-dish group.
struct SlotIds
{
    int slot;
    int name[Cdanjia::kBands];
    int price[Cdanjia::kBands];
};
// The order matters: the constructor takes slot n from index n - 1. The numbers do not run evenly,
// for example the main price goes from 1295 at slot 20 to 1021 at slot 21, so they are listed and
// not computed.
constexpr SlotIds kSlotIds[Catalogue::kSlots] = {
    {1, {1872, 1404, 1424}, {1276, 1670, 1708}},
    {2, {1873, 1405, 1428}, {1277, 1671, 1709}},
    {3, {1874, 1406, 1429}, {1278, 1672, 1710}},
    {4, {1875, 1407, 1430}, {1279, 1673, 1711}},
    {5, {1876, 1408, 1444}, {1280, 1674, 1712}},
    {6, {1877, 1409, 1445}, {1281, 1675, 1713}},
    {7, {1878, 1410, 1446}, {1282, 1676, 1714}},
    {8, {1879, 1411, 1447}, {1283, 1677, 1715}},
    {9, {1880, 1412, 1448}, {1284, 1684, 1716}},
    {10, {1881, 1413, 1449}, {1285, 1685, 1717}},
    {11, {1882, 1414, 1450}, {1286, 1686, 1718}},
    {12, {1883, 1415, 1451}, {1287, 1687, 1719}},
    {13, {1884, 1416, 1452}, {1288, 1688, 1720}},
    {14, {1885, 1417, 1453}, {1289, 1689, 1721}},
    {15, {1886, 1418, 1454}, {1290, 1690, 1722}},
    {16, {1887, 1419, 1455}, {1291, 1691, 1723}},
    {17, {1888, 1420, 1456}, {1292, 1692, 1724}},
    {18, {1889, 1421, 1457}, {1293, 1693, 1725}},
    {19, {1890, 1422, 1458}, {1294, 1694, 1726}},
    {20, {1891, 1431, 1459}, {1295, 1695, 1727}},
    {21, {1892, 1471, 1477}, {1021, 1696, 1728}},
    {22, {1893, 1472, 1478}, {1022, 1697, 1729}},
    {23, {1894, 1432, 1460}, {1296, 1698, 1730}},
    {24, {1895, 1433, 1461}, {1297, 1699, 1731}},
    {25, {1896, 1434, 1462}, {1298, 1700, 1732}},
    {26, {1897, 1435, 1463}, {1299, 1701, 1733}},
    {27, {1898, 1436, 1464}, {1300, 1702, 1734}},
    {28, {1899, 1437, 1479}, {1301, 1703, 1735}},
    {29, {1900, 1438, 1480}, {1302, 1704, 1736}},
    {30, {1901, 1439, 1481}, {1303, 1705, 1737}},
    {31, {1902, 1440, 1482}, {1304, 1706, 1738}},
    {32, {1903, 1441, 1483}, {1305, 1707, 1739}},
    {33, {1904, 1442, 1484}, {1306, 1678, 1740}},
    {34, {1905, 1443, 1485}, {1307, 1679, 1741}},
    {35, {1906, 1473, 1486}, {1423, 1680, 1742}},
    {36, {1907, 1474, 1487}, {1425, 1681, 1743}},
    {37, {1908, 1475, 1488}, {1426, 1682, 1744}},
    {38, {1909, 1476, 1489}, {1427, 1683, 1745}},
};

constexpr int kCaptionIds[4] = {1792, 1793, 1794, 1795};
constexpr int kNameWidth = 104;
constexpr int kPriceWidth = 64;

} // namespace

Cdanjia::Cdanjia(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"143"_s);
    setWindowTitle(u"单价设置"_s);
    // The catalogue counts its groups from 1, the array from 0.
    for (int g = 0; g < 4; ++g)
        m_strCategory[g] = Catalogue::menuGroupCaption(g + 1);

    auto *content = new QWidget;
    auto *top = new QVBoxLayout(content);
    top->setContentsMargins(6, 6, 6, 6);
    top->setSpacing(18);
    for (int band = 0; band < kBands; ++band) {
        // The callback makes the two edits of one slot and records them in the member arrays,
        // through which the other methods reach them.
        auto *columns = new CSlotColumns(
            [this, band](int slot, QWidget *frame) -> QList<QWidget *> {
                const SlotIds &ids = kSlotIds[slot - 1];
                QLineEdit *name = AdminParts::nameEdit(ids.name[band], kNameWidth, frame);
                name->setReadOnly(true);
                // Names take no focus, so Tab goes from price to price.
                name->setFocusPolicy(Qt::NoFocus);
                auto *price = new CMyEdit(frame);
                price->setObjectName(QString::number(ids.price[band]));
                price->setFixedWidth(kPriceWidth);
                // An unnamed slot's price edit is hidden; the line keeps its shape.
                AdminParts::keepPlace(price);
                m_editName[band][slot] = name;
                m_editPrice[band][slot] = price;
                return {name, price};
            },
            content);
        // Only the main menu has group captions above its columns.
        if (band == Main) {
            for (int g = 0; g < 4; ++g)
                columns->setHead(g, AdminParts::captionEdit(kCaptionIds[g], m_strCategory[g], columns));
        }
        top->addWidget(columns);
    }
    top->addStretch();

    m_scroll = AdminParts::scrolledForm(this, content, u"确定"_s, [this] { OnOK(); });
}

bool Cdanjia::OnInitDialog()
{
    // Without the names the dialog stops here, before prices are read or edits filled.
    if (!AdminParts::openNames(this, m_rsNames))
        return false;
    for (int band = 0; band < kBands; ++band) {
        Catalogue::moveToNames(m_rsNames, Catalogue::Menu(band));
        for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
            m_strName[band][slot] = m_rsNames.Name(slot);
            // Hiding the edit also takes the slot out of ReadPrices, so its stored price is
            // written back unchanged.
            if (m_strName[band][slot].isEmpty())
                m_editPrice[band][slot]->hide();
        }
    }
    // Closing first allows this method to run again on the same dialog.
    if (m_rsPrices.IsOpen())
        m_rsPrices.Close();
    m_rsPrices.Open(CRecordset::snapshot, Catalogue::pricesStatement());
    for (int band = 0; band < kBands; ++band) {
        Catalogue::moveToPrices(m_rsPrices, Catalogue::Menu(band));
        for (int slot = 1; slot <= Catalogue::kSlots; ++slot)
            m_dPrice[band][slot] = m_rsPrices.Price(slot);
    }
    // Both arrays must be filled by now, since this copies them into the edits.
    UpdateData();
    return true;
}

void Cdanjia::UpdateData()
{
    for (int band = 0; band < kBands; ++band) {
        for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
            Dx::writeText(m_editName[band][slot], m_strName[band][slot]);
            Dx::writeDouble(m_editPrice[band][slot], m_dPrice[band][slot]);
            // The text is read back from the edit, not formatted a second time, so the later
            // comparison uses exactly what the edit holds.
            m_strShown[band][slot] = m_editPrice[band][slot]->text();
        }
    }
}

bool Cdanjia::ReadPrices()
{
    // Work is done on a copy, so a bad text in a later edit leaves m_dPrice wholly as it was,
    // without some of the new prices. The copy covers 3 × 39 = 117 numbers, the unused index 0
    // included.
    double prices[kBands][39];
    std::copy(&m_dPrice[0][0], &m_dPrice[0][0] + kBands * 39, &prices[0][0]);
    for (int band = 0; band < kBands; ++band) {
        for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
            CMyEdit *edit = m_editPrice[band][slot];
            // A hidden edit and an untouched one keep the stored price.
            if (edit->isHidden() || edit->text() == m_strShown[band][slot])
                continue;
            if (!Dx::readDouble(edit, prices[band][slot])) {
                // The form scrolls, so the faulty edit may be out of sight and is brought into
                // view.
                m_scroll->ensureWidgetVisible(edit);
                return false;
            }
        }
    }
    std::copy(&prices[0][0], &prices[0][0] + kBands * 39, &m_dPrice[0][0]);
    return true;
}

// Overwrites the band's existing row with all its slots, changed or not. The recordset must stand
// on that row before Edit, and the new values reach the books with Update. It opens no transaction
// itself and relies on the one in OnOK.
void Cdanjia::WriteRow(Band band)
{
    Catalogue::moveToPrices(m_rsPrices, Catalogue::Menu(band));
    m_rsPrices.Edit();
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot)
        m_rsPrices.Price(slot) = m_dPrice[band][slot];
    // The other-dishes amount and the deduction are typed at the order, never priced.
    if (band == Main)
        m_rsPrices.Price(37) = m_rsPrices.Price(38) = 0.0;
    m_rsPrices.Update();
}

void Cdanjia::OnOK()
{
    // A bad text ends the save before the transaction begins, with the dialog still open.
    if (!ReadPrices())
        return;
    // All three rows or none.
    CTransaction tx(m_rsPrices.Connection());
    for (int band = 0; band < kBands; ++band)
        WriteRow(Band(band));
    // The commit comes after the last row and before the signal, so a listener that reads the
    // prices again finds the new ones.
    tx.Commit();
    if (m_events)
        emit m_events->pricesChanged();
    accept();
}
