#pragma once

#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

// A box whose drop-down list is switched off while it is shut. The list is a window of its
// own, some ten widgets, that would otherwise be switched on and off with the box each time
// a page enables or disables its inputs (the ordering page does so twice an order).
class CShutListCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit CShutListCombo(QWidget *parent = nullptr);

    void showPopup() override;
    void hidePopup() override;
};

// A quantity box that is green while it shows zero and yellow otherwise; its drop-down
// list keeps the normal colours. Text is black; with the focus the box is framed.
class CMyCombo : public CShutListCombo
{
    Q_OBJECT

public:
    explicit CMyCombo(QWidget *parent = nullptr);

    // A quantity box: editable, listing "0" to "9", any typed text accepted.
    static CMyCombo *QuantityBox(QWidget *parent, int width);
    // One more portion: the shown text read by its decimal prefix (no number counts as 0),
    // plus one, with no upper limit but the integer range.
    static void AddOne(QComboBox *box);

    // The background of the box now: the edit part of an editable box, the button face
    // of a non-editable one.
    QColor currentBrushColor() const;

    void showPopup() override;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void initStyleOption(QStyleOptionComboBox *option) const override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void recolour();
    QPalette coloured(QPalette p) const;

    QString m_strText;
    QColor m_brush;
    // The edit part carrying the colours of an editable box.
    QPointer<QLineEdit> m_colouredEdit;
    bool m_bListPaletteStale = true;
};
