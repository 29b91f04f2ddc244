/*
 * Builds one note out of ticked quick notes and typed text, with a single string going in and
 * coming out. The constructor splits the given note into ticks and a typed rest; accept joins the
 * two again and keeps the result only if it fits the byte limit. Ask wraps a whole run: it writes
 * to the caller's note when the dialog was accepted and leaves it as it was otherwise.
 */
#include "NoteDialog.h"

#include "DishNotes.h"
#include "FormExchange.h"
#include "ScreenSize.h"
#include "Ui.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kJoin = u"，"_s;
constexpr int kMostQuick = 20;

} // namespace

CNoteDialog::CNoteDialog(const QString &title, const QString &about, const QStringList &quickNotes, const QString &note,
                         QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"3500"_s);
    setWindowTitle(title);
    Ui::applyDialogColours(this);
    auto *top = new QVBoxLayout(this);
    top->addWidget(new QLabel(about, this));

    // What the note holds of the quick notes is ticked; the rest stays typed.
    QStringList parts = note.split(kJoin, Qt::SkipEmptyParts);
    auto *grid = new QGridLayout;
    const int columns = 4;
    // Quick notes past kMostQuick get no box, so one that the note already holds stays in the
    // typed part. Index 5 goes to row 5 / 4 = 1, column 5 % 4 = 1.
    for (int i = 0; i < quickNotes.size() && i < kMostQuick; ++i) {
        auto *box = new QCheckBox(quickNotes.at(i), this);
        box->setObjectName(QString::number(3546 + i));
        ScreenSize::Touch(box);
        // removeAll finds the quick note and takes it out of the typed rest in one go, so accept
        // does not add it a second time from the edit.
        if (parts.removeAll(quickNotes.at(i)) > 0)
            box->setChecked(true);
        grid->addWidget(box, i / columns, i % columns);
        m_quick << box;
    }
    top->addLayout(grid);

    auto *typed = new QHBoxLayout;
    typed->addWidget(new QLabel(u"其它要求："_s, this));
    m_edit = new QLineEdit(parts.join(kJoin), this);
    m_edit->setObjectName(u"3506"_s);
    m_edit->setMinimumWidth(ScreenSize::Scaled(220));
    ScreenSize::Touch(m_edit);
    typed->addWidget(m_edit, 1);
    top->addLayout(typed);
    top->addWidget(new QLabel(u"（勾选和输入的合起来不多于%1个字符，一个汉字算两个）"_s.arg(OrderNotes::kMaxBytes), this));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *clear = new QPushButton(u"清除"_s, this);
    clear->setObjectName(u"3509"_s);
    // Push buttons in a QDialog are auto-default. Switched off here and on "取消", so that Enter
    // goes to "确定" even when one of these has the focus.
    clear->setAutoDefault(false);
    connect(clear, &QPushButton::clicked, this, [this] {
        for (QCheckBox *b : std::as_const(m_quick))
            b->setChecked(false);
        m_edit->clear();
    });
    auto *ok = new QPushButton(u"确定"_s, this);
    ok->setObjectName(u"3507"_s);
    ok->setDefault(true);
    auto *cancel = new QPushButton(u"取消"_s, this);
    cancel->setObjectName(u"3508"_s);
    cancel->setAutoDefault(false);
    for (QPushButton *b : {clear, ok, cancel}) {
        ScreenSize::Touch(b);
        buttons->addWidget(b);
    }
    connect(ok, &QPushButton::clicked, this, &CNoteDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CNoteDialog::reject);
    top->addLayout(buttons);
    m_edit->setFocus();
}

void CNoteDialog::accept()
{
    QStringList parts;
    for (QCheckBox *b : std::as_const(m_quick)) {
        if (b->isChecked())
            parts << b->text();
    }
    const QString typed = m_edit->text().trimmed();
    if (!typed.isEmpty())
        parts << typed;
    const QString note = parts.join(kJoin);
    // Counted as every short text of the shop: the prompt names the limit, the typed text
    // stays to be shortened.
    QLineEdit whole(note);
    // readText takes a QLineEdit, so the joined note sits in one that is never shown; ticks,
    // separators and typed text are measured together.
    QString checked;
    if (!Dx::readText(&whole, checked, OrderNotes::kMaxBytes)) {
        m_edit->setFocus();
        m_edit->selectAll();
        return;
    }
    m_note = note;
    QDialog::accept();
}

bool CNoteDialog::Ask(const QString &title, const QString &about, const QStringList &quickNotes, QString &note,
                      QWidget *parent)
{
    CNoteDialog dialog(title, about, quickNotes, note, parent);
    if (Ui::execModal(&dialog) != QDialog::Accepted)
        return false;
    note = dialog.Note();
    return true;
}
