/*
 * Edits the quick notes in the list widget and writes them back as a whole on confirmation. The
 * constructor fills the list from the books; adding, removing and moving change only the widget,
 * so cancelling leaves the books untouched. accept() first takes in a note still standing in the
 * edit, then calls WriteBooks and closes the dialog only if that returned true.
 */
#include "QuickNotesdlg.h"

#include "DishNotes.h"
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

CQuickNotesdlg::CQuickNotesdlg(Database::Handle books, QWidget *parent)
    : QDialog(parent)
    , m_books(std::move(books))
    , m_list(new QListWidget(this))
    , m_edit(new QLineEdit(this))
{
    setObjectName(u"3566"_s);
    setWindowTitle(u"口味备注设置"_s);
    Ui::applyDialogColours(this);
    m_list->setObjectName(u"3567"_s);
    m_edit->setObjectName(u"3568"_s);
    Dx::limitBytes(m_edit, OrderNotes::kMaxBytes);
    m_list->addItems(CDishNotes(m_books).QuickNotes());
    m_list->setMinimumSize(ScreenSize::Scaled(220), ScreenSize::Scaled(220));

    auto *top = new QVBoxLayout(this);
    top->addWidget(new QLabel(u"点菜时“备注”和“整单备注”里可勾选的口味备注："_s, this));
    auto *middle = new QHBoxLayout;
    middle->addWidget(m_list, 1);
    auto *side = new QVBoxLayout;
    auto button = [this, side](int id, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::number(id));
        b->setAutoDefault(false);
        ScreenSize::Touch(b);
        side->addWidget(b);
        return b;
    };
    connect(button(3573, u"上移"_s), &QPushButton::clicked, this, [this] { move(-1); });
    connect(button(3574, u"下移"_s), &QPushButton::clicked, this, [this] { move(1); });
    connect(button(3570, u"删除"_s), &QPushButton::clicked, this, &CQuickNotesdlg::remove);
    side->addStretch();
    middle->addLayout(side);
    top->addLayout(middle);
    auto *adding = new QHBoxLayout;
    adding->addWidget(new QLabel(u"新备注："_s, this));
    adding->addWidget(m_edit, 1);
    auto *add = new QPushButton(u"添加"_s, this);
    add->setObjectName(u"3569"_s);
    add->setAutoDefault(false);
    ScreenSize::Touch(add);
    connect(add, &QPushButton::clicked, this, &CQuickNotesdlg::add);
    // No button here is an auto-default one, so Enter in the edit adds the note and does not press
    // a button or close the dialog.
    connect(m_edit, &QLineEdit::returnPressed, this, &CQuickNotesdlg::add);
    adding->addWidget(add);
    top->addLayout(adding);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(u"确定"_s, this);
    ok->setObjectName(u"3571"_s);
    auto *cancel = new QPushButton(u"取消"_s, this);
    cancel->setObjectName(u"3572"_s);
    cancel->setAutoDefault(false);
    ok->setAutoDefault(false);
    for (QPushButton *b : {ok, cancel}) {
        ScreenSize::Touch(b);
        buttons->addWidget(b);
    }
    connect(ok, &QPushButton::clicked, this, &CQuickNotesdlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CQuickNotesdlg::reject);
    top->addLayout(buttons);
}

QStringList CQuickNotesdlg::Notes() const
{
    QStringList notes;
    for (int i = 0; i < m_list->count(); ++i)
        notes << m_list->item(i)->text();
    return notes;
}

void CQuickNotesdlg::add()
{
    QString note;
    if (!Dx::readText(m_edit, note, OrderNotes::kMaxBytes))
        return;
    note = note.trimmed();
    if (note.isEmpty())
        return;
    // The comparison is exact and follows the trimming, so "少盐" typed with a blank at either end
    // counts as a duplicate of "少盐".
    if (Notes().contains(note)) {
        Ui::messageBox(u"“%1”已经有了"_s.arg(note), QMessageBox::Ok, this);
        return;
    }
    m_list->addItem(note);
    m_list->setCurrentRow(m_list->count() - 1);
    // The edit is emptied only after success; accept() uses this to tell an added note from a
    // refused one.
    m_edit->clear();
}

void CQuickNotesdlg::remove()
{
    const int row = m_list->currentRow();
    // takeItem hands the item over to the caller, so it must be deleted here. The row is -1 when
    // the list has no current one.
    if (row >= 0)
        delete m_list->takeItem(row);
}

void CQuickNotesdlg::move(int by)
{
    const int row = m_list->currentRow();
    const int to = row + by;
    // With three rows, moving row 0 up gives -1 and moving row 2 down gives 3; both are outside
    // the list and change nothing.
    if (row < 0 || to < 0 || to >= m_list->count())
        return;
    QListWidgetItem *item = m_list->takeItem(row);
    // The index counts after the removal: row 1 moved down is taken out, old row 2 becomes row 1,
    // and inserting at 2 puts the item behind it.
    m_list->insertItem(to, item);
    m_list->setCurrentRow(to);
}

void CQuickNotesdlg::accept()
{
    // A note typed but not added is added.
    if (!m_edit->text().trimmed().isEmpty()) {
        const int before = m_list->count();
        add();
        // No new row and text still in the edit mean that add() refused the note, so the dialog
        // stays open for it to be changed.
        if (m_list->count() == before && !m_edit->text().trimmed().isEmpty())
            return;
    }
    bool written = false;
    // The flag stays false when an exception leaves WriteBooks, and the edited list is then still
    // on screen.
    Ui::guarded([this, &written] { written = WriteBooks(); }, this);
    if (written)
        QDialog::accept();
}

bool CQuickNotesdlg::WriteBooks()
{
    CDishNotes(m_books).SetQuickNotes(Notes());
    return true;
}
