#include <QNetworkReply>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQuickTest>
#include <QtTest>
#include <functional>

#include "auth_device.h"
#include "await_task.h"
#include "core/service_locator.h"
#include "presentation/frame/navigator.h"
#include "presentation/settings/staff/staff_management_controller.h"
#include "presentation/settings/staff/staff_management_state.h"
#include "screen_fixture.h"

namespace {
const QString kDuplicate = QStringLiteral("هذا البريد الإلكتروني مسجل مسبقاً، يرجى استخدام بريد آخر.");
const QString kFailedLoad = QStringLiteral("تعذر جلب بيانات الموظفين من الخادم، يرجى التحقق من اتصال الإنترنت");

QJsonObject rights(bool sales, bool vault = false) {
  return {{"sales", sales},    {"purchases", false}, {"inventory", false},       {"vault", vault},
          {"expenses", false}, {"reports", false},   {"dashboard_stats", false}, {"settings", false}};
}
}  // namespace

// The staff controller against the real local backend (the owner's device signed in for real) and the staff screen
// over it in a window of its own: the cache-first load kept per account and dropped at sign-out, the owner never
// among the staff, the prefix and permissions as they reach the backend, the refusals, the deletion without a
// reload, the sheets by keys and clicks, and pictures of each in both looks. No QML warnings.
class StaffScreensTest : public QObject, public ScreenFixture {
  Q_OBJECT

  BackendClientFixture m_fixture;
  std::unique_ptr<AuthDevice> m_owner;
  StaffManagementController* m_controller = nullptr;

  QString ownerId() const { return m_owner->auth->currentUserId().value_or(QString()); }
  QString sql(const QString& query) const { return m_fixture.backend.sql(query); }
  QString staffRow(const QString& email, const QString& expression) const {
    return sql("select " + expression + " from public.profiles where email = '" + email + "'");
  }
  StaffServices services(BackendClient* backend) {
    return {*m_owner->auth, backend, m_owner->preferences.get(), nullptr};
  }
  QStringList staffEmails(const StaffManagementController& controller) const {
    QStringList emails;
    for (const ProfileModel& member : controller.staffList()) emails << member.email.value_or(QString());
    emails.sort();
    return emails;
  }
  // A sheet or dialog keeps the look it opened in: each look opens it again (by `open`) for its picture; the
  // dark one is closed again, the light one stays open.
  void routePictures(const QString& name, const std::function<void()>& open) {
    for (const bool dark : {true, false}) {
      setDark(dark);
      open();
      QTest::qWait(300);  // the entrance
      picture(name + (dark ? "_dark" : "_light"));
      if (!dark) break;
      m_navigator->closeAllSnackbars();  // a snackbar would take the close for itself
      m_navigator->closeTopRoute();
      QTRY_COMPARE(m_navigator->depth(), 1);
    }
  }
  void pictures(const QString& name) {
    for (const bool dark : {false, true}) {
      setDark(dark);
      QTest::qWait(250);  // the route's entrance and the theme's colours
      picture(name + (dark ? "_dark" : "_light"));
    }
    setDark(false);
  }

 private slots:
  void initTestCase() {
    prepareScreens();
    QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error()));
    m_fixture.backend.signUp(QStringLiteral("owner@staff.example"));
    m_owner = std::make_unique<AuthDevice>(m_fixture);
    QCOMPARE(m_owner->startSignedIn(QStringLiteral("owner@staff.example"), QStringLiteral("secret-pass")),
             std::nullopt);
    QCOMPARE(awaitTask(m_owner->auth->updateStoreProfile("سارة المالكة", "01122334455", "متجر الأمل")), std::nullopt);
    m_navigator = ServiceLocator::put(new Navigator(this));
    m_controller = ServiceLocator::put(new StaffManagementController(
        StaffServices{*m_owner->auth, m_owner->client.get(), m_owner->preferences.get(), m_navigator}, this));
  }

  void init() { failOnQmlWarnings(); }

  // Added through the controller, the prefix typed between blanks reaches the backend upper-cased both in the
  // permissions and in the column; an empty prefix sends no entry and no column.
  void addedAccountsReachTheBackendAsTyped_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("stored");
    QTest::newRow("a prefix between blanks") << "cashier@staff.example"
                                             << " ab "
                                             << "AB|AB|true|false";
    QTest::newRow("no prefix") << "helper@staff.example"
                               << ""
                               << "||true|false";
  }
  void addedAccountsReachTheBackendAsTyped() {
    QFETCH(QString, email);
    QFETCH(QString, prefix);
    QFETCH(QString, stored);
    QSignalSpy messages(m_controller, &StaffManagementController::messageShown);
    QVERIFY(awaitTask(m_controller->addStaff(" " + email + " ", " ليلى ", prefix, "cashier-pass", rights(true))));
    QCOMPARE(messages.last().at(1).toString(), QStringLiteral("تم إضافة الموظف بنجاح"));
    QCOMPARE(staffRow(email,
                      "coalesce(invoice_prefix, '') || '|' || coalesce(permissions ->> 'invoice_prefix', '') "
                      "|| '|' || (permissions ->> 'sales') || '|' || (permissions ->> 'vault')"),
             stored);
    QCOMPARE(staffRow(email, "full_name || '|' || role"), QStringLiteral("ليلى|employee"));
    // The list was read again, with the new member.
    QVERIFY(staffEmails(*m_controller).contains(email));
  }

  void aDuplicateEmailIsRefusedWithItsMessage() {
    QSignalSpy messages(m_controller, &StaffManagementController::messageShown);
    QVERIFY(!awaitTask(m_controller->addStaff("owner@staff.example", "x", "", "cashier-pass", rights(true))));
    QCOMPARE(messages.last().at(0).toString(), QStringLiteral("خطأ"));
    QCOMPARE(messages.last().at(1).toString(), kDuplicate);
    QVERIFY(!m_controller->isLoading());
  }

  // The owner's own row is never a staff card, even when it reads like one.
  void theOwnerIsNeverListed() {
    sql("update public.profiles set role = 'employee', owner_id = id where id = '" + ownerId() + "'");
    awaitTask(m_controller->fetchStaff());
    sql("update public.profiles set role = 'user', owner_id = null where id = '" + ownerId() + "'");
    QCOMPARE(staffEmails(*m_controller),
             (QStringList{QStringLiteral("cashier@staff.example"), QStringLiteral("helper@staff.example")}));
    QVERIFY(m_controller->ownerProfile());
    QCOMPARE(m_controller->ownerProfile()->fullName.value_or(QString()), QStringLiteral("سارة المالكة"));
  }

  // Another controller of the same account, without a connection, shows the cached lists and warns of nothing; the
  // cache belongs to the account and goes with its sign-out.
  void theCacheShowsFirstAndLeavesWithTheAccount() {
    awaitTask(m_controller->fetchStaff());
    StaffManagementController offline(services(nullptr));
    QSignalSpy messages(&offline, &StaffManagementController::messageShown);
    awaitTask(offline.fetchStaff());
    QCOMPARE(staffEmails(offline), staffEmails(*m_controller));
    QVERIFY(offline.ownerProfile());
    QCOMPARE(messages.size(), 0);
    QVERIFY(m_owner->preferences->contains(StaffManagementController::kStaffCacheKey + ownerId()));

    // Another device of the owner keeps its own cache, which the sign-out takes away with the lists shown.
    AuthDevice second(m_fixture);
    QCOMPARE(second.startSignedIn(QStringLiteral("owner@staff.example"), QStringLiteral("secret-pass")), std::nullopt);
    StaffManagementController leaving({*second.auth, second.client.get(), second.preferences.get(), nullptr});
    awaitTask(leaving.fetchStaff());
    QVERIFY(!leaving.staffList().isEmpty());
    QVERIFY(second.preferences->contains(StaffManagementController::kOwnerCacheKey + ownerId()));
    awaitTask(second.auth->logout());
    QVERIFY(leaving.staffList().isEmpty());
    QVERIFY(!leaving.ownerProfile());
    for (const QString& key : second.preferences->keys())
      QVERIFY2(!key.startsWith("cached_staff_list_"), qPrintable(key));
    QVERIFY(!second.preferences->contains(StaffManagementController::kOwnerCacheKey + ownerId()));
  }

  // Deleting removes the member from the list at once, without reading the list again.
  void deletionNeedsNoReload() {
    awaitTask(m_controller->fetchStaff());
    const QString helper = staffRow("helper@staff.example", "id");
    QStringList requests;
    connect(m_owner->client->transport()->network(), &QNetworkAccessManager::finished, this,
            [&requests](QNetworkReply* reply) { requests << reply->url().path(); });
    QSignalSpy messages(m_controller, &StaffManagementController::messageShown);
    awaitTask(m_controller->deleteStaff(helper));
    QCOMPARE(staffEmails(*m_controller), QStringList{QStringLiteral("cashier@staff.example")});
    QCOMPARE(messages.last().at(1).toString(), QStringLiteral("تم حذف الموظف بنجاح"));
    QCOMPARE(requests, QStringList{QStringLiteral("/rest/v1/rpc/delete_staff_user")});
    QCOMPARE(sql("select count(*) from auth.users where email = 'helper@staff.example'"), QStringLiteral("0"));
    disconnect(m_owner->client->transport()->network(), nullptr, this, nullptr);
  }

  void theOwnersPrefixIsStoredUpperCased() {
    QVERIFY(awaitTask(m_controller->updateOwnerData(" سارة ", " own ")));
    QCOMPARE(sql("select full_name || '|' || invoice_prefix || '|' || (permissions ->> 'invoice_prefix') from "
                 "public.profiles where id = '" +
                 ownerId() + "'"),
             QStringLiteral("سارة|OWN|OWN"));
    QCOMPARE(m_owner->auth->currentInvoicePrefix().value_or(QString()), QStringLiteral("OWN"));
  }

  void suggestedPrefixes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("two words") << "Front Desk"
                               << "FD";
    QTest::newRow("one word") << "cashier"
                              << "CA";
    QTest::newRow("one letter") << "a"
                                << "A";
    QTest::newRow("blanks") << "   "
                            << "";
    QTest::newRow("three words") << "north side branch"
                                 << "NS";
    QTest::newRow("Arabic") << "أحمد علي"
                            << "أع";
  }
  void suggestedPrefixes() {
    QFETCH(QString, name);
    QFETCH(QString, prefix);
    QCOMPARE(StaffManagementState::suggestedPrefix(name), prefix);
  }

  // The add sheet's checks, after trimming; nothing is sent while one refuses.
  void theSheetsRefuseWhatCannotBeAnAccount_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QVariantMap>("refused");
    QTest::newRow("a blank name") << "   "
                                  << "a@b.example"
                                  << "123456" << QVariantMap{{"name", "مطلوب"}};
    QTest::newRow("an e-mail without a domain") << "x"
                                                << "a@b"
                                                << "123456" << QVariantMap{{"email", "بريد غير صالح"}};
    QTest::newRow("an e-mail with blanks inside") << "x"
                                                  << "a b@c.example"
                                                  << "123456" << QVariantMap{{"email", "بريد غير صالح"}};
    QTest::newRow("a short password") << "x"
                                      << "a@b.example"
                                      << "12345" << QVariantMap{{"password", "6 أحرف على الأقل"}};
    QTest::newRow("a password of blanks")
        << "x"
        << "a@b.example"
        << "      " << QVariantMap{{"password", "كلمة المرور لا يمكن أن تكون مسافات فقط"}};
  }
  void theSheetsRefuseWhatCannotBeAnAccount() {
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QVariantMap, refused);
    StaffManagementState state(m_controller, nullptr);
    const QString before = sql("select count(*) from auth.users");
    QCOMPARE(state.add(nullptr, name, "", email, password, StaffManagementState::newPermissions()), refused);
    QCOMPARE(sql("select count(*) from auth.users"), before);
  }

  // The screen by clicks and keys: the owner's and the member's cards, the add sheet suggesting a prefix until one
  // is typed, its save closing it with the new card shown, the owner sheet and the delete confirmation.
  void theStaffScreen() {
    QVERIFY(showWindow(QStringLiteral("ScreenPlaceholder"), {1180, 900}));
    m_navigator->pushScreen(QStringLiteral("StaffManagementView"));
    QTRY_COMPARE(allNamed(QStringLiteral("staffCard")).size(), 1);
    QCOMPARE(named("ownerName")->property("text").toString(), QStringLiteral("سارة"));
    QCOMPARE(named("ownerPrefix")->property("text").toString(), QStringLiteral("بادئة: OWN"));
    QCOMPARE(named("staffHeading")->property("text").toString(), QStringLiteral("طاقم العمل والموظفين (1)"));
    QCOMPARE(named("staffPermissions")->property("text").toString(), QStringLiteral("1 صلاحيات نشطة"));
    pictures(QStringLiteral("staff"));

    routePictures(QStringLiteral("staff_add_sheet"), [this] {
      click(named("addStaff"));
      waitForSheet();
      QTRY_VERIFY(named("staffNameField"));
      type(named("staffNameField"), QStringLiteral("Front Desk"));
      QCOMPARE(named("staffPrefixField")->property("text").toString(), QStringLiteral("FD"));
      type(named("staffPrefixField"), QStringLiteral("fd1"));
      type(named("staffNameField"), QStringLiteral("Night Shift"));
      QCOMPARE(named("staffPrefixField")->property("text").toString(), QStringLiteral("fd1"));
      type(named("staffEmailField"), QStringLiteral("night@staff.example"));
      type(named("staffPasswordField"), QStringLiteral("night-pass"));
      click(named("permission_vault"));
    });
    click(named("saveStaff"));
    QTRY_COMPARE(allNamed(QStringLiteral("staffCard")).size(), 2);
    QTRY_COMPARE(m_navigator->depth(), 1);
    QCOMPARE(staffRow("night@staff.example", "invoice_prefix || '|' || full_name || '|' || (permissions ->> 'vault')"),
             QStringLiteral("FD1|Night Shift|true"));

    routePictures(QStringLiteral("staff_owner_sheet"), [this] {
      // The new member's card is placed when the window next polishes; until then it lies over the owner's card.
      QVERIFY(QQuickTest::qWaitForPolish(m_window));
      click(named("editOwner"));
      QTRY_VERIFY2(m_navigator->depth() == 2, qPrintable(m_warnings.join('\n')));
      waitForSheet();
      QTRY_VERIFY(named("ownerPrefixField"));
      QCOMPARE(named("ownerPrefixField")->property("text").toString(), QStringLiteral("OWN"));
    });
    type(named("ownerNameField"), QStringLiteral("   "));
    click(named("saveOwner"));
    QTRY_COMPARE(named("ownerNameError")->property("text").toString(), QStringLiteral("الاسم مطلوب"));
    click(named("closeOwnerSheet"));
    QTRY_COMPARE(m_navigator->depth(), 1);

    routePictures(QStringLiteral("staff_delete_dialog"), [this] {
      click(allNamed(QStringLiteral("deleteStaff")).first());
      QTRY_VERIFY(named("dialogMessage"));
      QVERIFY(named("dialogMessage")->property("text").toString().startsWith(QStringLiteral("هل أنت متأكد")));
    });
    m_navigator->closeAllSnackbars();
    m_navigator->closeTopRoute(false);
    QTRY_COMPARE(m_navigator->depth(), 1);
    QCOMPARE(allNamed(QStringLiteral("staffCard")).size(), 2);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join('\n')));
  }

  void cleanupTestCase() {
    if (m_navigator) m_navigator->popToRoot();
    closeWindow();
    ServiceLocator::remove<StaffManagementController>();
  }
};

QTEST_MAIN(StaffScreensTest)
#include "tst_staff_screens.moc"
