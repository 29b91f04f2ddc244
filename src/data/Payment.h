#pragma once

#include "Database.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A way the shop takes money: "现金", "微信", ... in the administrator's order.
struct PaymentWay
{
    qint64 number = 0; // its 编号; 0 for a delivered way in books without the list
    QString name;
    int place = 0;
    bool hidden = false; // kept for the orders that used it, no longer offered
};

// One part of what a guest paid: the way and what of the order it settles. Cash alone has a
// note handed over and change.
struct Tender
{
    QString way;
    double amount = 0.0;   // of the order
    double received = 0.0; // handed over: the amount, plus the change for cash
    double change = 0.0;
};

// What was paid for one settled order.
struct OrderPayment
{
    qint64 order = 0;
    QString table;
    std::vector<Tender> tenders;
    QString who;
    QDateTime time;

    double Paid() const;         // what the tenders settle
    double CashReceived() const; // notes handed over
    double Change() const;
    // The cash of the order that stays in the drawer: received less change.
    double Cash() const;
};

// The ways of payment (table 收款方式表, made with the delivered ways when missing) and what
// was paid per settled order (table 收款表, one row per tender, found by the order's 编号).
// An order without rows there (settled before the books kept tenders) counts as paid
// exactly in cash; so does one whose checkout never recorded its tenders ("未记收款"). Each write is
// one transaction. Driver errors throw CDBException.
class CPayments
{
public:
    static const QString &WaysTable();
    static const QString &TendersTable();
    // "现金", always there and always first.
    static const QString &Cash();
    // "现金", "微信", "支付宝", "银行卡".
    static const QStringList &DefaultWays();
    static constexpr int kNameBytes = 20;

    explicit CPayments(Database::Handle connection);

    // Reads only: books without the list have the delivered ways.
    std::vector<PaymentWay> Ways() const;
    // The ways the checkout offers: cash first, the hidden ones left out.
    QStringList ShownWays() const;

    enum class Outcome
    {
        Done,
        Empty, // the name is blank
        Taken, // another way has it
        Gone,  // no longer in the books
        Cash,  // cash cannot be renamed, moved or hidden
    };
    Outcome AddWay(const QString &name, qint64 *number = nullptr) const;
    Outcome RenameWay(qint64 number, const QString &name) const;
    // Steps places (negative: towards the front), never before cash.
    Outcome MoveWay(qint64 number, int steps) const;
    Outcome HideWay(qint64 number, bool hidden) const;
    // Whether any tender was taken by the way (such a way is hidden, never removed).
    bool WayUsed(const QString &name) const;
    // Removes a way no tender used; Taken when one did.
    Outcome RemoveWay(qint64 number) const;

    // Stores what was paid for a settled order in place of what was stored for it before.
    // False, with nothing written, when the order is not (or no longer) settled.
    bool Record(const OrderPayment &payment) const;
    // What was stored for the order: the table and cashier of its settle, and its tenders
    // (none when the checkout never recorded them); empty when nothing was (books of before).
    std::optional<OrderPayment> Of(qint64 order) const;
    // Within the settle's transaction: the table the order was settled at, its tenders still
    // to come. An order left so is "未记收款".
    void SettledWithin(qint64 order, const QString &table, const QString &who, const QDateTime &time) const;
    // Within the caller's transaction: the order's rows go (its settle is undone, the record
    // deleted).
    void RemoveWithin(qint64 order) const;
    // The way of the row a settle leaves until the tenders are recorded.
    static QString PendingWay();

    // Makes the tables when missing (within the caller's transaction, or its own).
    void Ensure() const;

private:
    void ensureTables() const;
    Outcome Name(qint64 number, const QString &typed, qint64 *added) const;
    std::vector<PaymentWay> rows(const QString &lock) const;

    Database::Handle m_db;
};
