#include "Accounts.h"

#include "DBException.h"
#include "Digest.h"
#include "Profile.h"
#include "Ui.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace Accounts {

namespace {

const QString kSettings = u"xxx"_s;
const QString kClerks = u"yyy"_s;

// Where an earlier version kept the accounts in the profile.
bool profileHoldsAccounts()
{
    const QStringList keys = Profile::Keys(kSettings);
    return keys.contains(u"initdata"_s) || keys.contains(u"name"_s) || keys.contains(u"mima"_s)
           || !Profile::Keys(kClerks).isEmpty();
}

// A digest as it enters the shared books: an MD5 one goes in wrapped.
QString forBooks(const QString &digest) { return Digest::isMd5(digest) ? Digest::wrapMd5(digest) : digest; }

// Moves what the profile holds; false when the books refused it (said).
bool moveFromProfile(const Database::Handle &books)
{
    std::optional<CAccountBook::Account> admin;
    const QString name = Profile::GetProfileString(kSettings, u"name"_s, u"noinit"_s);
    const QString mima = Profile::GetProfileString(kSettings, u"mima"_s, u"noinit"_s);
    // Without both nobody could log in as this administrator: there is none to move.
    const QStringList keys = Profile::Keys(kSettings);
    if (keys.contains(u"name"_s) && keys.contains(u"mima"_s))
        admin = CAccountBook::Account{name, forBooks(mima)};
    std::vector<CAccountBook::Account> clerks;
    for (const QString &clerk : Profile::Keys(kClerks))
        clerks.push_back({clerk, forBooks(Profile::GetProfileString(kClerks, clerk, u"noinit"_s))});

    const CAccountBook book(books);
    std::optional<CAccountBook::Account> held;
    try {
        held = book.Administrator();
        book.Import(admin, clerks);
    } catch (const CDBException &e) {
        Ui::messageBox(u"本机设置中的账户未能迁入账本：\n%1"_s.arg(Database::failureText(e.m_strError)), QMessageBox::Ok);
        return false;
    }
    // The books' administrator serves every account; one of this profile by another name
    // is not taken, and the person hears why.
    if (admin && held && held->name != admin->name)
        Ui::messageBox(u"本机设置中的管理员“%1”没有迁入账本：账本已有管理员“%2”。\n请用账本中的账号登录。"_s.arg(
                           admin->name, held->name),
                       QMessageBox::Ok);
    // The books hold the accounts now; a profile that keeps its copies is only told about,
    // the next start moves nothing twice.
    if (!Profile::Remove({{kSettings, u"initdata"_s}, {kSettings, u"name"_s}, {kSettings, u"mima"_s}, {kClerks, QString()}}))
        Ui::messageBox(profileNotWrittenText(), QMessageBox::Ok);
    return true;
}

// Checks password against stored; an accepted digest of an earlier form is replaced
// through store.
Admission check(const QString &stored, const QString &password, std::function<void(const QString &)> store)
{
    Admission a;
    a.admitted = Digest::verify(stored, password);
    if (a.admitted && Digest::needsUpgrade(stored)) {
        a.upgrade = [store = std::move(store), password] {
            try {
                store(Digest::digest(password));
            } catch (const CDBException &) {
                // The digest stays as it was and is replaced at a later login.
            }
        };
    }
    return a;
}

} // namespace

QString profileNotWrittenText()
{
    return u"本系统的设置文件不能写入：\n%1\n\n更改没有保存。"_s.arg(QDir::toNativeSeparators(Profile::fileName()));
}

Start prepare(const Database::Handle &books, const std::function<bool()> &booksUsable)
{
    if (!Profile::writable())
        Ui::messageBox(u"本系统的设置文件不能写入：\n%1\n\n小票打印机等本机设置的更改将无法保存。"_s.arg(
                           QDir::toNativeSeparators(Profile::fileName())),
                       QMessageBox::Ok);
    if (profileHoldsAccounts()) {
        // Nothing goes into books that have not passed their check.
        if (!booksUsable())
            return Start::Refused;
        if (!moveFromProfile(books))
            return Start::Refused;
    }
    try {
        return CAccountBook(books).HasAdministrator() ? Start::Login : Start::FirstRun;
    } catch (const CDBException &e) {
        // Damaged books are named by their check; only books that pass it hear the driver.
        if (booksUsable())
            Ui::messageBox(Database::failureText(e.m_strError), QMessageBox::Ok);
        return Start::Refused;
    }
}

Admission admit(const Database::Handle &books, const QString &account, const QString &password)
{
    const CAccountBook book(books);
    if (const auto clerk = book.ClerkDigest(account)) {
        Admission a = check(*clerk, password, [book, account](const QString &d) { book.SetClerk(account, d); });
        if (a.admitted)
            return a;
    }
    return admitAdministrator(books, account, password);
}

Admission admitAdministrator(const Database::Handle &books, const QString &name, const QString &password,
                             bool *nameMatches)
{
    const CAccountBook book(books);
    // Books without an administrator compare as the profile did without one: the name
    // noinit, a digest that no password verifies.
    const auto admin = book.Administrator().value_or(CAccountBook::Account{u"noinit"_s, u"noinit"_s});
    const bool matches = admin.name == name;
    if (nameMatches)
        *nameMatches = matches;
    if (!matches)
        return {};
    return check(admin.digest, password, [book](const QString &d) { book.SetAdministratorDigest(d); });
}

} // namespace Accounts
