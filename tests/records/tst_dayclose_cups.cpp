// The day's close through the real default printer: in CI a CUPS file queue that writes
// PDF (scripts/start-cups.sh), read back with pdftotext.

#include "DayClosedlg.h"
#include "DayFixture.h"
#include "FileQueue.h"
#include "JIBENdlg.h"
#include "Operator.h"
#include "OrderBook.h"
#include "PdfText.h"
#include "TestEnv.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

class tst_DayCloseCups : public QObject
{
    Q_OBJECT

private slots:
    void printsThroughDefaultQueue();
};

void tst_DayCloseCups::printsThroughDefaultQueue()
{
    REQUIRE_FILE_QUEUE(out);
    const QDateTime before = QFileInfo(out).lastModified();

    TestEnv env;
    Operator::set(u"老板"_s);
    DayFixture day;
    day.write(COrderBook().Connection());
    CJIBENdlg page;
    page.m_fnAdminMode = [] { return true; };
    page.show();
    bool printed = false;
    env.onModal([&](QDialog *dialog) {
        auto *d = qobject_cast<CDayClosedlg *>(dialog);
        if (!d)
            return int(QDialog::Rejected);
        d->show();
        d->m_editCounted->setText(u"88.5"_s);
        d->m_btnPrint->click();
        printed = true;
        return int(QDialog::Rejected);
    });
    page.findChild<QPushButton *>(u"dayclose"_s)->click();
    QVERIFY(printed);
    QCOMPARE(env.takeMessages(), QStringList());

    QVERIFY(FileQueue::waitPrinted(out, before));
    const QString text = PdfText::layout(out).simplified();
    const QStringList lines{u"日结报表 "_s + day.day.toString(u"yyyy-MM-dd"_s), u"营业额(元) 90.0"_s,
                            u"应有现金(元) 90.0"_s, u"实点现金(元) 88.5"_s, u"差额(元) -1.5"_s, u"支出合计 52.0"_s,
                            u"删除点菜（未结账单）"_s, u"修改记录（已结账单）"_s, u"折让: 0.0 → 1.0"_s};
    for (const QString &line : lines)
        QVERIFY2(text.contains(line), qPrintable(line + u" missing from:\n"_s + text));
}

TAVO_TEST_MAIN(tst_DayCloseCups)

#include "tst_dayclose_cups.moc"
