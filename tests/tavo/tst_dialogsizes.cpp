// Every dialog of the program on one emulated screen (TAVO_TEST_SCREEN, "1920x1080", or
// "3840x2160/2" for QT_SCALE_FACTOR=2, "1920x1080@2" for a device pixel ratio of 2):
// CTest runs this suite once per screen.
#include "Backup.h"
#include "Backupdlg.h"
#include "ChangeLogdlg.h"
#include "DayClosedlg.h"
#include "PaymentWaysdlg.h"
#include "Shiftdlg.h"
#include "DayFixture.h"
#include "DlgPrint.h"
#include "FINDdlg.h"
#include "MoveDialogs.h"
#include "Fenleidlg.h"
#include "Login.h"
#include "Operator.h"
#include "OrderBook.h"
#include "PWDdlg.h"
#include "Profile.h"
#include "ReceiptPrinterdlg.h"
#include "DishNotes.h"
#include "KitchenPrintersdlg.h"
#include "NoteDialog.h"
#include "QuickNotesdlg.h"
#include "ScreenSize.h"
#include "TableSetupdlg.h"
#include "TestEnv.h"
#include "Ui.h"
#include "Zhichudlg.h"
#include "addcd2.h"
#include "admininit.h"
#include "danjia.h"
#include "findzc.h"
#include "mmmodify.h"
#include "modidh.h"
#include "modidpm.h"
#include "yinye.h"
#include "yyysz.h"
#include "zhichu.h"

#include <cstdio>
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Class, object name and the first 24 characters of the text, so a fault can be traced to its
// widget. Widgets other than buttons, labels and line edits get an empty text.
QString describe(const QWidget *w)
{
    QString text;
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        text = b->text();
    else if (auto *l = qobject_cast<const QLabel *>(w))
        text = l->text();
    else if (auto *e = qobject_cast<const QLineEdit *>(w))
        text = e->text();
    return u"%1 %2 \"%3\""_s.arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text.left(24));
}

// horizontalAdvance() measures a string as one line, so the text is split first: "ab\nabcd" is as
// wide as "abcd", not as both together.
int widestLine(const QFontMetrics &fm, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(u'\n'))
        widest = qMax(widest, fm.horizontalAdvance(line));
    return widest;
}

// Why a parent cuts off part of w, or empty when none does.
QString clipped(const QWidget *w, const QWidget *dialog)
{
    // Starts in w's own coordinates; each pass shifts it by the child's position into those of the
    // next parent. A widget 50 px wide at x = 80 covers 80 to 129 and is reported in a parent 100
    // px wide.
    QRect rect = w->rect();
    // The dialog's own rectangle is the last one tested, since the loop stops once child is the
    // dialog. The viewport of a scroll area is a parent like the others, so content that reaches
    // past it counts as clipped.
    for (const QWidget *child = w; child != dialog; child = child->parentWidget()) {
        const QWidget *parent = child->parentWidget();
        // Running out of parents before meeting the dialog means that w does not lie beneath it.
        if (!parent)
            return u"outside the dialog"_s;
        rect.translate(child->pos());
        if (!parent->rect().contains(rect))
            return u"clipped by %1 %2 (%3,%4 %5x%6 in %7x%8)"_s
                .arg(QString::fromLatin1(parent->metaObject()->className()), parent->objectName())
                .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())
                .arg(parent->width()).arg(parent->height());
    }
    return {};
}

// A list's header and cells: every text as wide as its column (or its span) allows, a
// wrapped one no taller than its row.
QStringList listFaults(const QTableView *view)
{
    QStringList faults;
    const QAbstractItemModel *model = view->model();
    if (!model)
        return faults;
    const QString name = describe(view);
    // A cell's text keeps the style's margin at each side.
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    // At most the first 200 rows are measured, which bounds the work on a long list.
    const int rows = qMin(model->rowCount(), 200);
    for (int c = 0; c < model->columnCount(); ++c) {
        // Columns that take no room on the screen have nothing to cut off, and their zero width
        // would make every text in them a fault.
        if (view->isColumnHidden(c) || view->columnWidth(c) == 0)
            continue;
        if (!view->horizontalHeader()->isHidden()) {
            const QString head = model->headerData(c, Qt::Horizontal).toString();
            // The header is painted with the style's header margin at both sides, so the text has
            // the column's width less twice that margin.
            const int room = view->columnWidth(c)
                - 2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, view->horizontalHeader());
            if (view->horizontalHeader()->fontMetrics().horizontalAdvance(head) > room)
                faults << u"%1 header \"%2\" wider than its column (%3)"_s.arg(name, head).arg(view->columnWidth(c));
        }
        for (int r = 0; r < rows; ++r) {
            if (view->isRowHidden(r))
                continue;
            const QModelIndex index = model->index(r, c);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            // A spanning cell may use the widths of all its columns and the heights of all its
            // rows; for an ordinary cell both spans are 1 and the sums are just its own column and
            // row.
            int width = 0;
            for (int s = 0; s < view->columnSpan(r, c); ++s)
                width += view->columnWidth(c + s);
            int height = 0;
            for (int s = 0; s < view->rowSpan(r, c); ++s)
                height += view->rowHeight(r + s);
            // A cell may have a font of its own from the model, bold for instance, and has to be
            // measured with that one; otherwise the list's font applies.
            const QVariant fontData = index.data(Qt::FontRole);
            const QFontMetrics fm(fontData.isValid() ? fontData.value<QFont>() : view->font());
            const int room = width - margin;
            bool fits = widestLine(fm, text) <= room;
            if (!fits && view->wordWrap()) {
                // The height of 100000 leaves the wrapping free to go as deep as it needs, so the
                // result tells the height the text wants. With lines of 18 px, three lines need 54
                // px and fail in a row of 40. The width is tested again because wrapping breaks
                // only between words: one word longer than the room still sticks out.
                const QRect wrapped = fm.boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, text);
                fits = wrapped.width() <= room && wrapped.height() <= height;
            }
            if (!fits)
                faults << u"%1 row %2 column %3 \"%4\" does not fit its %5 x %6"_s.arg(name).arg(r).arg(c).arg(text)
                              .arg(width).arg(height);
        }
    }
    return faults;
}

// What of the dialog cannot be seen whole on its screen; each fault names the widget.
QStringList faultsOf(QDialog *dialog, int touchHeight)
{
    // Collects every fault instead of stopping at the first, so one run shows all that is wrong
    // with a dialog. An empty list means that nothing was found.
    QStringList faults;
    const QRect room = dialog->screen()->availableGeometry();
    // frameGeometry() takes in the window's title bar and border, which have to fit on the screen
    // as well.
    const QRect frame = dialog->frameGeometry();
    if (!room.contains(frame))
        faults << u"the dialog's %1,%2 %3x%4 beyond the screen's %5x%6"_s.arg(frame.x()).arg(frame.y())
                      .arg(frame.width()).arg(frame.height()).arg(room.width()).arg(room.height());
    const auto widgets = dialog->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        // Skips hidden widgets and those in a window of their own, such as the drop-down list of a
        // combo box, whose place is not bounded by the dialog.
        if (!w->isVisibleTo(dialog) || w->window() != dialog)
            continue;
        const QString name = describe(w);
        if (const QString why = clipped(w, dialog); !why.isEmpty())
            faults << name + u' ' + why;
        // A box narrower or lower than the least it asks for (the inner edit of a spin box or a
        // combo box goes by its box).
        const QWidget *parent = w->parentWidget();
        const bool inner = qobject_cast<const QAbstractSpinBox *>(parent) || qobject_cast<const QComboBox *>(parent);
        // The three kinds of box a person types or picks in. Other widgets are judged by their
        // text further down, not by their minimum size.
        const bool box = qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w);
        if (box && !inner && (w->width() < w->minimumSizeHint().width() || w->height() < w->minimumSizeHint().height()))
            faults << u"%1 squeezed to %2x%3 below %4x%5"_s.arg(name).arg(w->width()).arg(w->height())
                          .arg(w->minimumSizeHint().width()).arg(w->minimumSizeHint().height());
        const QFontMetrics fm = w->fontMetrics();
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            // Nothing hides sideways; a form shows all of itself, a short list all its rows.
            if (area->horizontalScrollBar()->maximum() > 0)
                faults << name + u" scrolls sideways"_s;
            auto *view = qobject_cast<QTableView *>(w);
            // Anything that is not a table counts as short, a list view of any length included. A
            // table of 20 rows must show them all, while one of 21 may scroll up and down, though
            // not sideways.
            const bool shortList = !view || !view->model() || view->model()->rowCount() <= 20;
            if (shortList && area->verticalScrollBar()->maximum() > 0)
                faults << name + u" scrolls up and down"_s;
            if (view)
                faults << listFaults(view);
            // List views are measured row by row here, since listFaults() takes only tables. The
            // left edge of the row is added because the text starts there and not at the
            // viewport's edge.
            if (auto *list = qobject_cast<QListView *>(w); list && list->model()) {
                for (int r = 0; r < list->model()->rowCount(); ++r) {
                    const QModelIndex index = list->model()->index(r, 0);
                    const QString text = index.data().toString();
                    if (list->visualRect(index).left() + fm.horizontalAdvance(text) > list->viewport()->width())
                        faults << u"%1 row %2 \"%3\" wider than the list"_s.arg(name).arg(r).arg(text);
                }
            }
        }
        // Labels that show a picture are left out, as there is no text to measure.
        if (auto *label = qobject_cast<QLabel *>(w); label && !label->text().isEmpty() && label->pixmap().isNull()) {
            const int m = label->margin();
            const QRect inside = label->contentsRect().marginsRemoved(QMargins(m, m, m, m));
            QString text = label->text();
            // Measured as plain text, or the tags of a rich text would count towards its width.
            if (Qt::mightBeRichText(text)) {
                QTextDocument doc;
                doc.setHtml(text);
                text = doc.toPlainText();
            }
            // A wrapping label is asked what height it needs at its present width. One that does
            // not wrap must hold its widest line and all its lines, with one pixel of grace in
            // height: two lines of 17 px need 34 and pass in 33 but not in 32.
            if (label->wordWrap()) {
                if (label->heightForWidth(label->width()) > label->height())
                    faults << u"%1 wraps taller than its %2 px"_s.arg(name).arg(label->height());
            } else if (widestLine(fm, text) > inside.width() || int(text.count(u'\n') + 1) * fm.height() > inside.height() + 1) {
                faults << u"%1 text larger than its %2x%3"_s.arg(name).arg(inside.width()).arg(inside.height());
            }
        }
        if (auto *button = qobject_cast<QPushButton *>(w)) {
            // The text and the button's frame at each side.
            if (widestLine(fm, button->text()) + 8 > button->width())
                faults << u"%1 text wider than the button's %2 px"_s.arg(name).arg(button->width());
            if (button->height() < touchHeight)
                faults << u"%1 %2 px high, a finger needs %3"_s.arg(name).arg(button->height()).arg(touchHeight);
        }
        // The size hint takes in the indicator beside the text, so comparing the text alone would
        // miss a label cut short at its end.
        if ((qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) && w->sizeHint().width() > w->width())
            faults << u"%1 narrower than its text"_s.arg(name);
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // The text, or the hint shown in its place, with the frame and the edit's own
            // margins at each side.
            const QString text = edit->echoMode() != QLineEdit::Normal ? QString()
                : edit->text().isEmpty()                            ? edit->placeholderText()
                                                                    : edit->text();
            // A password box was given an empty text above and is passed over, since it does not
            // show its characters as typed. For other boxes, a text of 100 px with a frame of 1 px
            // at each side and no text margins needs 100 + 2 + 4 = 106 px.
            const int border = edit->hasFrame() ? 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
            const QMargins m = edit->textMargins();
            if (!text.isEmpty() && fm.horizontalAdvance(text) + border + 4 + m.left() + m.right() > edit->width())
                faults << u"%1 \"%2\" wider than the box's %3 px"_s.arg(name, text).arg(edit->width());
        }
        // Editable combo boxes are not measured here: their inner line edit is a child widget too
        // and goes through the line edit test above.
        if (auto *combo = qobject_cast<QComboBox *>(w); combo && !combo->isEditable() && !combo->currentText().isEmpty()) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = false;
            // The style is asked for the part that holds the text, because the arrow and the frame
            // take some of the combo box's width.
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            if (fm.horizontalAdvance(combo->currentText()) > field.width())
                faults << u"%1 \"%2\" wider than its field's %3 px"_s.arg(name, combo->currentText()).arg(field.width());
        }
    }
    return faults;
}

} // namespace

// Opens each dialog as a data row of its own and fails it with the list of what faultsOf() finds.
// init() builds a fresh environment and a fresh day of orders for every row, so what one dialog
// stores or switches does not reach the next.
class tst_DialogSizes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void dialogs_data();
    void dialogs();
    void messageBox();

private:
    // Held by pointer so that it can be torn down and built anew around each row.
    std::unique_ptr<TestEnv> m_env;
    // Keeps the ids of the orders it wrote; the dialogs that work on one order look it up by them.
    DayFixture m_day;
    // The screen's size in the dialogs' pixels, read once in initTestCase(). The expected font
    // size and touch height are worked out from it.
    QSize m_screen;
};

void tst_DialogSizes::initTestCase()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    m_screen = screen->size();
    qInfo("screen %dx%d, %g device pixels to a pixel", m_screen.width(), m_screen.height(), screen->devicePixelRatio());
    QVERIFY(!m_screen.isEmpty());
    // A run at scale 2 is one: two device pixels to each of the dialogs' pixels.
    const QString wanted = qEnvironmentVariable("TAVO_TEST_SCREEN");
    // Either suffix must come out as a ratio of 2 and a plain size as 1. main() accepts other
    // numbers after the sign, but a run with "@3" stops here.
    QCOMPARE(screen->devicePixelRatio(), wanted.contains(u'@') || wanted.contains(u'/') ? 2.0 : 1.0);
}

void tst_DialogSizes::init()
{
    // Comes first: the constructor empties the profile, so the shop's name and telephone written
    // before it would be lost, and the database opened below is the copy it registers.
    m_env = std::make_unique<TestEnv>();
    Profile::WriteProfileString(u"xxx"_s, u"dpname"_s, u"柳塘巷小吃店"_s);
    Profile::WriteProfileString(u"xxx"_s, u"dpdh"_s, u"0591-87654321"_s);
    // Set again for every row, because the rows "营业员日结" and "交班" switch the operator to "小王".
    Operator::set(u"老板"_s);
    // A day of a shop: two clerks, open, deleted and corrected orders, expenses.
    m_day = DayFixture();
    m_day.write(COrderBook().Connection());
    // As the program does for the screen its window is made for.
    ScreenSize::Apply(ScreenSize::Of(m_screen));
}

// The old environment has to go before init() makes the next one. Assigning over it would build
// the new one first, and the destructor of the old would then remove the Ui handlers the new one
// had just installed.
void tst_DialogSizes::cleanup() { m_env.reset(); }

// Each name is both the row's label and the key dialogs() looks up in its map. A name missing
// there makes at() throw, so a new dialog has to be entered in both places.
void tst_DialogSizes::dialogs_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"其它菜单", "结账", "登录", "初始化", "日结报表", "营业员日结", "查询", "支出查询",
                             "营业员设置", "修改口令", "修改密码", "店名", "电话", "分类", "支出分类", "营业项目",
                             "单价", "支出项目", "桌台设置", "小票打印机", "备份与恢复", "操作记录", "口味备注设置",
                             "厨房打印机", "备注", "收款方式设置", "交班", "换桌", "并单", "分单"})
        QTest::newRow(name) << QString::fromUtf8(name);
}

void tst_DialogSizes::dialogs()
{
    QFETCH(QString, name);
    // Several of the makers below rely on this order, and "分单" dereferences it without a test of
    // its own, so the row stops here if it is not in the books.
    QVERIFY(COrderBook().Find(m_day.c));
    const Database::Handle books = COrderBook().Connection();
    // The map holds functions, not dialogs, so only the maker of the current row runs. That keeps
    // side effects, such as another operator or a saved printer, to the rows that want them.
    const std::map<QString, std::function<QDialog *(QWidget *)>> make = {
        {u"其它菜单"_s, [](QWidget *p) { return new Caddcd2(0, p); }},
        {u"结账"_s, [this](QWidget *p) {
             // A settled order of three dishes, a discount and other dishes, reprinted.
             auto *d = new CDlgPrint(p);
             if (const std::optional<OrderRow> order = COrderBook().Find(m_day.c))
                 d->SetReprint(*order);
             return d;
         }},
        {u"登录"_s, [](QWidget *p) { return new CLogin(p); }},
        {u"初始化"_s, [](QWidget *p) { return new Cadmininit(p); }},
        {u"日结报表"_s, [books](QWidget *p) { return new CDayClosedlg(books, true, p); }},
        {u"营业员日结"_s, [books](QWidget *p) { Operator::set(u"小王"_s); return new CDayClosedlg(books, false, p); }},
        {u"查询"_s, [](QWidget *p) { return new CFINDdlg(p); }},
        {u"支出查询"_s, [](QWidget *p) { return new Cfindzc(p); }},
        {u"营业员设置"_s, [](QWidget *p) { return new Cyyysz(p); }},
        {u"修改口令"_s, [](QWidget *p) { return new CPWDdlg(p); }},
        {u"修改密码"_s, [](QWidget *p) { return new Cmmmodify(p); }},
        {u"店名"_s, [](QWidget *p) { return new Cmodidpm(p); }},
        {u"电话"_s, [](QWidget *p) { return new Cmodidh(p); }},
        {u"分类"_s, [](QWidget *p) { return new CFenleidlg(p); }},
        {u"支出分类"_s, [](QWidget *p) { return new CZhichudlg(p); }},
        {u"营业项目"_s, [](QWidget *p) { auto *d = new Cyinye(p); d->OnInitDialog(); return d; }},
        {u"单价"_s, [](QWidget *p) { auto *d = new Cdanjia(p); d->OnInitDialog(); return d; }},
        {u"支出项目"_s, [](QWidget *p) { auto *d = new Czhichu(p); d->OnInitDialog(); return d; }},
        {u"桌台设置"_s, [books](QWidget *p) { auto *d = new CTableSetupdlg(books, p); d->OnInitDialog(); return d; }},
        {u"小票打印机"_s, [](QWidget *p) { return new CReceiptPrinterdlg(p); }},
        {u"口味备注设置"_s, [books](QWidget *p) { return new CQuickNotesdlg(books, p); }},
        {u"厨房打印机"_s, [](QWidget *p) {
             // The dialog is handed nothing but its parent, so the printer is saved before the
             // dialog is built.
             KitchenPrint::Printer noodles;
             noodles.name = u"面档"_s;
             noodles.queue = u"TAVO_KITCHEN_NOODLE"_s;
             noodles.all = false;
             noodles.groups = {2};
             KitchenPrint::save({noodles});
             return new CKitchenPrintersdlg(p);
         }},
        {u"备注"_s, [](QWidget *p) {
             return new CNoteDialog(u"备注"_s, u"“牛肉面”的备注："_s, CDishNotes::DefaultQuickNotes(), u"不要辣，多放香菜"_s, p);
         }},
        {u"交班"_s, [books](QWidget *p) { Operator::set(u"小王"_s); return new CShiftdlg(books, p); }},
        {u"收款方式设置"_s, [books](QWidget *p) { auto *d = new CPaymentWaysdlg(books, p); d->OnInitDialog(); return d; }},
        {u"备份与恢复"_s, [books](QWidget *p) { return new CBackupdlg(books->path(), p); }},
        // The moves of an open order, on the day's order of three dishes.
        {u"换桌"_s, [this](QWidget *p) { return new CMoveTabledlg(u"5号"_s, m_day.c, {u"1号"_s, u"5号"_s, u"12号"_s}, p); }},
        {u"并单"_s, [this](QWidget *p) {
             // The three orders of the day, each under the same table label; an id that is not
             // found is left out.
             std::vector<OpenOrder> orders;
             for (const qint64 id : {m_day.a, m_day.b, m_day.c})
                 if (const std::optional<OrderRow> o = COrderBook().Find(id))
                     orders.push_back({*o, u"8号"_s, ExtraPair()});
             return new CJoindlg(u"5号"_s, m_day.c, orders, MenuNames::Read(), p);
         }},
        {u"分单"_s, [this](QWidget *p) {
             LoadedOrder loaded;
             loaded.id = m_day.c;
             loaded.row = *COrderBook().Find(m_day.c);
             loaded.table = u"5号"_s;
             return new CSplitdlg(loaded, ExtraPair(), MenuNames::Read(), {u"1号"_s, u"5号"_s}, p);
         }},
        {u"操作记录"_s, [books](QWidget *p) {
             auto *d = new CChangeLogdlg(books, p);
             // Clicked before the dialog is shown, so that the result is in place when the sizes
             // are measured.
             d->findChild<QPushButton *>(u"2013"_s)->click(); // the day's changes
             return d;
         }},
    };
    // Has to happen before the maker runs, and a copy that could not be made ends the row here.
    if (name == u"备份与恢复"_s) // a copy of the day's books to list
        QVERIFY(!Backup::make(books->path(), QDateTime::currentDateTime()).path.isEmpty());
    // The main window the dialogs open over, as the program shows it: the whole screen.
    QWidget window;
    window.setGeometry(window.screen()->availableGeometry());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Declared after window and therefore destroyed before it. The other way round, the window
    // would delete the dialog as its child and the pointer would delete it a second time.
    std::unique_ptr<QDialog> dialog(make.at(name)(&window));
    dialog->show();
    // Positions and sizes are final only once the window is up, so nothing is measured before
    // this.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // Let the layouts and the scroll bars settle.
    QCoreApplication::processEvents();

    // Text as large as the screen's.
    QCOMPARE(QFontInfo(dialog->font()).pixelSize(), ScreenSize::FontPixels(m_screen));
    // Kept until after the picture is taken, so a dialog with faults still leaves one to look at.
    const QStringList faults = faultsOf(dialog.get(), ScreenSize::TouchHeight(m_screen));
    if (const QString dir = qEnvironmentVariable("TAVO_SHOT_DIR"); !dir.isEmpty()) {
        const qreal ratio = dialog->screen()->devicePixelRatio();
        dialog->grab().save(QDir(dir).filePath(u"dialog-%1-%2x%3%4.png"_s.arg(name).arg(m_screen.width()).arg(m_screen.height())
                                                   .arg(ratio > 1 ? u"@%1"_s.arg(ratio) : QString())));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(u"%1 x %2:\n    "_s.arg(dialog->width()).arg(dialog->height()) + faults.join(u"\n    "_s)));
}

// A message box as the program shows it (no test seam): its text and buttons in full, the
// buttons touch-high from 1366 x 768 up.
void tst_DialogSizes::messageBox()
{
    QStringList faults;
    bool seen = false;
    QTimer answer;
    // Ui::messageBox() returns only after the box is answered, so the box is examined and answered
    // from a timer that fires while it is open.
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Not up yet: the timer keeps running and looks again 10 ms later.
        if (!box || !box->isVisible())
            return;
        // Stopped at once, so that the box is examined and clicked a single time.
        answer.stop();
        seen = true;
        // Measured before the click, as the box closes with it.
        faults = faultsOf(box, ScreenSize::TouchHeight(m_screen));
        box->button(QMessageBox::Ok)->click();
    });
    answer.start(10);
    // init() made a TestEnv whose handler would answer in place of the box; with an empty one the
    // real box appears.
    Ui::setMessageHandler({});
    const auto answered = Ui::messageBox(CDayClosedlg::PrintFailureText(u"打印机 RECEIPTS 停用了"_s),
                                         QMessageBox::Ok | QMessageBox::Cancel);
    // Without this, a box that never came up would leave the fault list empty and look like a
    // pass.
    QVERIFY(seen);
    QCOMPARE(answered, QMessageBox::Ok);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n    "_s)));
}

// The screen is the offscreen platform's, configured before the application starts.
int main(int argc, char **argv)
{
    // Must precede QApplication, as must all the environment settings below; that is why this
    // program has its own main() and does not use TAVO_TEST_MAIN.
    TestEnv::isolateProfile();
    const QString wanted = qEnvironmentVariable("TAVO_TEST_SCREEN", u"1024x768"_s);
    // "3840x2160/2" gives 3840, 2160, "/" and 2, while "1024x768" leaves the last two groups
    // empty. Anything else is refused with exit code 2.
    const QRegularExpressionMatch m = QRegularExpression(u"^(\\d+)x(\\d+)(?:([@/])(\\d+))?$"_s).match(wanted);
    if (!m.hasMatch()) {
        std::fprintf(stderr, "TAVO_TEST_SCREEN: %s\n", qPrintable(wanted));
        return 2;
    }
    // The two signs take different ways to a ratio of 2: "@" puts the number into the screen's own
    // description below, while "/" hands it to Qt as a scale factor and leaves the described ratio
    // at 1.
    const bool ratio = m.captured(3) == u"@"_s;
    if (m.captured(3) == u"/"_s)
        qputenv("QT_SCALE_FACTOR", m.captured(4).toLatin1());
    // Lives until main() returns, so the file is there when QApplication starts the platform
    // plugin.
    QTemporaryDir config;
    const QString file = config.filePath(u"screen.json"_s);
    QFile json(file);
    if (!json.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return 2;
    }
    json.write(u"{\"screens\": [{\"name\": \"tavo\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, \"dpr\": %3}]}"_s
                   .arg(m.captured(1), m.captured(2), ratio ? m.captured(4) : u"1"_s)
                   .toUtf8());
    // Closing writes out what is still buffered; the plugin reads the file by its name and needs
    // it complete.
    json.close();
    // Replaces any platform set from outside, so the suite runs on the described screen wherever
    // it is started.
    qputenv("QT_QPA_PLATFORM", u"offscreen:configfile=%1"_s.arg(file).toLocal8Bit());
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"tavo"_s);
    tst_DialogSizes t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_dialogsizes.moc"
