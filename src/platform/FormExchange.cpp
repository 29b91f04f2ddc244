#include "FormExchange.h"

#include "Money.h"
#include "Ui.h"

#include <QComboBox>
#include <QFont>
#include <QHash>
#include <QLineEdit>
#include <QWidget>

#include <QLocale>
#include <QValidator>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Dx {

namespace {

// Returns false in every case so that a reader can end with "return fail(...)". The text is
// selected so that the next keystroke replaces it.
bool fail(QWidget *control, const QString &prompt)
{
    Ui::messageBox(prompt);
    control->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(control); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    return false;
}

// Answers Invalid, not Intermediate, for a text that is too long: a line edit then drops the
// keystroke or paste and keeps what it had.
class ByteLimit : public QValidator
{
public:
    ByteLimit(int maxBytes, QObject *parent)
        : QValidator(parent)
        , m_maxBytes(maxBytes)
    {
    }
    State validate(QString &input, int &) const override
    {
        return byteLength(input) <= m_maxBytes ? Acceptable : Invalid;
    }

private:
    int m_maxBytes;
};

} // namespace

QString controlText(const QWidget *control)
{
    if (auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    if (auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->currentText();
    return {};
}

void setControlText(QWidget *control, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        if (combo->isEditable()) {
            combo->setEditText(text);
        } else {
            // findText() gives -1 for a text that is not in the list, which leaves the box with
            // nothing selected.
            combo->setCurrentIndex(combo->findText(text));
        }
    }
}

namespace {
bool zeroRefused(const QString &trimmed, double value, Zero zero)
{
    // A full-width nought counts as the nought it shows.
    return zero == Zero::LeadingZero && value == 0.0 && !trimmed.startsWith(QLatin1Char('0'))
        && !trimmed.startsWith(QChar(0xFF10));
}
} // namespace

bool parseInt(const QString &text, qint32 &value, Zero zero)
{
    // Most texts are a few plain digits (a form's 38 quantities are read at every change):
    // those are taken as they are; anything else goes the long way.
    if (!text.isEmpty() && text.size() <= 9) {
        qint32 v = 0;
        bool digits = true;
        for (QChar c : text) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                digits = false;
                break;
            }
            v = v * 10 + (c.unicode() - '0');
        }
        if (digits) {
            value = v;
            return true;
        }
    }
    const QString trimmed = text.trimmed();
    const QByteArray bytes = trimmed.toLatin1();
    if (bytes.isEmpty())
        return false;
    char *end = nullptr;
    errno = 0;
    const long long v = std::strtoll(bytes.constData(), &end, 10);
    if (errno != 0 || *end != '\0' || end == bytes.constData() || v < INT_MIN || v > INT_MAX)
        return false;
    if (zeroRefused(trimmed, double(v), zero))
        return false;
    value = qint32(v);
    return true;
}

bool parseDouble(const QString &text, double &value, Zero zero)
{
    // Every number box of a form holds money: one rule for all of them.
    double v = 0.0;
    if (!Money::parse(text, v) || zeroRefused(text.trimmed(), v, zero))
        return false;
    value = v;
    return true;
}

bool inRange(double value) { return std::isfinite(value) && std::fabs(value) <= kMaxMagnitude; }

bool refuseNumber(QWidget *control) { return fail(control, QStringLiteral("请键入一个数。")); }
bool refuse(QWidget *control, const QString &prompt) { return fail(control, prompt); }

QString formatDouble(double value)
{
    // A whole number below 10^15 is its digits: a form writes 38 prices at a time, most of
    // them whole.
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

// For example " -12.5" gives -12, and "abc" gives 0.
qint32 decimalPrefix(const QString &text)
{
    int i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        // Stopping at the first value past INT_MAX keeps the 64-bit sum from overflowing on long
        // digit strings; the clamp below settles the result. "3000000000" becomes 2147483647, and
        // "-2147483648" still comes out exactly.
        if (value > INT_MAX)
            break;
    }
    value = negative ? -value : value;
    return qint32(qBound(qint64(INT_MIN), value, qint64(INT_MAX)));
}

int byteLength(const QString &text)
{
    int n = 0;
    // A surrogate pair counts two in total: two for its high half, none for its low half. "a中"
    // counts three.
    for (QChar c : text)
        n += c.unicode() < 0x80 ? 1 : (c.isLowSurrogate() ? 0 : 2);
    return n;
}

bool readInt(QWidget *control, qint32 &value, Zero zero)
{
    if (parseInt(controlText(control), value, zero))
        return true;
    return fail(control, QStringLiteral("请键入一个整数。"));
}

namespace {

// What showValue last put in a control: the text it shows and the exact value behind it.
// Kept beside the controls rather than as properties, which are looked up by name through
// the class's whole table at every read: a form reads 38 of them at every change.
struct Shown
{
    QString text;
    double value = 0.0;
};

QHash<const QObject *, Shown> &shownValues()
{
    static QHash<const QObject *, Shown> shown;
    return shown;
}

// The value behind the control's text, while it shows the text it was given.
const Shown *shownValue(const QWidget *control)
{
    const auto it = shownValues().constFind(control);
    return it != shownValues().cend() && it->text == controlText(control) ? &*it : nullptr;
}

void remember(QWidget *control, const QString &text, double value)
{
    auto &shown = shownValues();
    auto it = shown.find(control);
    if (it == shown.end()) {
        it = shown.insert(control, Shown());
        QObject::connect(control, &QObject::destroyed, [](QObject *gone) { shownValues().remove(gone); });
    }
    it->text = text;
    it->value = value;
}

} // namespace

bool readDouble(QWidget *control, double &value, Zero zero)
{
    if (const Shown *shown = shownValue(control)) {
        value = shown->value;
        return true;
    }
    if (parseDouble(controlText(control), value, zero))
        return true;
    return refuseNumber(control);
}

bool peekInt(const QWidget *control, qint32 &value) { return parseInt(controlText(control), value); }

bool peekDouble(const QWidget *control, double &value)
{
    if (const Shown *shown = shownValue(control)) {
        value = shown->value;
        return true;
    }
    return parseDouble(controlText(control), value);
}

std::optional<double> peekCash(const QWidget *control)
{
    double value = 0.0;
    if (controlText(control).trimmed().isEmpty() || !peekDouble(control, value) || value < 0.0)
        return std::nullopt;
    return Money::shown(value);
}

bool readText(QWidget *control, QString &value, int maxBytes)
{
    const QString text = controlText(control);
    if (byteLength(text) > maxBytes)
        return fail(control, QStringLiteral("“请填入不多于%1个的字符。”").arg(maxBytes));
    value = text;
    return true;
}

void writeInt(QWidget *control, qint32 value) { setControlText(control, QString::number(value)); }
void writeDouble(QWidget *control, double value) { showValue(control, formatDouble(value), value); }

void showValue(QWidget *control, const QString &text, double value)
{
    // A form rewritten after each order mostly shows what it showed: a box whose text and
    // value stand is left alone.
    if (const Shown *shown = shownValue(control); shown && shown->text == text && shown->value == value)
        return;
    setControlText(control, text);
    remember(control, controlText(control), value);
}
void writeText(QWidget *control, const QString &value) { setControlText(control, value); }

void showText(QWidget *control, const QString &text)
{
    if (controlText(control) != text)
        setControlText(control, text);
}

void numberFont(QWidget *control)
{
    QFont font = control->font();
    font.setStyleStrategy(QFont::PreferNoShaping);
    control->setFont(font);
}

// A line edit does not own its validator, so the edit is made its parent and deletes it.
void limitBytes(QLineEdit *edit, int maxBytes) { edit->setValidator(new ByteLimit(maxBytes, edit)); }

} // namespace Dx
