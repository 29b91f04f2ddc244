#pragma once

#include <QColor>
#include <QLineEdit>

// The frame that marks the number box with the focus, drawn over the box's edge: the style's
// thin focus line is barely seen on green or yellow.
namespace FocusFrame {
constexpr int kWidth = 3;
QColor colour();
// Paints the frame on w (from its paintEvent, after the box itself).
void paint(QWidget *w);
} // namespace FocusFrame

// An amount or quantity field that is green while it shows zero and yellow otherwise,
// in darker shades while it cannot be typed in. Text is black.
class CMyEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CMyEdit(QWidget *parent = nullptr);

    // Exactly "0" or "0.0"; other spellings of zero and the empty text are not zero.
    static bool IsZero(const QString &text);

    // The background the edit paints with now.
    QColor currentBrushColor() const { return palette().color(QPalette::Base); }

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void recolour();

    QString m_strText;
    QColor m_brush;
};
