/*
 * Edits the dish names of three menus, each a list of 38 slots stored in its own row. OnInitDialog
 * opens m_rsNames and copies the rows through m_strName into the edits, so it has to succeed
 * before any save. Each of the three save handlers reads all the edits back, writes its lists with
 * WriteRow inside one transaction, commits, and only then emits namesChanged. Arrays are indexed
 * by list and by slot from 1, which leaves element 0 unused.
 */
#include "yinye.h"

#include "AdminParts.h"
#include "BooksEvents.h"
#include "Catalogue.h"
#include "Database.h"
#include "Profile.h"
#include "ScreenSize.h"
#include "Ui.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Name edits by slot: main menu, first and second extra-dish group.
struct NameIds
{
    // Not used for the lookup, which goes by position: the row of slot n must stand at index n -
    // 1.
    int slot;
    int id[Cyinye::kLists];
};
// The ids cannot be computed from the slot: slot 20 has 1295, 1327 and 1359, but slot 21 has 1021,
// 1023 and 1025. Within a row they follow the order of List.
constexpr NameIds kNameIds[Catalogue::kSlots] = {
    {1, 1276, 1308, 1340},
    {2, 1277, 1309, 1341},
    {3, 1278, 1310, 1342},
    {4, 1279, 1311, 1343},
    {5, 1280, 1312, 1344},
    {6, 1281, 1313, 1345},
    {7, 1282, 1314, 1346},
    {8, 1283, 1315, 1347},
    {9, 1284, 1316, 1348},
    {10, 1285, 1317, 1349},
    {11, 1286, 1318, 1350},
    {12, 1287, 1319, 1351},
    {13, 1288, 1320, 1352},
    {14, 1289, 1321, 1353},
    {15, 1290, 1322, 1354},
    {16, 1291, 1323, 1355},
    {17, 1292, 1324, 1356},
    {18, 1293, 1325, 1357},
    {19, 1294, 1326, 1358},
    {20, 1295, 1327, 1359},
    {21, 1021, 1023, 1025},
    {22, 1022, 1024, 1026},
    {23, 1296, 1328, 1360},
    {24, 1297, 1329, 1361},
    {25, 1298, 1330, 1362},
    {26, 1299, 1331, 1363},
    {27, 1300, 1332, 1364},
    {28, 1301, 1333, 1365},
    {29, 1302, 1334, 1366},
    {30, 1303, 1335, 1367},
    {31, 1304, 1336, 1368},
    {32, 1305, 1337, 1369},
    {33, 1306, 1338, 1370},
    {34, 1307, 1339, 1371},
    {35, 1423, 1424, 1431},
    {36, 1425, 1428, 1432},
    {37, 1426, 1429, 1433},
    {38, 1427, 1430, 1434},
};

// One id for each group heading above the main menu's columns.
constexpr int kCaptionIds[4] = {1788, 1789, 1790, 1791};
// Six characters of 12 px text; grows with the screen's text.
constexpr int kNameWidth = 80;

// Main slots 37 and 38 are the ordering page's other-dishes amount and its deduction.
const QString kOtherDishes = u"其它"_s;
const QString kDeduction = u"折让"_s;

} // namespace

Cyinye::Cyinye(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"135"_s);
    setWindowTitle(u"小吃品种设置"_s);
    // Groups count from 1 in the catalogue and from 0 in m_strCategory, hence g + 1.
    for (int g = 0; g < 4; ++g)
        m_strCategory[g] = Catalogue::menuGroupCaption(g + 1);

    auto *content = new QWidget;
    auto *top = new QVBoxLayout(content);
    top->setContentsMargins(6, 6, 6, 6);
    top->setSpacing(8);

    // The inner lambda makes the edit for a slot and records it in m_editName. The code for slots
    // 37 and 38 below dereferences those entries, so the edits must exist once makeList returns.
    // list is captured by value because it is a parameter of the outer lambda.
    auto makeList = [this](List list, QWidget *parent) {
        return new CSlotColumns(
            [this, list](int slot, QWidget *frame) -> QList<QWidget *> {
                QLineEdit *edit = AdminParts::nameEdit(kNameIds[slot - 1].id[list], ScreenSize::Scaled(kNameWidth), frame);
                m_editName[list][slot] = edit;
                return {edit};
            },
            parent);
    };

    auto *mainFrame = new QGroupBox(u"主要菜单"_s, content);
    auto *mainLayout = new QVBoxLayout(mainFrame);
    CSlotColumns *mainColumns = makeList(Main, mainFrame);
    for (int g = 0; g < 4; ++g)
        mainColumns->setHead(g, AdminParts::captionEdit(kCaptionIds[g], m_strCategory[g], mainColumns));
    mainLayout->addWidget(mainColumns);
    // Typed by nobody: saving always stores the fixed names.
    for (int slot : {37, 38}) {
        QLineEdit *edit = m_editName[Main][slot];
        AdminParts::keepPlace(edit);
        edit->hide();
        edit->setEnabled(false);
    }
    top->addWidget(mainFrame);

    auto *saveRow = new QHBoxLayout;
    saveRow->setSpacing(24);
    saveRow->addStretch();
    for (const auto &[id, text, handler] : {std::tuple{1668, u"保存主要菜单"_s, &Cyinye::OnSaveMain},
                                            std::tuple{1669, u"保存其它菜单"_s, &Cyinye::OnSaveExtras}}) {
        auto *button = new QPushButton(text, content);
        button->setObjectName(QString::number(id));
        // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter in
        // a name edit could trigger a save.
        button->setAutoDefault(false);
        // The init capture gives the lambda its own copy of the member pointer; handler is a
        // structured binding, which a plain capture accepts only from C++20 on.
        connect(button, &QPushButton::clicked, this, [this, handler = handler] {
            Ui::guarded([this, handler] { (this->*handler)(); }, this);
        });
        saveRow->addWidget(button);
    }
    saveRow->addStretch();
    top->addLayout(saveRow);

    auto *extraFrame = new QGroupBox(u"其它菜单"_s, content);
    auto *extraLayout = new QHBoxLayout(extraFrame);
    extraLayout->setSpacing(16);
    extraLayout->addWidget(makeList(FirstExtra, extraFrame));
    CSlotColumns *second = makeList(SecondExtra, extraFrame);
    // The free-amount lines of the second group.
    auto *note = new QLabel(u"以下是没有\n数量的品种"_s);
    note->setAlignment(Qt::AlignCenter);
    second->insertAbove(36, note);
    extraLayout->addWidget(second);
    extraLayout->addStretch();
    top->addWidget(extraFrame);
    top->addStretch();

    m_scroll = AdminParts::scrolledForm(this, content, u"保存全部"_s, [this] { OnOK(); });
}

bool Cyinye::OnInitDialog()
{
    if (!AdminParts::openNames(this, m_rsNames))
        return false;
    for (int list = 0; list < kLists; ++list) {
        // Name(slot) refers to the current row, so the move to this menu's row has to come before
        // the slots are read.
        Catalogue::moveToNames(m_rsNames, Catalogue::Menu(list));
        for (int slot = 1; slot <= Catalogue::kSlots; ++slot)
            m_strName[list][slot] = m_rsNames.Name(slot);
    }
    UpdateData(false);
    return true;
}

// Copies all three lists in either direction, including the hidden edits of main slots 37 and 38;
// what those hold does not matter when saving, because WriteRow overwrites it.
void Cyinye::UpdateData(bool save)
{
    for (int list = 0; list < kLists; ++list) {
        for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
            if (save)
                m_strName[list][slot] = m_editName[list][slot]->text();
            else
                m_editName[list][slot]->setText(m_strName[list][slot]);
        }
    }
}

// Expects m_strName to be filled by UpdateData(true) and a transaction to be open in the caller;
// it does not commit. The fixed names go into m_strName first, so the loop treats all slots alike.
void Cyinye::WriteRow(List list)
{
    if (list == Main) {
        m_strName[Main][37] = kOtherDishes;
        m_strName[Main][38] = kDeduction;
    }
    Catalogue::moveToNames(m_rsNames, Catalogue::Menu(list));
    m_rsNames.Edit();
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot)
        m_rsNames.Name(slot) = m_strName[list][slot];
    m_rsNames.Update();
}

// Leaves the dialog open. If WriteRow throws, Commit, the signal and the success message are all
// skipped. The signal follows Commit so that listeners reading the names again find the stored
// ones.
void Cyinye::OnSaveMain()
{
    UpdateData(true);
    CTransaction tx(m_rsNames.Connection());
    WriteRow(Main);
    tx.Commit();
    if (m_events)
        emit m_events->namesChanged();
    Ui::messageBox(u"主菜单设置成功！"_s, QMessageBox::Ok, this);
}

// UpdateData reads the main menu too, but its row is not written; unsaved text there simply stays
// in the edits.
void Cyinye::OnSaveExtras()
{
    UpdateData(true);
    // Both groups or neither.
    CTransaction tx(m_rsNames.Connection());
    WriteRow(FirstExtra);
    WriteRow(SecondExtra);
    tx.Commit();
    if (m_events)
        emit m_events->namesChanged();
    Ui::messageBox(u"其它菜单设置成功！"_s, QMessageBox::Ok, this);
}

// Closing the dialog stands in for a success message. accept() comes after Commit, so an exception
// on the way leaves the dialog open with the typed names.
void Cyinye::OnOK()
{
    UpdateData(true);
    // All three rows or none.
    CTransaction tx(m_rsNames.Connection());
    for (int list = 0; list < kLists; ++list)
        WriteRow(List(list));
    tx.Commit();
    if (m_events)
        emit m_events->namesChanged();
    accept();
}

