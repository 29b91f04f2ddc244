#include "ProfileTexts.h"

#include "AdminParts.h"
#include "FormExchange.h"
#include "Profile.h"
#include "ScreenSize.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>

using namespace Qt::StringLiterals;

CProfileTextsDlg::CProfileTextsDlg(int idd, const QString &caption, const QString &heading,
                                   const QList<Field> &fields, const QStringList &values, int maxBytes,
                                   QWidget *parent)
    : QDialog(parent)
    , m_strTexts(values)
    , m_fields(fields)
    , m_nMaxBytes(maxBytes)
{
    setObjectName(QString::number(idd));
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
    const bool sideBySide = fields.size() > 1;
    for (int i = 0; i < fields.size(); ++i) {
        QLineEdit *edit = AdminParts::edit(fields[i].id, this);
        if (maxBytes > 0)
            Dx::limitBytes(edit, maxBytes);
        auto *label = new QLabel(QString::fromUtf16(fields[i].label), this);
        label->setBuddy(edit);
        if (sideBySide) {
            // Room for six Chinese characters.
            edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(u"分类名称分类"_s) + 16);
            grid->addWidget(label, 0, 2 * i, Qt::AlignRight);
            grid->addWidget(edit, 0, 2 * i + 1);
            if (i > 0)
                grid->setColumnMinimumWidth(2 * i, label->sizeHint().width() + 16);
        } else {
            edit->setMinimumWidth(320);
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

bool CProfileTextsDlg::WriteProfile() const
{
    bool stored = true;
    for (int i = 0; i < m_fields.size(); ++i)
        stored = Profile::WriteProfileString(u"xxx"_s, QString::fromUtf16(m_fields[i].key), m_strTexts.value(i)) && stored;
    return stored;
}
