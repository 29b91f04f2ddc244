#pragma once

#include <QColor>
#include <QComboBox>

// A quantity box that is green while it shows zero and yellow otherwise; its drop-down
// list keeps the normal colours. Text is black.
class CMyCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit CMyCombo(QWidget *parent = nullptr);

    // The background of the box now: the edit part of an editable box, the button face
    // of a non-editable one.
    QColor currentBrushColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void recolour();

    QString m_strText;
    QColor m_brush;
};
