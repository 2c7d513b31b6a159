/*
 * Checks what AccountAccess derives from a profile row, an optional backend user and the signed-in
 * flag. Each of the three tests is a table of rows plus a function that builds a fresh
 * AccountAccess from the row and compares its answers with the expected columns, so no state
 * passes between rows. The first table covers roles, store, permissions and invoice prefix, the
 * second the names and identifiers shown for an account, the third the detection of Google
 * accounts.
 */
#include <QJsonArray>
#include <QtTest>

#include "services/auth/account_access.h"

namespace {

const QString kMe = QStringLiteral("me-id");
const QString kBoss = QStringLiteral("boss-id");
// The order counts as well as the content: granted permissions are compared as lists, so the
// expected ones must follow permissionKeys().
const QStringList kEveryPermission = AccountAccess::permissionKeys();

}  // namespace

// The role, permission, store and prefix rules every screen consults, computed from the profile row and the backend
// user alone, without a backend.
class AccountRolesTest : public QObject {
  Q_OBJECT

 private slots:
  // Rows stream their values in the order of these columns. Four bools stand side by side, so
  // swapping two of them still compiles and runs but tests another rule.
  void rulesFollowTheProfile_data() {
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QString>("appRole");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<bool>("owner");
    QTest::addColumn<bool>("employee");
    QTest::addColumn<QString>("store");
    QTest::addColumn<QStringList>("granted");
    QTest::addColumn<QString>("prefix");

    // The account's row as the server gives it.
    const auto row = [](QJsonObject fields) {
      fields.insert("id", kMe);
      return fields;
    };
    const auto staffWith = [&](const QJsonValue& permissions) {
      return row({{"role", "employee"}, {"owner_id", kBoss}, {"permissions", permissions}});
    };
    QTest::newRow("no role: an owner") << row({}) << "" << true << false << true << false << kMe << kEveryPermission
                                       << "";
    QTest::newRow("blank role: an owner")
        << row({{"role", "  "}}) << "" << true << false << true << false << kMe << kEveryPermission << "";
    QTest::newRow("staff member") << staffWith(QJsonObject{{"sales", true}, {"vault", false}, {"reports", true}}) << ""
                                  << true << false << false << true << kBoss << QStringList{"sales", "reports"} << "";
    // Two rows per key: one grants that key alone, the other every key but it, which is stored as
    // an explicit false. Together they catch a key that is ignored or that brings another along.
    for (const QString& key : kEveryPermission) {
      QTest::newRow(qPrintable("staff with only " + key)) << staffWith(QJsonObject{{key, true}}) << "" << true << false
                                                          << false << true << kBoss << QStringList{key} << "";
      QJsonObject allBut;
      for (const QString& other : kEveryPermission) allBut.insert(other, other != key);
      QStringList granted = kEveryPermission;
      granted.removeAll(key);
      QTest::newRow(qPrintable("staff without " + key))
          << staffWith(allBut) << "" << true << false << false << true << kBoss << granted << "";
    }
    QTest::newRow("staff: the text true grants nothing") << staffWith(QJsonObject{{"sales", "true"}}) << "" << true
                                                         << false << false << true << kBoss << QStringList{} << "";
    QTest::newRow("staff: permissions not a map")
        << staffWith("sales") << "" << true << false << false << true << kBoss << QStringList{} << "";
    // Owner rights and store are separate answers: the role user makes an owner, yet the store is
    // the one owner_id names.
    QTest::newRow("owner role naming another owner") << row({{"role", "user"}, {"owner_id", kBoss}}) << "" << true
                                                     << false << true << false << kBoss << kEveryPermission << "";
    // An unknown role is settled by owner_id: the account's own id makes an owner, another id a
    // staff member. The next row pads the boss's id with spaces and expects them trimmed.
    QTest::newRow("unknown role, own owner_id") << row({{"role", "cashier"}, {"owner_id", kMe}}) << "" << true << false
                                                << true << false << kMe << kEveryPermission << "";
    QTest::newRow("unknown role, another owner") << row({{"role", "cashier"}, {"owner_id", " " + kBoss + " "}}) << ""
                                                 << true << false << false << true << kBoss << QStringList{} << "";
    QTest::newRow("owner role in capitals")
        << row({{"role", "USER"}}) << "" << true << false << true << false << kMe << kEveryPermission << "";
    QTest::newRow("administrator by profile")
        << row({{"role", " Admin "}}) << "" << true << true << true << false << kMe << kEveryPermission << "";
    // Built without the row helper, so it carries no id. The role user must not count here:
    // nothing is granted, and the store falls back to the signed-in user's own id.
    QTest::newRow("no profile known yet: nothing granted")
        << QJsonObject{{"error", "offline"}, {"role", "user"}} << "" << true << false << false << false << kMe
        << QStringList{} << "";
    // The server's record adds administrator rights and every permission on top of the staff
    // profile; the employee flag and the boss's store stay as the profile sets them.
    QTest::newRow("administrator by the server's user record")
        << staffWith(QJsonObject{}) << "admin" << true << true << false << true << kBoss << kEveryPermission << "";
    // Signing out takes away owner rights, permissions and store, but the prefix is still read
    // from the profile.
    QTest::newRow("signed out") << row({{"role", "user"}, {"invoice_prefix", "ab"}}) << "" << false << false << false
                                << false << "" << QStringList{} << "AB";
    // An administrator role in the profile holds without a session and keeps every permission,
    // while the owner flag and the store still go.
    QTest::newRow("signed out administrator")
        << row({{"role", "admin"}}) << "" << false << true << false << false << "" << kEveryPermission << "";

    QTest::newRow("prefix trimmed and upper-cased")
        << row({{"invoice_prefix", " ab "}}) << "" << true << false << true << false << kMe << kEveryPermission << "AB";
    // A prefix that is present but blank ends the search, so S1 is not used; a missing or null one
    // leads on to the permissions map.
    QTest::newRow("blank prefix hides the one in permissions")
        << row({{"invoice_prefix", " "}, {"permissions", QJsonObject{{"invoice_prefix", "S1"}}}}) << "" << true << false
        << true << false << kMe << kEveryPermission << "";
    // The prefix sits inside the permissions map without being a permission: sales is the only one
    // granted, and " s1 " is trimmed and upper-cased to S1.
    QJsonObject unprefixed = staffWith(QJsonObject{{"invoice_prefix", " s1 "}, {"sales", true}});
    unprefixed.insert("invoice_prefix", QJsonValue::Null);
    QTest::newRow("prefix only in permissions") << staffWith(QJsonObject{{"invoice_prefix", "b2"}}) << "" << true
                                                << false << false << true << kBoss << QStringList{} << "B2";
    QTest::newRow("blank prefix in permissions only: none")
        << staffWith(QJsonObject{{"invoice_prefix", "  "}}) << "" << true << false << false << true << kBoss
        << QStringList{} << "";
    QTest::newRow("null prefix falls back to permissions")
        << unprefixed << "" << true << false << false << true << kBoss << QStringList{"sales"} << "S1";
  }

  void rulesFollowTheProfile() {
    QFETCH(QJsonObject, profile);
    QFETCH(QString, appRole);
    QFETCH(bool, signedIn);
    std::optional<BackendUser> user;
    if (signedIn) {
      user = BackendUser{kMe, QStringLiteral("me@shop.example")};
      if (!appRole.isEmpty()) user->appMetadata.insert("role", appRole);
    }
    const AccountAccess access(profile, user, signedIn);

    QTEST(access.isAdmin(), "admin");
    QTEST(access.isOwner(), "owner");
    QTEST(access.isEmployee(), "employee");
    QTEST(access.storeId(), "store");
    QTEST(access.grantedPermissions(), "granted");
    // QTEST looks its column up by name; the loop needs the list itself, to require false for each
    // key outside it as well as true for each key in it.
    QFETCH(QStringList, granted);
    for (const QString& key : kEveryPermission) QCOMPARE(access.hasPermission(key), granted.contains(key));
    QTEST(access.invoicePrefix().value_or(QString()), "prefix");
  }

  // The rows walk down the sources of the name: the profile's full_name, then full_name and name
  // from the user's metadata, then the e-mail up to the at sign, then a fixed Arabic word. A blank
  // profile name is skipped like a missing one.
  void namesShownForTheAccount_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QJsonObject>("metadata");
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<bool>("whatsApp");

    const QString phoneAccount = QStringLiteral("201012345678") + AccountAccess::kPhoneAccountEmailDomain;
    QTest::newRow("profile name") << "sara@shop.example" << QJsonObject{{"full_name", "Meta"}}
                                  << QJsonObject{{"full_name", " سارة "}} << "سارة"
                                  << "sara@shop.example" << false;
    QTest::newRow("metadata full name") << "sara@shop.example" << QJsonObject{{"full_name", "Sara A"}, {"name", "S"}}
                                        << QJsonObject{{"full_name", " "}} << "Sara A"
                                        << "sara@shop.example" << false;
    QTest::newRow("metadata name") << "sara@shop.example" << QJsonObject{{"name", " Sara "}} << QJsonObject{} << "Sara"
                                   << "sara@shop.example" << false;
    QTest::newRow("e-mail before the at sign") << "sara.m@shop.example" << QJsonObject{} << QJsonObject{} << "sara.m"
                                               << "sara.m@shop.example" << false;
    // Without a stored phone the identifier is the number from the account's e-mail with a plus in
    // front; with one, the next row expects the stored text, trimmed and without an added plus.
    QTest::newRow("phone account without a stored phone")
        << phoneAccount << QJsonObject{} << QJsonObject{} << "201012345678"
        << "+201012345678" << true;
    QTest::newRow("phone account shows its stored phone")
        << phoneAccount << QJsonObject{} << QJsonObject{{"phone", " 201012345678 "}} << "201012345678"
        << "201012345678" << true;
    QTest::newRow("nobody signed in") << "" << QJsonObject{} << QJsonObject{} << "المدير"
                                      << "لا يوجد حساب" << false;
  }

  void namesShownForTheAccount() {
    QFETCH(QString, email);
    QFETCH(QJsonObject, metadata);
    QFETCH(QJsonObject, profile);
    std::optional<BackendUser> user;
    // BackendUser is filled by position: the fourth field is the metadata, and the fifth, used by
    // the Google test, the app metadata.
    if (!email.isEmpty()) user = BackendUser{kMe, email, {}, metadata};
    const AccountAccess access(profile, user, user.has_value());
    QTEST(access.creatorName(), "name");
    QTEST(access.displayAccountIdentifier(), "identifier");
    QTEST(access.isRegisteredWithWhatsApp(), "whatsApp");
    QCOMPARE(access.userId(), user ? std::optional(kMe) : std::nullopt);
  }

  void googleAccounts_data() {
    QTest::addColumn<QJsonObject>("appMetadata");
    QTest::addColumn<bool>("google");
    QTest::newRow("provider") << QJsonObject{{"provider", "google"}} << true;
    // The main provider is email here; google in the list is enough.
    QTest::newRow("among the providers") << QJsonObject{{"provider", "email"},
                                                        {"providers", QJsonArray{"email", "google"}}}
                                         << true;
    QTest::newRow("password account") << QJsonObject{{"provider", "email"}, {"providers", QJsonArray{"email"}}}
                                      << false;
    QTest::newRow("no metadata") << QJsonObject{} << false;
  }

  void googleAccounts() {
    QFETCH(QJsonObject, appMetadata);
    const AccountAccess access({}, BackendUser{kMe, "sara@shop.example", {}, {}, appMetadata}, true);
    QTEST(access.isGoogleAccount(), "google");
  }
};

QTEST_GUILESS_MAIN(AccountRolesTest)
#include "tst_account_roles.moc"
