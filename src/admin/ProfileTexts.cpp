/*
 * Edits a set of texts kept in columns of the shop's books, one line edit for each Field. The
 * constructor loads them, accept takes the edits over into m_strTexts, and WriteBooks stores them
 * when the caller asks. m_fields, m_strTexts and m_edits run in the same order and are matched by
 * index.
 */
#include "ProfileTexts.h"

#include "AdminParts.h"
#include "FormExchange.h"
#include "ScreenSize.h"
#include "ShopBook.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>

using namespace Qt::StringLiterals;

CProfileTextsDlg::CProfileTextsDlg(int idd, const QString &caption, const QString &heading,
                                   const QList<Field> &fields, int maxBytes, Arrange arrange, QWidget *parent)
    : QDialog(parent)
    , m_fields(fields)
    , m_nMaxBytes(maxBytes)
{
    setObjectName(QString::number(idd));
    const std::map<QString, QString> stored = CShopBook::OnDataSource().Values();
    for (const Field &field : fields) {
        const auto it = stored.find(field.column);
        // The fallback stands in for a column the books do not have; a stored text is kept even if
        // it is empty.
        m_strTexts << (it == stored.end() ? field.fallback : it->second);
    }
    setWindowTitle(caption);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(14);
    if (!heading.isEmpty()) {
        auto *title = new QLabel(heading, this);
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);
    }

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    const bool sideBySide = arrange == Arrange::SideBySide;
    for (int i = 0; i < fields.size(); ++i) {
        QLineEdit *edit = AdminParts::edit(fields[i].id, this);
        // A limit of 0 or less means none, and accept reads such a text with INT_MAX instead.
        if (maxBytes > 0)
            Dx::limitBytes(edit, maxBytes);
        auto *label = new QLabel(QString::fromUtf16(fields[i].label), this);
        label->setBuddy(edit);
        if (sideBySide) {
            // Room for six Chinese characters.
            edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(u"分类名称分类"_s) + 16);
            // Field i takes columns 2i and 2i + 1 of a single row, so the second field has its
            // label in column 2 and its edit in column 3.
            grid->addWidget(label, 0, 2 * i, Qt::AlignRight);
            grid->addWidget(edit, 0, 2 * i + 1);
            if (i > 0)
                grid->setColumnMinimumWidth(2 * i, label->sizeHint().width() + 16);
        } else {
            edit->setMinimumWidth(320);
            // Stacked, each label stands above its edit: field 1 uses rows 2 and 3.
            grid->addWidget(label, 2 * i, 0);
            grid->addWidget(edit, 2 * i + 1, 0);
        }
        m_edits << edit;
    }
    layout->addLayout(grid);
    QPushButton *ok = AdminParts::addOkCancel(this, layout, u"确定"_s);
    connect(ok, &QPushButton::clicked, this, &CProfileTextsDlg::accept);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (int i = 0; i < m_edits.size(); ++i)
        Dx::writeText(m_edits[i], m_strTexts.value(i));
    ScreenSize::FitDialog(this);
}

// The texts are gathered in a local list first. If one is refused, m_strTexts keeps its former
// contents and the dialog stays open.
void CProfileTextsDlg::accept()
{
    QStringList texts;
    for (QLineEdit *edit : std::as_const(m_edits)) {
        QString text;
        // A text that reached the edit past its limit stops the closing.
        if (!Dx::readText(edit, text, m_nMaxBytes > 0 ? m_nMaxBytes : INT_MAX))
            return;
        texts << text;
    }
    m_strTexts = texts;
    QDialog::accept();
}

// Stores the texts as last accepted. Called without an accept, it would write the loaded ones
// back, fallbacks included. The result is that of Set.
bool CProfileTextsDlg::WriteBooks() const
{
    std::map<QString, QString> values;
    for (int i = 0; i < m_fields.size(); ++i)
        values[m_fields[i].column] = m_strTexts.value(i);
    return CShopBook::OnDataSource().Set(values);
}
