/*
 * Checks that the header of a CReportList has the right height after changes to rows, fonts and
 * columns. Each data row carries a function that makes one change and says whether the header must
 * grow by it. The test lays out the same small list before and after the change, then compares the
 * height with Qt's own measure and with the earlier height.
 */
#include "ReportList.h"
#include "TestEnv.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include <functional>

// The column headers' height is kept between layouts; whatever changes it must show in the
// list as Qt's own measure of the headers gives it.
class tst_ReportList : public QObject
{
    Q_OBJECT

private slots:
    void headerHeightFollows_data();
    void headerHeightFollows();
};

namespace {

using Change = std::function<void(CReportList &)>;

void setUp(CReportList &list)
{
    list.resize(500, 300);
    list.InsertColumn(0, QStringLiteral("编号"), 60);
    list.InsertColumn(1, QStringLiteral("桌号"), 80);
    list.InsertColumn(2, QStringLiteral("金额(元)"), 80);
    list.SetStretchColumn(1);
    list.AppendRow({QStringLiteral("1"), QStringLiteral("1号"), QStringLiteral("6.0")});
}

int headerHeight(CReportList &list)
{
    // A widget gets its final layout only when shown and when pending events are handled; without
    // both the height could be one from before the change.
    list.show();
    QCoreApplication::processEvents();
    return list.horizontalHeader()->height();
}

} // namespace

void tst_ReportList::headerHeightFollows_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("taller");

    QTest::newRow("rows added and taken") << Change([](CReportList &l) {
        for (int i = 0; i < 5; ++i)
            l.AppendRow({QString::number(i + 2), QStringLiteral("2号"), QStringLiteral("8.0")});
        l.DeleteItem(0);
    }) << false;
    QTest::newRow("new set of rows") << Change([](CReportList &l) {
        l.SetRows({{QStringLiteral("9"), QStringLiteral("3号"), QStringLiteral("1.0")}});
    }) << false;
    QTest::newRow("larger font") << Change([](CReportList &l) {
        QFont f = l.font();
        // pixelSize is -1 for a font set in points, and doubling that would be no size, so 32 is
        // used instead.
        f.setPixelSize(f.pixelSize() > 0 ? f.pixelSize() * 2 : 32);
        l.setFont(f);
    }) << true;
    QTest::newRow("larger header font") << Change([](CReportList &l) {
        QFont f = l.horizontalHeader()->font();
        f.setPixelSize(40);
        l.horizontalHeader()->setFont(f);
    }) << true;
    QTest::newRow("a column with a header of two lines") << Change([](CReportList &l) {
        l.InsertColumn(3, QStringLiteral("备\n注"), 60);
    }) << true;
}

void tst_ReportList::headerHeightFollows()
{
    QFETCH(Change, change);
    QFETCH(bool, taller);

    CReportList list;
    setUp(list);
    const int before = headerHeight(list);
    change(list);
    const int after = headerHeight(list);

    QHeaderView *header = list.horizontalHeader();
    // The qualified call goes past any override in the header's class, so a kept height is
    // compared with a newly computed one.
    QCOMPARE(after, header->QHeaderView::sizeHint().height());
    QCOMPARE(header->sizeHint(), header->QHeaderView::sizeHint());
    QCOMPARE(after > before, taller);
}

TAVO_TEST_MAIN(tst_ReportList)
#include "tst_reportlist.moc"
