/*
 * Runs one owner, one staff member and one rival store through the account calls, checking both
 * the refusal a call returns and the row the database then holds. An awaited call gives
 * std::nullopt when it succeeded and the message for the user when it was refused. Qt Test runs
 * the slots in the order they are declared, and they share the staff account made in initTestCase,
 * so the slot that changes and deletes that account has to stay last. Slots that act as the member
 * or the rival sign in on a device of their own.
 */
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

#include "auth_device.h"
#include "await_task.h"

namespace {

// The fixture's signUp is given only an address, yet both owners sign in with this, so it must
// match the password signUp sets.
const QString kPassword = QStringLiteral("secret-pass");
const QString kDuplicate = QStringLiteral("هذا البريد الإلكتروني مسجل مسبقاً، يرجى استخدام بريد آخر.");

}  // namespace

// A store owner's staff accounts through the backend's procedures, against the real local backend: what the owner
// sets is what the staff member signs in with, and nobody else (the member, another store) can change it.
class StaffAccountsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error()));
    m_fixture.backend.signUp("owner@shop.example");
    m_fixture.backend.signUp("rival@shop.example");
    m_owner = signedIn("owner@shop.example", kPassword);
    QCOMPARE(awaitTask(m_owner->auth->updateStoreProfile("Owner", "01122334455", "متجر الأمل")), std::nullopt);
    QCOMPARE(awaitTask(m_owner->auth->createEmployee("Cashier@Shop.example", "Cashier", " ab ", "cashier-pass",
                                                     {{"sales", true}, {"vault", false}})),
             std::nullopt);
    // Read from the database because createEmployee reports only success or a refusal, not the new
    // id.
    m_staffId = m_fixture.backend.sql("select id from auth.users where email = 'cashier@shop.example'");
    QVERIFY(!m_staffId.isEmpty());
  }

  void staffWorkInTheOwnersStore() {
    // The prefix is kept twice, in its own column and inside the permissions JSON, and both must
    // agree. In SQL, joining with || gives null as soon as one part is null, so a missing value
    // fails the comparison too.
    QCOMPARE(row("role || ' ' || owner_id || ' ' || invoice_prefix || ' ' || (permissions ->> 'invoice_prefix')"),
             "employee " + ownerId() + " AB AB");
    auto staff = std::make_unique<AuthDevice>(m_fixture);
    staff->start();
    // Set up before the login, since a spy records only signals emitted after it was made.
    QSignalSpy stores(staff->auth.get(), &AuthService::storeSignedIn);
    QCOMPARE(awaitTask(staff->auth->login("cashier@shop.example", "cashier-pass")), std::nullopt);

    // The two ids differ for staff: the current user is the member, while the active user, whose
    // store is worked in, is the owner.
    QCOMPARE(staff->auth->currentUserId().value_or(QString()), m_staffId);
    QCOMPARE(staff->auth->activeUserId(), ownerId());
    QCOMPARE(stores.size(), 1);
    QCOMPARE(stores.first().first().toString(), ownerId());
    QVERIFY(staff->auth->isEmployee());
    QVERIFY(!staff->auth->isOwner());
    // The vault permission was stored as false, so it must not be listed.
    QCOMPARE(staff->auth->grantedPermissions(), QStringList{"sales"});
    QCOMPARE(staff->auth->currentInvoicePrefix().value_or(QString()), QStringLiteral("AB"));
    QCOMPARE(staff->auth->currentUserName(), QStringLiteral("Cashier"));
    QCOMPARE(staff->auth->profile().value("shop_name").toString(), QStringLiteral("متجر الأمل"));
    // The owner typed 01122334455; the leading 0 has given way to 20 in the stored form.
    QCOMPARE(staff->auth->profile().value("phone").toString(), QStringLiteral("201122334455"));
  }

  // Each row tries one column that decides what the member may do or whose store they belong to.
  void staffCannotChangeTheirOwnAccount_data() {
    QTest::addColumn<QJsonObject>("changes");
    QTest::newRow("made an owner") << QJsonObject{{"role", "user"}};
    QTest::newRow("out of the store") << QJsonObject{{"owner_id", QJsonValue::Null}};
    QTest::newRow("own permissions") << QJsonObject{{"permissions", QJsonObject{{"vault", true}}}};
    QTest::newRow("own invoice prefix") << QJsonObject{{"invoice_prefix", "ZZ"}};
  }

  void staffCannotChangeTheirOwnAccount() {
    QFETCH(QJsonObject, changes);
    auto staff = signedIn("cashier@shop.example", "cashier-pass");
    // One string covers all four columns. Clearing owner_id would turn the whole expression null,
    // which also differs from the value taken before.
    const QString before = row("role || owner_id || permissions::text || invoice_prefix");
    QVERIFY(awaitTask(staff->auth->updateProfile(changes)).has_value());
    QCOMPARE(row("role || owner_id || permissions::text || invoice_prefix"), before);
    // The profile is asked for again, so the device's own view is checked after the refused change
    // as well as the row.
    awaitTask(staff->auth->refreshProfile());
    QVERIFY(staff->auth->isEmployee());
    QCOMPARE(staff->auth->grantedPermissions(), QStringList{"sales"});
  }

  void staffManageNoAccounts() {
    auto staff = signedIn("cashier@shop.example", "cashier-pass");
    int requests = 0;
    // Connected after the sign-in, so its requests are not counted. A count of zero at the end
    // shows that the three refusals were decided on the device.
    connect(staff->client->transport()->network(), &QNetworkAccessManager::finished, this,
            [&](QNetworkReply*) { ++requests; });
    QCOMPARE(awaitTask(staff->auth->createEmployee("x@shop.example", "X", "", "x-pass-1", {})),
             QStringLiteral("ليس لديك صلاحية لإضافة موظفين"));
    QCOMPARE(awaitTask(staff->auth->updateEmployee("X", "", std::nullopt, {}, m_staffId)),
             QStringLiteral("ليس لديك صلاحية لتعديل الموظفين"));
    QCOMPARE(awaitTask(staff->auth->deleteEmployee(m_staffId)), QStringLiteral("ليس لديك صلاحية لحذف الموظفين"));
    QCOMPARE(requests, 0);

    // This device never signs in, and it gets the message about signing in rather than the one
    // about permissions.
    AuthDevice signedOut(m_fixture);
    QCOMPARE(awaitTask(signedOut.auth->createEmployee("x@shop.example", "X", "", "x-pass-1", {})),
             QStringLiteral("يجب تسجيل الدخول أولاً"));
  }

  void duplicateEmailIsRefused_data() {
    QTest::addColumn<QString>("email");
    // Differs from the stored address only in case, so it must still count as taken.
    QTest::newRow("a staff member's") << "CASHIER@shop.example";
    QTest::newRow("an owner's") << "rival@shop.example";
  }

  void duplicateEmailIsRefused() {
    QFETCH(QString, email);
    QCOMPARE(awaitTask(m_owner->auth->createEmployee(email, "Again", "", "again-pass", {})), kDuplicate);
  }

  void anotherStoreCannotTouchTheStaff() {
    auto rival = signedIn("rival@shop.example", kPassword);
    const QString before = row("full_name || permissions::text");
    // Tries a new name, password and permission in one call. The row comparison below covers the
    // name and permissions, and the final sign-in with the old password covers the third.
    QCOMPARE(awaitTask(rival->auth->updateEmployee("Mine now", "", QStringLiteral("taken-pass"), {{"vault", true}},
                                                   m_staffId)),
             QStringLiteral("حدث خطأ أثناء تحديث الحساب، يرجى المحاولة لاحقاً."));
    QVERIFY(awaitTask(rival->auth->deleteEmployee(m_staffId)).has_value());
    QCOMPARE(row("full_name || permissions::text"), before);
    QCOMPARE(signedIn("cashier@shop.example", "cashier-pass")->auth->isLoggedIn(), true);
  }

  void ownerChangesAndRemovesTheStaff() {
    // Without a new password the member keeps the old one; a blank prefix leaves both places.
    QCOMPARE(awaitTask(m_owner->auth->updateEmployee("Cashier Two", "  ", std::nullopt,
                                                     {{"sales", true}, {"purchases", true}, {"invoice_prefix", "AB"}},
                                                     m_staffId)),
             std::nullopt);
    // The coalesce calls turn a missing prefix into "none"; without them one null would blank the
    // whole string.
    QCOMPARE(row("full_name || ' ' || coalesce(invoice_prefix, 'none') || ' ' || "
                 "coalesce(permissions ->> 'invoice_prefix', 'none')"),
             QStringLiteral("Cashier Two none none"));
    auto staff = signedIn("cashier@shop.example", "cashier-pass");
    QCOMPARE(staff->auth->grantedPermissions(), (QStringList{"sales", "purchases"}));
    QCOMPARE(staff->auth->currentInvoicePrefix(), std::nullopt);

    QCOMPARE(awaitTask(m_owner->auth->updateEmployee("Cashier Two", "c2", QStringLiteral("newer-pass"),
                                                     {{"sales", true}}, m_staffId)),
             std::nullopt);
    QCOMPARE(row("invoice_prefix"), QStringLiteral("C2"));
    AuthDevice again(m_fixture);
    again.start();
    // The old password is tried first and the new one then works on the same device, so a refused
    // login does not block the next.
    QCOMPARE(awaitTask(again.auth->login("cashier@shop.example", "cashier-pass")),
             QStringLiteral("بيانات الدخول غير صحيحة"));
    QCOMPARE(awaitTask(again.auth->login("cashier@shop.example", "newer-pass")), std::nullopt);

    QCOMPARE(awaitTask(m_owner->auth->deleteEmployee(m_staffId)), std::nullopt);
    // With the row gone the query finds nothing, which arrives as an empty string.
    QCOMPARE(row("id"), QString());
    AuthDevice gone(m_fixture);
    gone.start();
    QCOMPARE(awaitTask(gone.auth->login("cashier@shop.example", "newer-pass")),
             QStringLiteral("بيانات الدخول غير صحيحة"));
  }

 private:
  // A refused sign-in is only logged and the device is still returned, so a caller that depends on
  // the session sees the failure in its own checks.
  std::unique_ptr<AuthDevice> signedIn(const QString& email, const QString& password) {
    auto device = std::make_unique<AuthDevice>(m_fixture);
    if (const std::optional<QString> refusal = device->startSignedIn(email, password))
      qWarning() << "signing in" << email << "failed:" << *refusal;
    return device;
  }
  // Dereferences the optional id, so it may be called only once m_owner has signed in.
  QString ownerId() const { return *m_owner->auth->currentUserId(); }
  // One expression over the staff member's row, as the database holds it.
  QString row(const QString& expression) const {
    // The expression is pasted in as SQL, which lets callers use operators, casts and coalesce.
    return m_fixture.backend.sql("select " + expression + " from public.profiles where id = '" + m_staffId + "'");
  }

  // Declared before m_owner, so it is destroyed after the device that was built from it.
  BackendClientFixture m_fixture;
  std::unique_ptr<AuthDevice> m_owner;
  QString m_staffId;
};

QTEST_GUILESS_MAIN(StaffAccountsTest)
#include "tst_staff_accounts.moc"
