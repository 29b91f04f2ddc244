// tavo_benchgen <delivered.uvu> <out.uvu> [years=5]
//
// Copies the delivered database and fills it with years of a busy shop's books
// ending today: settled orders (some with extra dishes, kept as the checkout keeps them),
// daily expenses and a handful of open orders today. The same seed gives the same books for the same
// end date, so benchmark runs compare like with like.

#include "Catalogue.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Slots are numbered from 1, so per-slot arrays have 39 entries and leave entry 0 unused. On an
// order, slots 1 to 36 are dishes, 37 carries the extra-dish sum and 38 the deduction.
constexpr int kSlots = 38;


// Columns by slot come from the catalogue the program itself uses.
using Catalogue::priceColumn;
using Catalogue::qtyColumn;
constexpr auto expenseCountColumn = Catalogue::countColumn;
constexpr auto expenseAmountColumn = Catalogue::amountColumn;

// Own generator (splitmix64) so the books do not depend on the standard library's
// distribution algorithms.
class Rng
{
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}
    // The state only steps by a constant, with wraparound intended, and the mixing works on a
    // copy. Every draw moves the sequence on, so adding, dropping or reordering one draw anywhere
    // changes all the books after it.
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The top 53 bits times 2^-53 fit a double exactly, so the result never rounds up to 1.0;
    // below() relies on that to stay under n.
    double real() { return double(next() >> 11) * (1.0 / 9007199254740992.0); } // [0, 1)
    int below(int n) { return int(real() * n); }                                 // [0, n)
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }              // [lo, hi]
    bool chance(double p) { return real() < p; }
    // Picks index i with probability w[i] / sum, so weights need not add up to 100. With 40, 35,
    // 15, 7, 2, 1 and r = 60, the first step leaves 20, which is below 35, so the result is 1. The
    // strict comparison passes over a zero weight.
    int weighted(const double *w, int n)
    {
        double sum = 0;
        for (int i = 0; i < n; ++i)
            sum += w[i];
        double r = real() * sum;
        for (int i = 0; i < n; ++i) {
            if (r < w[i])
                return i;
            r -= w[i];
        }
        // Reached when rounding in the subtractions leaves r too large for the last weight, or
        // when all weights are zero.
        return n - 1;
    }

private:
    std::uint64_t m_state;
};

// The price of a typed amount goes through its one-decimal text on the ordering page.
double oneDecimal(double v)
{
    return QString::number(v, 'f', 1).toDouble();
}

// secondOfDay must stay below 86400, as nothing carries into the date. 45296 gives 12:34:56; the
// zero padding makes the texts sort in time order.
QString stamp(const QDate &d, int secondOfDay)
{
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                             secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
}

struct NameRow {
    std::array<QString, kSlots + 1> name; // 1-based
};
struct PriceRow {
    std::array<double, kSlots + 1> price{}; // 1-based
};

// One 主体表 or 暂存表 row in menu-slot order.
struct OrderRow {
    QString time;
    // In an extra-dish row this field is a link instead of a name: the first row holds the order's
    // number, the second a z and the first row's number.
    QString clerk; // [桌号]
    std::array<int, kSlots + 1> qty{};
    std::array<double, kSlots + 1> price{};
    double total = 0;
};

struct ExpenseRow {
    QString time;
    QString note = QStringLiteral(""); // the page stores an empty note as empty text
    std::array<int, kSlots + 1> count{};
    std::array<double, kSlots + 1> amount{};
};

// The half-written output, removed when the run fails.
QString g_partial;

// std::exit does not run the destructors of local objects, so the unfinished file has to be
// removed here. g_partial is empty before the copy starts and after the rename, and then nothing
// is deleted.
[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "tavo_benchgen: %s\n", qPrintable(what));
    if (!g_partial.isEmpty())
        QFile::remove(g_partial);
    std::exit(1);
}

void exec(QSqlQuery &q)
{
    if (!q.exec())
        fail(q.lastError().text());
}

void exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        fail(sql + QStringLiteral(": ") + q.lastError().text());
}

// A prepared insert. Qt keeps bound values between runs and binding is by far the
// dearest step, so a value is bound only when it differs from the previous row's.
class Insert
{
public:
    // The order of columns fixes the positions that set() takes; three columns give the marks
    // ?,?,?.
    Insert(QSqlDatabase &db, const QString &table, const QStringList &columns) : m_query(db)
    {
        const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','));
        if (!m_query.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                                 .arg(table, columns.join(QLatin1Char(',')), marks)))
            fail(m_query.lastError().text());
        // The entries start as invalid variants, so the first set() of each position always binds.
        m_bound.resize(columns.size());
    }

    // A null QString would be stored as NULL: pass empty texts as QStringLiteral("").
    void set(int pos, const QVariant &value)
    {
        QVariant &last = m_bound[pos];
        // The type is compared too, because QVariant can find an int 1 equal to a double 1.0, and
        // the column would then keep the earlier row's type.
        if (last.isValid() && last.metaType() == value.metaType() && last == value)
            return;
        m_query.bindValue(pos, value);
        last = value;
    }

    // A position not set since the last run is stored again with its old value, so callers set
    // every column for every row. The returned row number links the other tables to an order.
    qint64 run()
    {
        exec(m_query);
        return m_query.lastInsertId().toLongLong();
    }

private:
    QSqlQuery m_query;
    // Must mirror what the query holds: a value bound past set() would make a later set() skip a
    // binding it needs.
    std::vector<QVariant> m_bound;
};

// Fills the books through prepared inserts, one day after another. The catalogue must be loaded
// and the inserts prepared before the first day, and the caller holds the transaction around
// run().
class Generator
{
public:
    Generator(QSqlDatabase &db, int years) : m_db(db), m_years(years), m_rng(20240315u) {}

    void run()
    {
        loadCatalogue();
        prepare();
        const QDate today = QDate::currentDate();
        // Both ends count: one year runs from the day after today's date last year up to today,
        // 365 or 366 days.
        const QDate first = today.addYears(-m_years).addDays(1);
        const qint64 days = first.daysTo(today) + 1;
        for (qint64 i = 0; i < days; ++i) {
            const QDate d = first.addDays(i);
            // Runs from 0 on the first day to 1 on the last; the test avoids dividing by zero for
            // a single day.
            const double progress = days > 1 ? double(i) / double(days - 1) : 1.0;
            generateDay(d, progress, d == today);
        }
    }

    // orders includes the open ones. extraPairs counts pairs of rows kept for open orders, while
    // soldExtras counts settled orders with extras, not their dishes.
    qint64 orders = 0, openOrders = 0, extraPairs = 0, soldExtras = 0, expenses = 0;

private:
    // Working hours: weights of the hours 7..20.
    static constexpr double kHourWeight[14] = {6, 8, 5, 4, 14, 16, 9, 3, 3, 4, 10, 12, 7, 4};

    // How often each menu slot 1..36 is ordered, at breakfast and at the other hours.
    static constexpr double kBreakfast[36] = {
        10, 8, 5, 3, 2, 2, 4, 2,           // dumplings and wontons
        12, 4, 3, 2, 3, 3, 2, 2,           // noodles
        .5, .5, .5, .5, .5, .5, .5, .5,    // stews
        0, 0, .5, .5, 8, 1, 1, 1,          // rice boxes, greens, marinated
        10, .5, 0, 1,                      // drinks
    };
    // Entry i belongs to slot i + 1, as in the breakfast table. Only the proportions within one
    // table matter.
    static constexpr double kMeal[36] = {
        8, 5, 4, 3, 3, 2, 3, 2,
        10, 3, 4, 4, 4, 2, 3, 3,
        6, 5, 4, 3, 2, 2, 3, 2,
        9, 5, 4, 3, 3, 3, 3, 4,
        2, 3, 3, 2,
    };

    void loadCatalogue()
    {
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("select * from 项目表 order by 序号")))
            fail(q.lastError().text());
        std::vector<NameRow> names;
        while (q.next()) {
            NameRow r;
            // Columns are read by position: column n is slot n, and column 0 is skipped. A changed
            // column order in the table would shift every name.
            for (int n = 1; n <= kSlots; ++n)
                r.name[n] = q.value(n).toString();
            names.push_back(r);
        }
        if (!q.exec(QStringLiteral("select * from 单价表 order by 编号")))
            fail(q.lastError().text());
        std::vector<PriceRow> prices;
        while (q.next()) {
            PriceRow r;
            for (int n = 1; n <= kSlots; ++n)
                r.price[n] = q.value(n).toDouble();
            prices.push_back(r);
        }
        // Rows by position, as the pages take them.
        if (names.size() < 4 || prices.size() < 3)
            fail(QStringLiteral("expected 4 rows in 项目表 and 3 in 单价表 (a database of the current layout)"));
        // Positions count from both ends: with five name rows, the main menu is the fourth, the
        // second extra group the fifth, and the third is not used. Expenses have no price row, so
        // the first price row belongs to the first extra group.
        m_expenseNames = names.front();
        m_extra1Names = names[1];
        m_mainNames = names[names.size() - 2];
        m_extra2Names = names.back();
        m_extra1Prices = prices.front();
        m_mainPrices = prices[prices.size() - 2];
        m_extra2Prices = prices.back();
        // Without a single usable dish all weights would be zero, and weighted() would put slot 36
        // on every order.
        bool priced = false;
        for (int n = 1; n <= 36; ++n)
            priced = priced || inUse(m_mainNames, m_mainPrices, n);
        if (!priced)
            fail(QStringLiteral("the main menu has no named dish with a price"));
    }

    // The column lists must keep the order in which the insert() methods set their values: price
    // before quantity for orders, but count before amount for expenses.
    void prepare()
    {
        QStringList cols{QStringLiteral("时间"), QStringLiteral("桌号")};
        for (int n = 1; n <= kSlots; ++n)
            cols << priceColumn(n) << qtyColumn(n);
        cols << QStringLiteral("合计");
        // Orders and extra-dish rows share one column list of 79 names (2 + 2 * 38 + 1), which
        // lets one insert() serve both tables.
        m_insOrder = std::make_unique<Insert>(m_db, QStringLiteral("主体表"), cols);
        m_insExtra = std::make_unique<Insert>(m_db, QStringLiteral("暂存表"), cols);

        QStringList ecols{QStringLiteral("名称B"), QStringLiteral("名称C")};
        for (int n = 1; n <= kSlots; ++n)
            ecols << expenseCountColumn(n) << expenseAmountColumn(n);
        ecols << QStringLiteral("其它13");
        m_insExpense = std::make_unique<Insert>(m_db, QStringLiteral("支出表"), ecols);

        m_insSold = std::make_unique<Insert>(m_db, QStringLiteral("售出加菜表"),
                                             QStringList{QStringLiteral("单号"), QStringLiteral("页"), QStringLiteral("位"),
                                                         QStringLiteral("数量"), QStringLiteral("单价")});

        // The rows written here are no accounts: USER gets the label of an occupied table and
        // PASSWORD the number of its open order, as text.
        m_insTable = std::make_unique<Insert>(m_db, QStringLiteral("PASSWORD"),
                                              QStringList{QStringLiteral("USER"), QStringLiteral("PASSWORD"),
                                                          QStringLiteral("ID")});
    }

    static qint64 insert(Insert &ins, const OrderRow &r)
    {
        int i = 0;
        ins.set(i++, r.time);
        ins.set(i++, r.clerk);
        for (int n = 1; n <= kSlots; ++n) {
            ins.set(i++, r.price[n]);
            ins.set(i++, r.qty[n]);
        }
        ins.set(i++, r.total);
        return ins.run();
    }

    void insert(const ExpenseRow &r)
    {
        int i = 0;
        m_insExpense->set(i++, r.time);
        m_insExpense->set(i++, r.note);
        // The row's total is summed here from the amounts, so the code that fills an ExpenseRow
        // need not keep one.
        double total = 0;
        for (int n = 1; n <= kSlots; ++n) {
            m_insExpense->set(i++, r.count[n]);
            m_insExpense->set(i++, r.amount[n]);
            total += r.amount[n];
        }
        m_insExpense->set(i++, total);
        m_insExpense->run();
        ++expenses;
    }

    // A slot counts only with both a name and a price above zero; names and prices must come from
    // the same menu.
    static bool inUse(const NameRow &names, const PriceRow &prices, int slot)
    {
        return !names.name[slot].isEmpty() && prices.price[slot] > 0;
    }

    void generateDay(const QDate &d, double progress, bool isToday)
    {
        const bool weekend = d.dayOfWeek() >= 6;
        // On a plain weekday at the end of the range, 112 * 1.1 = 123.2, and the last factor of
        // 0.85 to 1.15 spreads that to about 105 to 142 orders.
        double n = weekend ? 145 : 112;
        n *= 0.9 + 0.2 * progress;          // the shop got busier over the years
        if (m_rng.chance(0.1))
            n *= 1.25 + 0.2 * m_rng.real(); // market days, holidays
        n *= 0.85 + 0.3 * m_rng.real();
        const int count = int(std::lround(n));

        // Two shifts, each with its own clerk, rotating by day.
        const QString morning = m_clerks[d.toJulianDay() % 2];
        // The morning clerk changes daily and the evening clerk every second day, so all four
        // pairings come round in four days: 0 and 2, 1 and 2, 0 and 3, 1 and 3.
        const QString evening = m_clerks[2 + (d.toJulianDay() / 2) % 2];

        std::vector<int> seconds(count);
        for (int &s : seconds) {
            const int hour = 7 + m_rng.weighted(kHourWeight, 14);
            s = hour * 3600 + m_rng.below(3600);
        }
        // Sorted before any insert, so that row numbers rise with the time of the order.
        std::sort(seconds.begin(), seconds.end());

        for (int s : seconds)
            generateOrder(d, s, s < 14 * 3600 ? morning : evening, false, 0.05);

        if (isToday) {
            // Still eating: open orders at the end of the day, each with its table label.
            const int open = m_rng.between(3, 6);
            // A full shuffle of the nine labels; the first three to six are then taken, so no
            // table gets two open orders.
            std::array<int, 9> tables{1, 2, 3, 4, 5, 6, 7, 8, 9};
            for (int i = 8; i > 0; --i)
                std::swap(tables[i], tables[m_rng.below(i + 1)]);
            // Open orders start a minute after the last settled one, and not before 20:01. The
            // latest possible is 20:59:59 plus 60 plus 6 * 300 seconds, 21:30:59, so the date
            // never runs over.
            int s = std::max(seconds.empty() ? 20 * 3600 : seconds.back(), 20 * 3600) + 60;
            for (int i = 0; i < open; ++i) {
                s += m_rng.between(30, 300);
                const qint64 id = generateOrder(d, s, evening, true, 0.3);
                m_insTable->set(0, QStringLiteral("%1号").arg(tables[i]));
                m_insTable->set(1, QString::number(id));
                m_insTable->set(2, QStringLiteral(""));
                m_insTable->run();
            }
        }

        generateExpenses(d);
    }

    // Stores one order (and its extra-dish pair, if any); returns its 编号.
    qint64 generateOrder(const QDate &d, int second, const QString &clerk, bool open, double extraChance)
    {
        OrderRow o;
        o.time = stamp(d, second);
        o.clerk = clerk;
        // Prices are stored for every slot, ordered or not. Slot 37 keeps the menu's price unless
        // extras replace it below; slot 38 is always overwritten.
        for (int n = 1; n <= kSlots; ++n)
            o.price[n] = m_mainPrices.price[n];
        // Both special slots count once, so their price alone is the amount they add or take off.
        o.qty[37] = 1;
        o.qty[38] = 1;

        const double *weights = second < 10 * 3600 ? kBreakfast : kMeal;
        double w[36];
        for (int i = 0; i < 36; ++i)
            w[i] = inUse(m_mainNames, m_mainPrices, i + 1) ? weights[i] : 0.0;
        // Index 34 is slot 35. Doubling after the zeroing above keeps a dish that is not in use at
        // zero.
        if (second >= 17 * 3600)
            w[34] *= 2; // beer with dinner
        static constexpr double kLines[6] = {40, 35, 15, 7, 2, 1};
        const int lines = 1 + m_rng.weighted(kLines, 6);
        for (int l = 0; l < lines; ++l) {
            const int slot = 1 + m_rng.weighted(w, 36);
            static constexpr double kQty[6] = {75, 18, 5, 1, .6, .4};
            // Two lines may draw the same slot; their quantities then add up, as an order has one
            // quantity per slot.
            o.qty[slot] += 1 + m_rng.weighted(kQty, 6);
        }

        OrderRow extra1, extra2;
        double extras = 0;
        const bool hasExtras = m_rng.chance(extraChance);
        if (hasExtras) {
            extras = pickExtras(extra1, extra2);
            o.price[37] = oneDecimal(extras);
        }

        // Slot 37 is included, so the extras are part of the gross and any discount in tenths
        // applies to them too. The deduction slot is left out.
        double gross = 0;
        for (int n = 1; n <= 37; ++n)
            gross += o.qty[n] * o.price[n];
        double deduction = 0;
        if (m_rng.chance(0.03)) {
            if (m_rng.chance(0.6))
                deduction = oneDecimal(m_rng.between(1, 2) * gross / 10.0); // 9 or 8 tenths
            else
                deduction = m_rng.between(1, 5);                           // round the bill down
            // A deduction that would eat up the whole bill is dropped: 5 off a gross of 3 becomes
            // no deduction.
            if (deduction >= gross)
                deduction = 0;
        }
        // Stored as a negative price, so that quantity times price over all 38 slots gives the
        // total: a gross of 46.0 less 9.2 is 36.8. The zero case is separate because negating 0.0
        // gives -0.0.
        o.price[38] = deduction == 0 ? 0.0 : -deduction;
        const double total = gross - o.qty[38] * deduction;
        // An open order has its lines but no total yet.
        o.total = open ? 0.0 : total;

        const qint64 id = insert(*m_insOrder, o);
        ++orders;
        if (open)
            ++openOrders;

        if (hasExtras && !open) {
            // Settled: the pair is gone, its dishes kept with the order, as the checkout does.
            const OrderRow *groups[] = {&extra1, &extra2};
            for (int page = 1; page <= 2; ++page) {
                for (int n = 1; n <= kSlots; ++n) {
                    // One row per dish taken. Slots 36 to 38 of the second group always have
                    // quantity 1, so they are written for every settled order with extras.
                    if (groups[page - 1]->qty[n] == 0)
                        continue;
                    m_insSold->set(0, id);
                    m_insSold->set(1, page);
                    m_insSold->set(2, n);
                    m_insSold->set(3, groups[page - 1]->qty[n]);
                    m_insSold->set(4, groups[page - 1]->price[n]);
                    m_insSold->run();
                }
            }
            ++soldExtras;
        } else if (hasExtras) {
            // Picked a little before the order was finished.
            const QString picked = stamp(d, std::max(0, second - m_rng.between(20, 240)));
            extra1.time = picked;
            extra2.time = picked;
            extra1.clerk = QString::number(id);
            // Both rows carry the sum of the whole pair, not of their own group.
            extra1.total = extras;
            extra2.total = extras;
            // The first row must go in first, because the second refers to it by its row number:
            // row 57 gives z57.
            const qint64 firstRow = insert(*m_insExtra, extra1);
            extra2.clerk = QStringLiteral("z") + QString::number(firstRow);
            insert(*m_insExtra, extra2);
            ++extraPairs;
        }
        return id;
    }

    // Fills both extra-dish group rows; returns their sum.
    double pickExtras(OrderRow &g1, OrderRow &g2)
    {
        // Expects fresh rows, since the dish quantities below are added to what is there.
        for (int n = 1; n <= kSlots; ++n) {
            g1.price[n] = m_extra1Prices.price[n];
            g2.price[n] = m_extra2Prices.price[n];
        }
        // The free-amount lines of the second group always count once.
        g2.qty[36] = g2.qty[37] = g2.qty[38] = 1;

        std::vector<int> first, second;
        for (int n = 1; n <= kSlots; ++n)
            if (inUse(m_extra1Names, m_extra1Prices, n))
                first.push_back(n);
        // Stops at 35, because the free-amount lines from 36 on get a typed price instead of a
        // higher quantity.
        for (int n = 1; n <= 35; ++n)
            if (inUse(m_extra2Names, m_extra2Prices, n))
                second.push_back(n);

        const int lines = first.empty() ? 0 : m_rng.between(1, 3);
        for (int l = 0; l < lines; ++l)
            g1.qty[first[m_rng.below(int(first.size()))]] += m_rng.chance(0.8) ? 1 : 2;
        if (!second.empty() && m_rng.chance(0.5))
            g2.qty[second[m_rng.below(int(second.size()))]] += 1;
        // When the first group has no usable dish, a free amount is tried every time, so that the
        // extras need not be empty. It is 2.0 to 30.0 in tenths, and only for a slot with a name.
        if (m_rng.chance(0.1) || lines == 0) {
            const int slot = 36 + m_rng.below(3);
            if (!m_extra2Names.name[slot].isEmpty())
                g2.price[slot] = m_rng.between(20, 300) / 10.0;
        }

        double sum = 0;
        for (const OrderRow *g : {&g1, &g2})
            for (int n = 1; n <= kSlots; ++n)
                sum += g->qty[n] * g->price[n];
        return sum;
    }

    void generateExpenses(const QDate &d)
    {
        std::vector<int> food;
        for (int n = 1; n <= 16; ++n)
            if (!m_expenseNames.name[n].isEmpty())
                food.push_back(n);
        static const char16_t *const kNotes[] = {u"早市", u"批发市场", u"送货上门"};

        int count = m_rng.between(2, 6);
        std::vector<int> seconds(count);
        for (int &s : seconds)
            s = (m_rng.chance(0.6) ? m_rng.between(6 * 3600, 9 * 3600) : m_rng.between(9 * 3600, 21 * 3600));
        std::sort(seconds.begin(), seconds.end());

        for (int i = 0; i < count; ++i) {
            ExpenseRow e;
            e.time = stamp(d, seconds[i]);
            if (m_rng.chance(0.2))
                e.note = QString::fromUtf16(kNotes[m_rng.below(3)]);
            // Only the day's last entry can become a bill. A false result leaves e without counts
            // or amounts, and the same row goes on as a food purchase.
            if (i == count - 1 && monthlyBill(d, e)) {
                insert(e);
                continue;
            }
            if (food.empty())
                continue;
            const int lines = m_rng.between(1, 4);
            for (int l = 0; l < lines; ++l) {
                const int item = food[m_rng.below(int(food.size()))];
                const double most = item <= 8 ? 600 : 300; // meat and dough cost more
                e.count[item] += m_rng.between(1, 30);
                // The amount is for the whole line, not per unit: 20.0 to 600.0 for items 1 to 8,
                // up to 300.0 for the others. An item drawn twice adds up.
                e.amount[item] += m_rng.between(200, int(most * 10)) / 10.0;
            }
            insert(e);
        }
    }

    // Rent, wages, utilities and sundries fall on fixed days of the month.
    bool monthlyBill(const QDate &d, ExpenseRow &e)
    {
        // An item without a name in the catalogue is skipped, so a bill day can end with nothing
        // entered.
        auto put = [&](int item, int count, double amount) {
            if (m_expenseNames.name[item].isEmpty())
                return;
            e.count[item] += count;
            e.amount[item] += amount;
        };
        switch (d.day()) {
        case 1:
            put(17, 1, 8000);
            break;
        case 5:
            // Count and total amount: 4 at 3800 each is entered as 15200.
            put(18, 4, 4 * 3800);
            break;
        case 15:
            put(19, 1, m_rng.between(1500, 3000) / 10.0);
            put(20, 1, m_rng.between(7000, 12000) / 10.0);
            put(21, m_rng.between(4, 8), m_rng.between(4000, 8000) / 10.0);
            break;
        case 20:
            put(22, 1, 150);
            put(23, 1, 60);
            put(24, 1, 500);
            break;
        default:
            // Sundries come on Mondays, but a Monday that falls on one of the fixed days above
            // gets that day's bill instead.
            if (d.dayOfWeek() != 1)
                return false;
            for (int l = m_rng.between(1, 2); l > 0; --l)
                put(m_rng.between(25, 33), m_rng.between(1, 20), m_rng.between(200, 3000) / 10.0);
        }
        // The note and the true result depend on an amount having really been entered, so bills
        // made up of unnamed items alone leave no empty row.
        for (int n = 1; n <= kSlots; ++n) {
            if (e.amount[n] != 0) {
                e.note = QStringLiteral("月结");
                return true;
            }
        }
        return false;
    }

    QSqlDatabase &m_db;
    int m_years;
    Rng m_rng;
    const std::array<QString, 4> m_clerks{QStringLiteral("小林"), QStringLiteral("阿芳"), QStringLiteral("小陈"),
                                          QStringLiteral("老王")};
    NameRow m_expenseNames, m_extra1Names, m_mainNames, m_extra2Names;
    PriceRow m_extra1Prices, m_mainPrices, m_extra2Prices;
    // Made in prepare(), and destroyed with the generator, which has to happen before the database
    // is closed.
    std::unique_ptr<Insert> m_insOrder, m_insExtra, m_insSold, m_insExpense, m_insTable;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = true;
    const int years = args.size() > 3 ? args.at(3).toInt(&ok) : 5;
    if (args.size() < 3 || args.size() > 4 || !ok || years < 1 || years > 50) {
        std::fprintf(stderr, "usage: tavo_benchgen <delivered.uvu> <out.uvu> [years=5]\n");
        return 2;
    }
    const QString source = args.at(1);
    const QString target = args.at(2);
    const QString temp = target + QStringLiteral(".tmp");
    if (!QFileInfo(source).isFile())
        fail(QStringLiteral("no database %1").arg(source));
    // A target that does not exist has an empty canonical path and passes. Links are resolved, so
    // a link to the source is refused.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        fail(QStringLiteral("the output must be another file than the input"));
    // QFile::copy does not overwrite, so a leftover from an earlier run has to go first.
    QFile::remove(temp);
    // Set before copying, so that a copy that fails halfway is removed as well.
    g_partial = temp;
    if (!QFile::copy(source, temp))
        fail(QStringLiteral("cannot copy %1 to %2").arg(source, temp));
    // The copy takes over the source's permissions, which may be read-only.
    QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QElapsedTimer clock;
    clock.start();
    qint64 orders = 0, open = 0, pairs = 0, sold = 0, expenses = 0;
    {
        // The block ends the life of this handle before removeDatabase(), which must not be called
        // while the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("benchgen"));
        db.setDatabaseName(temp);
        if (!db.open())
            fail(db.lastError().text());
        // A scratch file until it is renamed: no need to survive a power cut.
        exec(db, QStringLiteral("pragma synchronous = off"));
        exec(db, QStringLiteral("pragma journal_mode = memory"));
        // A negative size is in KiB, so this is 64 MiB.
        exec(db, QStringLiteral("pragma cache_size = -65536"));
        if (!db.transaction())
            fail(db.lastError().text());
        {
            // The inner block destroys the prepared inserts before the commit and the close, so
            // the counts are copied out first.
            Generator gen(db, years);
            gen.run();
            orders = gen.orders;
            open = gen.openOrders;
            pairs = gen.extraPairs;
            sold = gen.soldExtras;
            expenses = gen.expenses;
        }
        if (!db.commit())
            fail(db.lastError().text());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("benchgen"));

    // QFile::rename does not overwrite either. The old output is removed only now, so a run that
    // failed earlier has left it in place.
    QFile::remove(target);
    if (!QFile::rename(temp, target))
        fail(QStringLiteral("cannot rename %1 to %2").arg(temp, target));
    // The temporary name no longer exists, so there is nothing left for fail() to remove.
    g_partial.clear();
    std::printf("%s: %lld orders (%lld open), %lld settled with extra dishes, %lld extra-dish pairs, %lld expenses, "
                "%.1f MB in %.1f s\n",
                qPrintable(QDir::toNativeSeparators(target)), orders, open, sold, pairs, expenses,
                double(QFileInfo(target).size()) / (1024.0 * 1024.0), double(clock.elapsed()) / 1000.0);
    return 0;
}
