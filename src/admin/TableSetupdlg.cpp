/*
 * Changes the shop's tables one step at a time, each button writing to the books through m_book at
 * once, so closing has nothing left to save. A handler finds the chosen table's number, makes the
 * change, lets Said judge the outcome, and on success calls Changed, which reads the list anew and
 * then tells the listeners. Rows are only positions in m_tables as last read; the number is what
 * identifies a table across readings. OnInitDialog must run before the dialog is used, because the
 * constructor reads nothing.
 */
#include "TableSetupdlg.h"

#include "BooksEvents.h"
#include "FormExchange.h"
#include "ScreenSize.h"
#include "Ui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CTableSetupdlg::CTableSetupdlg(Database::Handle books, QWidget *parent)
    : QDialog(parent)
    , m_list(new QListWidget)
    , m_editName(new QLineEdit)
    , m_btnAdd(new QPushButton(u"添加"_s))
    , m_btnRename(new QPushButton(u"改名"_s))
    , m_btnUp(new QPushButton(u"上移"_s))
    , m_btnDown(new QPushButton(u"下移"_s))
    , m_btnRemove(new QPushButton(u"删除"_s))
    , m_book(std::move(books))
{
    setObjectName(u"桌台设置"_s);
    setWindowTitle(u"桌台设置"_s);
    Ui::applyDialogColours(this);
    m_list->setObjectName(u"1901"_s);
    m_editName->setObjectName(u"1902"_s);
    m_btnAdd->setObjectName(u"1903"_s);
    m_btnRename->setObjectName(u"1904"_s);
    m_btnUp->setObjectName(u"1905"_s);
    m_btnDown->setObjectName(u"1906"_s);
    m_btnRemove->setObjectName(u"1907"_s);
    auto *close = new QPushButton(u"关闭"_s);
    close->setObjectName(u"2"_s);
    m_list->setMinimumSize(220, 300);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(u"桌台名称："_s));
    nameRow->addWidget(m_editName);
    buttons->addLayout(nameRow);
    for (QPushButton *b : {m_btnAdd, m_btnRename, m_btnUp, m_btnDown, m_btnRemove}) {
        b->setAutoDefault(false);
        b->setMinimumSize(110, 30);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    buttons->addWidget(new QLabel(u"点菜页的“桌台一览”按这个次序排列；\n已开点菜的桌台删除后仍显示在最后。"_s));
    buttons->addWidget(close, 0, Qt::AlignRight);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    // The chosen table's name stands ready to be changed.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const int row = ChosenRow();
        if (row >= 0)
            m_editName->setText(m_tables[row].name);
    });
    // Turns a handler without arguments into a slot that runs inside Ui::guarded. OnMove takes a
    // direction and so has lambdas of its own below.
    const auto guard = [this](void (CTableSetupdlg::*action)()) {
        return [this, action] { Ui::guarded([this, action] { (this->*action)(); }, this); };
    };
    connect(m_btnAdd, &QPushButton::clicked, this, guard(&CTableSetupdlg::OnAdd));
    connect(m_btnRename, &QPushButton::clicked, this, guard(&CTableSetupdlg::OnRename));
    connect(m_btnRemove, &QPushButton::clicked, this, guard(&CTableSetupdlg::OnRemove));
    connect(m_btnUp, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnMove(-1); }, this); });
    connect(m_btnDown, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnMove(1); }, this); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    ScreenSize::FitDialog(this);
}


bool CTableSetupdlg::OnInitDialog()
{
    // Ensure comes first, so that the reading after it finds a list even in new books. The 0
    // leaves no table chosen.
    m_book.Ensure();
    Reload(0);
    return true;
}

void CTableSetupdlg::Reload(qint64 choose)
{
    m_tables = m_book.Tables();
    // Clearing and refilling would otherwise set off the selection handler, which writes to the
    // name edit.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    int chosen = -1;
    for (int i = 0; i < int(m_tables.size()); ++i) {
        m_list->addItem(m_tables[i].name);
        // The table is looked up by number since its row may have changed, through a move here or
        // a change at another till. The number 0 asks for no choice.
        if (choose != 0 && m_tables[i].number == choose)
            chosen = i;
    }
    if (chosen >= 0) {
        m_list->setCurrentRow(chosen);
    } else {
        m_list->clearSelection();
        m_editName->clear();
    }
}

void CTableSetupdlg::Changed(qint64 choose)
{
    // The reading comes before the signal, so the dialog already holds the new state when
    // listeners act on it.
    Reload(choose);
    if (m_events)
        emit m_events->tablesChanged();
}

bool CTableSetupdlg::ReadName(QString &name) { return Dx::readText(m_editName, name, CTableBook::kNameBytes); }

int CTableSetupdlg::ChosenRow() const
{
    // The selected row: the list's current row alone may be one it took when focused.
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    // The result is -1 both when nothing is selected and when the row has no counterpart in
    // m_tables, so a caller may index with any row from 0 up.
    const int row = selected.isEmpty() ? -1 : m_list->row(selected.front());
    return row < int(m_tables.size()) ? row : -1;
}

qint64 CTableSetupdlg::Chosen()
{
    const int row = ChosenRow();
    if (row < 0) {
        Ui::messageBox(u"请先在左边选择一个桌台！"_s, QMessageBox::Ok, this);
        // 0 stands for "no table"; the handlers test for it and stop without a second message.
        return 0;
    }
    return m_tables[row].number;
}

bool CTableSetupdlg::Said(CTableBook::Outcome outcome, const QString &name)
{
    switch (outcome) {
    case CTableBook::Outcome::Done:
        return true;
    case CTableBook::Outcome::Empty:
        Ui::messageBox(u"请填入桌台名称！"_s, QMessageBox::Ok, this);
        break;
    case CTableBook::Outcome::Taken:
        // The name is shown trimmed, so blanks typed around it do not appear between the quotes.
        Ui::messageBox(u"已有桌台“%1”，请换一个名称！"_s.arg(name.trimmed()), QMessageBox::Ok, this);
        break;
    case CTableBook::Outcome::Gone:
        // Another till changed the list meanwhile: it is shown as it now stands.
        Ui::messageBox(u"该桌台已不存在！"_s, QMessageBox::Ok, this);
        // The list is read again here because callers stop on false and would leave the vanished
        // table on screen.
        Changed(0);
        break;
    }
    return false;
}

void CTableSetupdlg::OnAdd()
{
    QString name;
    if (!ReadName(name))
        return;
    // Add fills in the new table's number, by which Changed then finds and selects its row.
    qint64 number = 0;
    if (Said(m_book.Add(name, &number), name))
        Changed(number);
}

void CTableSetupdlg::OnRename()
{
    const qint64 number = Chosen();
    QString name;
    // The number is tested first, so without a chosen table the name is not read and only one
    // prompt appears.
    if (number == 0 || !ReadName(name))
        return;
    if (Said(m_book.Rename(number, name), name))
        Changed(number);
}

void CTableSetupdlg::OnMove(int steps)
{
    const qint64 number = Chosen();
    // The same number is chosen again after the move, so repeated clicks keep shifting the same
    // table.
    if (number != 0 && Said(m_book.Move(number, steps), QString()))
        Changed(number);
}

void CTableSetupdlg::OnRemove()
{
    // The row is kept for the question and for finding the neighbour. It stays valid after Remove,
    // because m_tables is not read again until Changed.
    const int row = ChosenRow();
    const qint64 number = Chosen();
    if (number == 0)
        return;
    if (Ui::messageBox(u"确定删除桌台“%1”吗？"_s.arg(m_tables[row].name), QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    if (!Said(m_book.Remove(number), QString()))
        return;
    // The next table in the list is chosen, so that several can go one after another.
    qint64 next = 0;
    // With tables A, B and C, removing B at row 1 chooses C, and removing C at row 2 chooses B.
    // Removing the only table leaves 0, no choice.
    if (row + 1 < int(m_tables.size()))
        next = m_tables[row + 1].number;
    else if (row > 0)
        next = m_tables[row - 1].number;
    Changed(next);
}
