#include "TestEnv.h"
#include "MyCombo.h"
#include "MyEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Green stands for zero and yellow for anything else, as long as the control can be edited.
const QColor kGreen(0, 255, 0);
const QColor kYellow(255, 255, 0);
// The same two verdicts, zero and not zero, for an edit that is read-only or disabled.
const QColor kLightGreen(100, 200, 100);
const QColor kOlive(200, 200, 100);

enum State { Editable, ReadOnly, Disabled };

// The colour painted inside the field, clear of the text and the frame.
QColor painted(QWidget *w)
{
    // In a field of 120 by 26 this is the pixel at 115, 13. Grabbing renders the widget even if it
    // was never shown.
    return w->grab().toImage().pixelColor(w->width() - 5, w->height() / 2);
}

} // namespace

// Lets the enum travel through the test table, whose cells are held as QVariant.
Q_DECLARE_METATYPE(State)

class tst_ColouredControls : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void edit_data();
    void edit();
    void editFollowsEveryChange();
    void combo_data();
    void combo();
    void comboListKeepsNormalColours();
    void quantityListAfterSwitching_data();
    void quantityListAfterSwitching();
    void quantityListWindowTakesBoxColours();
    void quantityBoxLooksColoured_data();
    void quantityBoxLooksColoured();
};

void tst_ColouredControls::edit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<State>("state");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("0") << u"0"_s << Editable << kGreen;
    QTest::newRow("0.0") << u"0.0"_s << Editable << kGreen;
    // The verdict goes by the way the text is written and not by its value: "00" and "0.00" are
    // zero as numbers, yet they get the colour of other texts.
    QTest::newRow("00") << u"00"_s << Editable << kYellow;
    QTest::newRow("0.00") << u"0.00"_s << Editable << kYellow;
    QTest::newRow("empty") << QString() << Editable << kYellow;
    QTest::newRow("2.5") << u"2.5"_s << Editable << kYellow;
    QTest::newRow("read-only 0") << u"0"_s << ReadOnly << kLightGreen;
    QTest::newRow("read-only 0.0") << u"0.0"_s << ReadOnly << kLightGreen;
    QTest::newRow("read-only 00") << u"00"_s << ReadOnly << kOlive;
    QTest::newRow("read-only empty") << QString() << ReadOnly << kOlive;
    QTest::newRow("read-only 2.5") << u"2.5"_s << ReadOnly << kOlive;
    // A disabled edit shares the colours of a read-only one.
    QTest::newRow("disabled 0.0") << u"0.0"_s << Disabled << kLightGreen;
    QTest::newRow("disabled 2.5") << u"2.5"_s << Disabled << kOlive;
}

void tst_ColouredControls::edit()
{
    QFETCH(QString, text);
    QFETCH(State, state);
    QFETCH(QColor, colour);
    CMyEdit e;
    e.resize(120, 26);
    // Start from the other verdict so that the change itself must recolour.
    e.setText(CMyEdit::IsZero(text) ? u"7"_s : u"0"_s);
    e.setReadOnly(state == ReadOnly);
    // The disabled rows leave the read-only flag off, so their colour has to come from the enabled
    // state alone.
    e.setEnabled(state != Disabled);
    e.setText(text);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));

    // The palette answers for the widget's present state, so the disabled rows look at the colours
    // of the disabled group.
    QCOMPARE(e.palette().color(QPalette::Base), colour);
    QCOMPARE(e.palette().color(QPalette::Text), QColor(Qt::black));
    QCOMPARE(painted(&e), colour);
    QCOMPARE(e.currentBrushColor(), colour);
}

void tst_ColouredControls::editFollowsEveryChange()
{
    CMyEdit e;
    e.resize(120, 26);
    e.setText(u"0"_s);
    QCOMPARE(painted(&e), kGreen);
    e.setText(u"1"_s);
    QCOMPARE(painted(&e), kYellow);
    // The text stays "1" here; the change of state alone must turn yellow into olive.
    e.setReadOnly(true);
    QCOMPARE(painted(&e), kOlive);
    e.setText(u"0.0"_s);
    QCOMPARE(painted(&e), kLightGreen);
    // Back to editable with "0.0" still in the field, so the full green must return.
    e.setReadOnly(false);
    QCOMPARE(painted(&e), kGreen);
    // A text set without signals still shows its colour when painted.
    {
        const QSignalBlocker quiet(e);
        e.setText(u"3"_s);
    }
    QCOMPARE(painted(&e), kYellow);
}

void tst_ColouredControls::combo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("0") << u"0"_s << true << kGreen;
    QTest::newRow("0.0") << u"0.0"_s << true << kGreen;
    QTest::newRow("00") << u"00"_s << true << kYellow;
    QTest::newRow("empty") << QString() << true << kYellow;
    QTest::newRow("2.5") << u"2.5"_s << true << kYellow;
    // A box that only offers its list is not treated as read-only: it gets the same green and
    // yellow as an editable one.
    QTest::newRow("list 0") << u"0"_s << false << kGreen;
    QTest::newRow("list 0.0") << u"0.0"_s << false << kGreen;
    QTest::newRow("list 00") << u"00"_s << false << kYellow;
    QTest::newRow("list empty") << QString() << false << kYellow;
    QTest::newRow("list 2.5") << u"2.5"_s << false << kYellow;
}

// An editable box paints its edit part, a list box its face, in the verdict's colour.
void tst_ColouredControls::combo()
{
    QFETCH(QString, text);
    QFETCH(bool, editable);
    QFETCH(QColor, colour);
    CMyCombo c;
    c.resize(120, 26);
    c.setEditable(editable);
    c.addItems({CMyEdit::IsZero(text) ? u"7"_s : u"0"_s, text});
    // The first item becomes current by itself and has the opposite verdict, so selecting the
    // second one must change the colour.
    QCOMPARE(c.currentIndex(), 0);
    c.setCurrentIndex(1);
    c.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c));

    QCOMPARE(c.currentText(), text);
    if (editable) {
        QCOMPARE(c.lineEdit()->palette().color(QPalette::Base), colour);
        QCOMPARE(c.lineEdit()->palette().color(QPalette::Text), QColor(Qt::black));
        QCOMPARE(painted(c.lineEdit()), colour);
        QCOMPARE(c.currentBrushColor(), colour);
        // Typing recolours too.
        QTest::keyClick(c.lineEdit(), Qt::Key_End);
        // The digit goes after the existing text: "0" becomes "01" and "0.0" becomes "0.01". No
        // row counts as zero after that, so yellow is right for all of them.
        QTest::keyClicks(c.lineEdit(), u"1"_s);
        QCOMPARE(painted(c.lineEdit()), kYellow);
    } else {
        // Without an edit part the colour sits in the button roles of the box's own palette.
        QCOMPARE(c.palette().color(QPalette::Button), colour);
        QCOMPARE(c.palette().color(QPalette::ButtonText), QColor(Qt::black));
        QCOMPARE(c.currentBrushColor(), colour);
    }
}

void tst_ColouredControls::comboListKeepsNormalColours()
{
    CMyCombo c;
    c.addItems({u"0"_s, u"1"_s});
    c.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c));
    QCOMPARE(c.currentBrushColor(), kGreen);
    c.showPopup();
    QTRY_VERIFY(c.view()->isVisible());
    const QColor normal = QApplication::palette(c.view()).color(QPalette::Base);
    QCOMPARE(c.view()->palette().color(QPalette::Base), normal);
    // If the normal colour were the green itself, the comparisons around this line would prove
    // nothing.
    QVERIFY(normal != kGreen);
    // Moves the box to a text that is not zero while its list is open; the list must not follow.
    c.setCurrentIndex(1);
    QCOMPARE(c.view()->palette().color(QPalette::Base), normal);
    c.hidePopup();
}

void tst_ColouredControls::quantityListAfterSwitching_data()
{
    QTest::addColumn<int>("switches"); // times the page switched its boxes off and on first
    QTest::newRow("never switched") << 0;
    QTest::newRow("switched once") << 1;
    QTest::newRow("switched twice") << 2;
}

// A page switches its quantity boxes off and on at every order; the drop-down list still
// opens on an enabled box, enabled itself, and picks what is clicked.
void tst_ColouredControls::quantityListAfterSwitching()
{
    QFETCH(int, switches);
    QWidget page;
    CMyCombo *box = CMyCombo::QuantityBox(&page, 52);
    page.resize(200, 60);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto switchOffAndOn = [box] {
        box->setEnabled(false);
        QVERIFY(!box->isEnabled() && !box->lineEdit()->isEnabled());
        box->setEnabled(true);
        QVERIFY(box->isEnabled() && box->lineEdit()->isEnabled());
    };
    for (int n = 0; n < switches; ++n)
        switchOffAndOn();

    QAbstractItemView *list = box->view();
    auto pick = [&](int row) {
        QTest::keyClick(box->lineEdit(), Qt::Key_F4);
        QTRY_VERIFY(list->isVisible());
        QVERIFY(list->isEnabled());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(box->currentText(), QString::number(row));
    };
    pick(3);
    // Shut without a pick, then switched off and on again: it still opens and picks.
    QTest::keyClick(box->lineEdit(), Qt::Key_F4);
    QTRY_VERIFY(list->isVisible());
    QTest::keyClick(list, Qt::Key_Escape);
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(box->currentText(), u"3"_s);
    switchOffAndOn();
    pick(5);
}

// The list window is given the box's colours when it opens (its list keeps the normal
// ones), however often the box changed colour while it was shut.
void tst_ColouredControls::quantityListWindowTakesBoxColours()
{
    QWidget page;
    CMyCombo *box = CMyCombo::QuantityBox(&page, 52);
    page.resize(200, 60);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QWidget *window = box->view()->window();
    const QColor normal = QApplication::palette(box->view()).color(QPalette::Base);
    for (const QString &text : {u"0"_s, u"4"_s, u"0"_s, u"12"_s}) {
        box->setEditText(u"9"_s);
        box->setEditText(u"0"_s);
        box->setEditText(text);
        const QColor colour = CMyEdit::IsZero(text) ? kGreen : kYellow;
        box->showPopup();
        QTRY_VERIFY(box->view()->isVisible());
        QCOMPARE(window->palette().color(QPalette::Base), colour);
        QCOMPARE(window->palette().color(QPalette::Button), colour);
        QCOMPARE(box->view()->palette().color(QPalette::Base), normal);
        box->hidePopup();
        QTRY_VERIFY(!box->view()->isVisible());
    }
}

void tst_ColouredControls::quantityBoxLooksColoured_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("0") << u"0"_s << true << false << kGreen;
    QTest::newRow("3") << u"3"_s << true << false << kYellow;
    QTest::newRow("0 switched off") << u"0"_s << false << false << kGreen;
    QTest::newRow("12 switched off") << u"12"_s << false << false << kYellow;
    QTest::newRow("0 typed in") << u"0"_s << true << true << kGreen;
    QTest::newRow("7 typed in") << u"7"_s << true << true << kYellow;
}

// Pixel for pixel, a quantity box looks like a plain box whose whole palette carries the
// colour (face, edit part and arrow), on a coloured page, switched on or off, and after
// its verdict changed back and forth.
void tst_ColouredControls::quantityBoxLooksColoured()
{
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    QFETCH(bool, focused);
    QFETCH(QColor, colour);
    QWidget page;
    Ui::applyDialogColours(&page);
    auto *layout = new QHBoxLayout(&page);
    CMyCombo *box = CMyCombo::QuantityBox(&page, 52);
    auto *plain = new QComboBox(&page);
    plain->setEditable(true);
    plain->setInsertPolicy(QComboBox::NoInsert);
    for (int n = 0; n <= 9; ++n)
        plain->addItem(QString::number(n));
    plain->setFixedWidth(52);
    QPalette p = plain->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button})
        p.setColor(role, colour);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText})
        p.setColor(role, Qt::black);
    plain->setPalette(p);
    auto *elsewhere = new QLineEdit(&page);
    layout->addWidget(box);
    layout->addWidget(plain);
    layout->addWidget(elsewhere);
    page.show();
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    // The other verdict first, painted, so that the box must change its colour to get there.
    box->setEditText(CMyEdit::IsZero(text) ? u"5"_s : u"0"_s);
    box->grab();
    box->setEditText(text);
    plain->setEditText(text);
    box->setEnabled(enabled);
    plain->setEnabled(enabled);
    // Each is seen with the focus in it, or with the focus elsewhere on the page.
    auto look = [focused, elsewhere](QComboBox *c) {
        if (focused) {
            c->setFocus();
            c->lineEdit()->deselect();
            c->lineEdit()->setCursorPosition(0);
            if (!c->hasFocus())
                return QImage();
        } else {
            elsewhere->setFocus();
        }
        return c->grab().toImage();
    };
    QCOMPARE(box->currentBrushColor(), colour);
    const QImage shown = look(box);
    const QImage expected = look(plain);
    QVERIFY(!shown.isNull() && !expected.isNull());
    QCOMPARE(shown.size(), expected.size());
    if (!focused) {
        QVERIFY(shown == expected);
        return;
    }
    // With the focus the box is framed in the focus colour; inside the frame it is as the
    // plain box of its colour.
    const int w = FocusFrame::kWidth;
    const QRect inside = QRect(QPoint(), shown.size()).adjusted(w, w, -w, -w);
    QVERIFY(shown.copy(inside) == expected.copy(inside));
    for (int x = 0; x < shown.width(); ++x) {
        for (int y : {0, shown.height() - 1})
            QCOMPARE(shown.pixelColor(x, y), FocusFrame::colour());
    }
}

TAVO_TEST_MAIN(tst_ColouredControls)

#include "tst_colouredcontrols.moc"
