#include "TestEnv.h"
#include "MyCombo.h"
#include "MyEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QColor kGreen(0, 255, 0);
const QColor kYellow(255, 255, 0);
const QColor kLightGreen(100, 200, 100);
const QColor kOlive(200, 200, 100);

enum State { Editable, ReadOnly, Disabled };

// The colour painted inside the field, clear of the text and the frame.
QColor painted(QWidget *w)
{
    return w->grab().toImage().pixelColor(w->width() - 5, w->height() / 2);
}

} // namespace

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
};

void tst_ColouredControls::edit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<State>("state");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("0") << u"0"_s << Editable << kGreen;
    QTest::newRow("0.0") << u"0.0"_s << Editable << kGreen;
    QTest::newRow("00") << u"00"_s << Editable << kYellow;
    QTest::newRow("0.00") << u"0.00"_s << Editable << kYellow;
    QTest::newRow("empty") << QString() << Editable << kYellow;
    QTest::newRow("2.5") << u"2.5"_s << Editable << kYellow;
    QTest::newRow("read-only 0") << u"0"_s << ReadOnly << kLightGreen;
    QTest::newRow("read-only 0.0") << u"0.0"_s << ReadOnly << kLightGreen;
    QTest::newRow("read-only 00") << u"00"_s << ReadOnly << kOlive;
    QTest::newRow("read-only empty") << QString() << ReadOnly << kOlive;
    QTest::newRow("read-only 2.5") << u"2.5"_s << ReadOnly << kOlive;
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
    e.setEnabled(state != Disabled);
    e.setText(text);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));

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
    e.setReadOnly(true);
    QCOMPARE(painted(&e), kOlive);
    e.setText(u"0.0"_s);
    QCOMPARE(painted(&e), kLightGreen);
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
        QTest::keyClicks(c.lineEdit(), u"1"_s);
        QCOMPARE(painted(c.lineEdit()), kYellow);
    } else {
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
    QVERIFY(normal != kGreen);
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

TAVO_TEST_MAIN(tst_ColouredControls)

#include "tst_colouredcontrols.moc"
