/*
 * Builds the settings page, where an administrator logs in and then reaches the administration
 * dialogs. Typed text goes through UpdateData(true) into the m_str members, OnLogin has
 * Accounts::admitAdministrator check it against the books, and setLoggedIn swaps the login fields
 * for the grid of buttons built from kButtons. A click on a grid button runs its launcher inside
 * Ui::guarded. RunProfileDialog and RunShopDialog write only after their dialog returns Accepted,
 * whereas Cyinye saves while it is open and tells m_events itself. The functions set through
 * SetLoginSteps and SetOfflineConflicts may be empty, so each call is preceded by a test.
 */
#include "denglu.h"

#include "AccountBook.h"
#include "Accounts.h"
#include "AdminParts.h"
#include "BooksEvents.h"
#include "Backupdlg.h"
#include "ChangeLogdlg.h"
#include "Digest.h"
#include "Fenleidlg.h"
#include "Manualdlg.h"
#include "PWDdlg.h"
#include "ReceiptPrinterdlg.h"
#include "QuickNotesdlg.h"
#include "KitchenPrintersdlg.h"
#include "TableSetupdlg.h"
#include "PaymentWaysdlg.h"
#include "Ui.h"
#include "Zhichudlg.h"
#include "danjia.h"
#include "mmmodify.h"
#include "modidh.h"
#include "modidpm.h"
#include "OrderBook.h"
#include "yinye.h"
#include "yyysz.h"
#include "zhichu.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// m_strCaption switches between these two texts, so the one read-only edit is the password label
// when logged out and the status text when logged in.
const QString kPasswordCaption = u"密码："_s;
const QString kLoggedInCaption = u"您已经登录！"_s;

} // namespace

// Rows of five, in this order.
const Cdenglu::AdminButton Cdenglu::kButtons[Cdenglu::kAdminButtons] = {
    {1522, u"管理员密码", &Cdenglu::OnAdminPassword},
    {1801, u"店铺名称", &Cdenglu::OnShopName},
    {1711, u"电话设置", &Cdenglu::OnShopPhone},
    {1802, u"营业员设置", &Cdenglu::OnClerk},
    {1803, u"营业员密码", &Cdenglu::OnClerkPassword},
    {1804, u"菜单分类", &Cdenglu::OnMenuGroups},
    {1805, u"支出分类", &Cdenglu::OnExpenseGroups},
    {1806, u"品种设置", &Cdenglu::OnDishNames},
    {1807, u"单价设置", &Cdenglu::OnPrices},
    {1808, u"支出设置", &Cdenglu::OnExpenseItems},
    {1809, u"备份与恢复", &Cdenglu::OnBackups},
    {1810, u"操作记录", &Cdenglu::OnChanges},
    {1811, u"桌台设置", &Cdenglu::OnTables},
    {1812, u"小票打印机", &Cdenglu::OnReceiptPrinter},
    {3460, u"收款方式设置", &Cdenglu::OnPaymentWays},
    {3594, u"口味备注设置", &Cdenglu::OnQuickNotes},
    {3595, u"厨房打印机", &Cdenglu::OnKitchenPrinters},
    {3820, u"离线冲突", &Cdenglu::OnOfflineConflicts},
};

// Widgets created here without a parent get one when the layouts holding them are installed, the
// group box's and finally the page's, so Qt deletes them with the page.
Cdenglu::Cdenglu(QWidget *parent)
    : QWidget(parent)
    , m_strCaption(kPasswordCaption)
    , m_editName(new QLineEdit)
    , m_editCaption(new QLineEdit)
    , m_editPassword(new QLineEdit)
    , m_btnLogin(new QPushButton(u"登录"_s))
    , m_btnLogout(new QPushButton(u"退出登录"_s))
{
    setObjectName(u"196"_s);

    m_editName->setObjectName(u"1532"_s);
    m_editPassword->setObjectName(u"1533"_s);
    m_editPassword->setEchoMode(QLineEdit::Password);
    // A read-only edit that serves as the label of the password field.
    m_editCaption->setObjectName(u"1799"_s);
    m_editCaption->setReadOnly(true);
    m_editCaption->setFrame(false);
    m_editCaption->setFocusPolicy(Qt::NoFocus);
    m_editCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette captionColours = m_editCaption->palette();
    captionColours.setColor(QPalette::Base, Qt::transparent);
    captionColours.setColor(QPalette::Text, Ui::dialogText());
    m_editCaption->setPalette(captionColours);
    m_btnLogin->setObjectName(u"1798"_s);
    m_btnLogout->setObjectName(u"1797"_s);
    for (QWidget *w : {static_cast<QWidget *>(m_editName), static_cast<QWidget *>(m_editPassword),
                       static_cast<QWidget *>(m_btnLogin), static_cast<QWidget *>(m_btnLogout)})
        AdminParts::keepPlace(w);
    m_editName->setMinimumWidth(200);
    m_editPassword->setMinimumWidth(200);

    auto *group = new QGroupBox(u"管理员登录"_s);
    auto *login = new QGridLayout(group);
    login->setContentsMargins(30, 24, 30, 20);
    login->setHorizontalSpacing(10);
    login->setVerticalSpacing(14);
    auto *nameLabel = new QLabel(u"管理员："_s);
    nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    login->addWidget(nameLabel, 0, 0);
    login->addWidget(m_editName, 0, 1);
    login->addWidget(m_editCaption, 1, 0);
    login->addWidget(m_editPassword, 1, 1);
    // "退出登录" stands where "登录" stands; one of them is shown at a time.
    login->addWidget(m_btnLogin, 0, 2, 2, 1, Qt::AlignVCenter);
    login->addWidget(m_btnLogout, 0, 2, 2, 1, Qt::AlignVCenter);
    // Measured with the longer logged-in caption plus 12 pixels, so the column does not widen when
    // OnLogin replaces the password label.
    login->setColumnMinimumWidth(0, m_editCaption->fontMetrics().horizontalAdvance(kLoggedInCaption) + 12);
    login->setColumnMinimumWidth(2, 100);

    auto *admin = new QGridLayout;
    admin->setHorizontalSpacing(12);
    admin->setVerticalSpacing(12);
    for (int i = 0; i < kAdminButtons; ++i) {
        auto *button = new QPushButton(QString::fromUtf16(kButtons[i].caption));
        button->setObjectName(QString::number(kButtons[i].id));
        button->setMinimumSize(110, 30);
        AdminParts::keepPlace(button);
        // Five to a row: the last entry, index 17, gets row 17 / 5 = 3 and column 17 % 5 = 2.
        admin->addWidget(button, i / 5, i % 5);
        m_adminButtons[i] = button;
        // launch is copied into the lambda, since i is gone by the time of a click. Launchers let
        // driver errors out, and Ui::guarded is the edge they reach.
        connect(button, &QPushButton::clicked, this, [this, launch = kButtons[i].launch] {
            Ui::guarded([this, launch] { (this->*launch)(); }, this);
        });
    }

    // For everyone at the till, logged in or not.
    auto *manual = new QPushButton(u"使用说明"_s);
    manual->setObjectName(u"1813"_s);
    manual->setMinimumSize(110, 30);
    manual->setToolTip(u"本系统的使用说明（F1）"_s);
    connect(manual, &QPushButton::clicked, this, [this] { CManualdlg::Show(this); });
    auto *help = new QHBoxLayout;
    help->addStretch();
    help->addWidget(manual);

    auto *column = new QVBoxLayout;
    column->setSpacing(24);
    column->addWidget(group);
    column->addLayout(admin);
    column->addLayout(help);

    auto *centred = new QHBoxLayout;
    centred->addStretch();
    centred->addLayout(column);
    centred->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 40, 20, 20);
    layout->addLayout(centred);
    layout->addStretch();

    // Enter in either field logs in, as the button does.
    for (QLineEdit *field : {m_editName, m_editPassword}) {
        // After a login the button is hidden, so Enter does nothing. Clicking the button instead
        // of calling OnLogin keeps Enter on the same guarded path.
        connect(field, &QLineEdit::returnPressed, this, [this] {
            if (m_btnLogin->isVisible() && m_btnLogin->isEnabled())
                m_btnLogin->click();
        });
    }
    connect(m_btnLogin, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnLogin(); }, this); });
    connect(m_btnLogout, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnLogout(); }, this); });

    // Puts the initial caption into its edit, then hides the administration buttons. setLoggedIn
    // walks every entry of m_adminButtons, so the loop that fills the array must come first.
    UpdateData(false);
    setLoggedIn(false);
}

// Copies edits to members when save is true, members to edits when false. Neither side follows the
// other by itself: a handler calls it with true before reading the members and with false after
// changing them.
void Cdenglu::UpdateData(bool save)
{
    if (save) {
        m_strName = m_editName->text();
        m_strPassword = m_editPassword->text();
        m_strCaption = m_editCaption->text();
    } else {
        m_editName->setText(m_strName);
        m_editPassword->setText(m_strPassword);
        m_editCaption->setText(m_strCaption);
    }
}

// Changes visibility only. m_editCaption stays visible because it also carries the logged-in text;
// the program's administrator mode is switched separately, through m_fnSetAdminMode.
void Cdenglu::setLoggedIn(bool in)
{
    m_btnLogout->setVisible(in);
    m_btnLogin->setVisible(!in);
    m_editName->setVisible(!in);
    m_editPassword->setVisible(!in);
    for (QPushButton *button : m_adminButtons)
        button->setVisible(in);
}

// A refused login leaves the typed text, the mode and the widgets as they were, so the entry can
// be corrected and tried again.
void Cdenglu::OnLogin()
{
    UpdateData(true);
    // admission.upgrade is set only when the password was accepted and Digest::needsUpgrade
    // reports the stored digest. It catches CDBException itself, so a replacement the books refuse
    // does not stop the login.
    const Accounts::Admission admission =
        Accounts::admitAdministrator(COrderBook().Connection(), m_strName, m_strPassword);
    // One answer for a wrong name and a wrong password: a stranger does not learn which
    // name is the administrator's.
    if (!admission.admitted) {
        Ui::messageBox(u"管理员账号或密码不正确!"_s, QMessageBox::Ok, this);
        return;
    }
    // A digest of the earlier form is replaced now that the password is known.
    if (admission.upgrade)
        admission.upgrade();

    if (m_fnSetAdminMode)
        m_fnSetAdminMode(true);
    // Cleared before UpdateData(false), which empties the edits too: the password does not stay in
    // the page, and both fields are blank when a logout shows them again.
    m_strName.clear();
    m_strPassword.clear();
    m_strCaption = kLoggedInCaption;
    UpdateData(false);
    setLoggedIn(true);
    if (m_fnShowLastTab)
        m_fnShowLastTab();
}

// Name and password were emptied at login, so UpdateData(false) changes only the caption here.
void Cdenglu::OnLogout()
{
    if (m_fnSetAdminMode)
        m_fnSetAdminMode(false);
    m_strCaption = kPasswordCaption;
    UpdateData(false);
    setLoggedIn(false);
}

void Cdenglu::OnAdminPassword()
{
    Cmmmodify dialog(this);
    Ui::execModal(&dialog);
}

void Cdenglu::OnClerk()
{
    Cyyysz dialog(this);
    if (Ui::execModal(&dialog) != QDialog::Accepted)
        return;
    // Tested after the dialog has closed: with either field empty nothing is stored, and the
    // person has to open the dialog again.
    if (dialog.Account().isEmpty() || dialog.Password().isEmpty()) {
        Ui::messageBox(u"输入不能为空！设置失败！"_s, QMessageBox::Ok, this);
        return;
    }
    // A new account adds a clerk; an existing one (in any letter case) gets the password.
    CAccountBook(COrderBook().Connection()).SetClerk(dialog.Account(), Digest::digest(dialog.Password()));
    Ui::messageBox(u"设置成功!"_s, QMessageBox::Ok, this);
}

void Cdenglu::OnClerkPassword()
{
    CPWDdlg dialog(this);
    Ui::execModal(&dialog);
}

// Dialog needs a constructor taking the parent and a WriteProfile that returns bool. A cancelled
// dialog writes nothing and gets no message.
template<class Dialog>
void Cdenglu::RunProfileDialog()
{
    Dialog dialog(this);
    if (Ui::execModal(&dialog) != QDialog::Accepted)
        return;
    // Said done only once the profile holds it.
    if (dialog.WriteProfile())
        Ui::messageBox(u"设置成功!"_s, QMessageBox::Ok, this);
    else
        Ui::messageBox(u"设置失败！\n"_s + Accounts::profileNotWrittenText(), QMessageBox::Ok, this);
}

template<class Dialog>
void Cdenglu::RunShopDialog()
{
    Dialog dialog(this);
    if (Ui::execModal(&dialog) != QDialog::Accepted)
        return;
    // Said done only once the books hold it; a driver error is said by the handler's edge.
    if (dialog.WriteBooks()) {
        // Told before the message box, which is modal: otherwise listeners would keep the old shop
        // details until the person dismissed it.
        if (m_events)
            emit m_events->shopChanged();
        Ui::messageBox(u"设置成功!"_s, QMessageBox::Ok, this);
    } else {
        Ui::messageBox(u"设置失败！\n账本没有存下店铺资料。"_s, QMessageBox::Ok, this);
    }
}

void Cdenglu::OnShopName() { RunShopDialog<Cmodidpm>(); }
void Cdenglu::OnReceiptPrinter() { RunProfileDialog<CReceiptPrinterdlg>(); }
void Cdenglu::OnKitchenPrinters() { RunProfileDialog<CKitchenPrintersdlg>(); }

void Cdenglu::OnQuickNotes()
{
    // Nothing is written here: Accepted alone brings the confirmation, where the two templates
    // above call a write method first.
    CQuickNotesdlg dialog(COrderBook().Connection(), this);
    if (Ui::execModal(&dialog) == QDialog::Accepted)
        Ui::messageBox(u"设置成功!"_s, QMessageBox::Ok, this);
}
void Cdenglu::OnShopPhone() { RunShopDialog<Cmodidh>(); }
void Cdenglu::OnMenuGroups() { RunShopDialog<CFenleidlg>(); }
void Cdenglu::OnExpenseGroups() { RunShopDialog<CZhichudlg>(); }

// The events are set before the dialog runs because Cyinye emits namesChanged at each save, while
// still open. It also reports its own results, so no confirmation follows here.
template<class Dialog>
void Cdenglu::RunCatalogueDialog()
{
    Dialog dialog(this);
    dialog.SetEvents(m_events);
    if (dialog.OnInitDialog())
        Ui::execModal(&dialog);
}

void Cdenglu::OnDishNames() { RunCatalogueDialog<Cyinye>(); }
void Cdenglu::OnPrices() { RunCatalogueDialog<Cdanjia>(); }

// Czhichu has no SetEvents, which RunCatalogueDialog calls, so the steps are written out.
void Cdenglu::OnExpenseItems()
{
    Czhichu dialog(this); // no page keeps the expense items read
    if (dialog.OnInitDialog())
        Ui::execModal(&dialog);
}

// window() is the top-level widget around this page, so a requested restart closes the whole
// window and not just the tab.
void Cdenglu::OnBackups()
{
    CBackupdlg dialog(COrderBook().Connection()->path(), this);
    Ui::execModal(&dialog);
    // The chosen copy goes in at the next start, before anything opens the books.
    if (dialog.restartRequested())
        window()->close();
}

void Cdenglu::OnChanges()
{
    // The first query runs before the dialog is shown; an exception from it leaves the launcher
    // with no dialog open.
    CChangeLogdlg dialog(COrderBook().Connection(), this);
    dialog.OnQuery();
    Ui::execModal(&dialog);
}

void Cdenglu::OnPaymentWays()
{
    CPaymentWaysdlg dialog(COrderBook().Connection(), this);
    dialog.OnInitDialog();
    Ui::execModal(&dialog);
}

void Cdenglu::OnOfflineConflicts()
{
    // An empty function is how the page recognises books in a local file, and the message then
    // explains why there is no list.
    if (m_fnOfflineConflicts)
        m_fnOfflineConflicts();
    else
        Ui::messageBox(u"账本在本机的文件里，不会离线记账，没有离线冲突。"_s, QMessageBox::Ok, this);
}

void Cdenglu::OnTables()
{
    // RunCatalogueDialog constructs its dialog from the parent alone; this one also takes the
    // connection, so the same steps are repeated here.
    CTableSetupdlg dialog(COrderBook().Connection(), this);
    dialog.SetEvents(m_events);
    if (dialog.OnInitDialog())
        Ui::execModal(&dialog);
}
