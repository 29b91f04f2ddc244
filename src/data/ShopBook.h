#pragma once

#include "Database.h"

#include <QString>
#include <QStringList>

#include <map>

// The shop's details, kept in the books (table 店铺表, one row, made when missing) so that
// every Linux account and every till prints the same receipt and shows the same captions:
// the shop's name and telephone, the receipt's welcome and web lines, the captions of the
// four menu groups and the four expense groups. A detail never set has no value and reads
// as the default its reader passes. Each write is one transaction, read back before it is
// committed; driver errors throw CDBException.
class CShopBook
{
public:
    static const QString &TableName();
    // The details' columns, in the table's order.
    static const QStringList &Details();
    static QString NameColumn() { return QStringLiteral("店名"); }
    static QString PhoneColumn() { return QStringLiteral("电话"); }
    static QString WelcomeColumn() { return QStringLiteral("欢迎语"); }
    static QString WebColumn() { return QStringLiteral("网址"); }
    static QString MenuGroupColumn(int group) { return QStringLiteral("菜单分类%1").arg(group); }
    static QString ExpenseGroupColumn(int group) { return QStringLiteral("支出分类%1").arg(group); }

    // What the receipt prints when the shop never set them.
    static QString DefaultWelcome() { return QStringLiteral("欢迎登录鹿鸣小吃网"); }
    // No address is made up for a shop that gave none: the line is left out.
    static QString DefaultWeb() { return QString(); }
    // The receipt's heading of a shop that never named itself.
    static QString DefaultReceiptName() { return QStringLiteral("鹿鸣小吃店管理系统"); }

    explicit CShopBook(Database::Handle connection);
    // On the books the recordsets use. Throws CDBException when there are none.
    static CShopBook OnDataSource();

    // The details set, by column; reads only (books without the table have none).
    std::map<QString, QString> Values() const;
    QString Text(const QString &column, const QString &fallback) const;
    // The heading of the shop's receipts and reports.
    QString ReceiptName() const { return Text(NameColumn(), DefaultReceiptName()); }

    // Sets each given detail (column → text) in one transaction. False, with nothing
    // written, when the books did not hold what was written.
    bool Set(const std::map<QString, QString> &values) const;

    // Details of an earlier home (an account's profile), in one transaction: only those the
    // books have not set yet are taken; the books' own stay. Returns how many were taken.
    int Import(const std::map<QString, QString> &values) const;

    // The details an earlier version kept in the person's profile, by column, and their
    // removal from it once the books hold them (false when the profile kept them).
    static std::map<QString, QString> FromProfile();
    static bool ForgetProfile();

private:
    void ensureRow() const;

    Database::Handle m_db;
};
