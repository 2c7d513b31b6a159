/*
 * Exercises the settings service from its local preferences file up to the rows it shares through
 * the backend. A device's start() builds a service over that device's preferences, so calling it
 * again on the same device plays a restart. Signing in has two halves that the tests combine on
 * purpose: the backend client's own login, which gives access to the rows, and the app session,
 * which tells the service whose store is active. Tests that go online wait for storeLoaded, for
 * start() to finish or for a count of network replies, and then read the table directly by SQL.
 * The backend and its accounts live for the whole run, while the folder, the device and the
 * settings rows are renewed for each test.
 */
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "platform/key_value_store.h"
#include "services/auth/auth_service.h"
#include "services/remote/shared_settings_service.h"
#include "services/settings/settings_service.h"
#include "test_account.h"

namespace {

// One device: its preferences file, its own client of the backend and its own session.
struct Device {
  // The lambda is asked for the user id when it is called, so shared settings follow later
  // sign-ins and sign-outs. It captures this, so a Device has to stay at one address; makeDevice()
  // therefore hands it out in a unique_ptr.
  explicit Device(const QString& preferencesFile, std::unique_ptr<BackendClient> backendClient)
      : preferences(preferencesFile),
        client(std::move(backendClient)),
        shared(client.get(), [this] { return auth.activeUserId(); }) {}

  // Returns once init() has completed, so stored values, and the store's rows if a session is
  // already there, can be checked right away. An earlier service on the same device is not stopped
  // by this.
  std::unique_ptr<SettingsService> start() {
    auto settings = std::make_unique<SettingsService>(preferences, shared, auth);
    awaitTask(settings->init());
    return settings;
  }
  // Sets the app session only. The backend client is logged in separately through client->auth(),
  // and tests leave that step out to get requests the backend does not honour. The profile matters
  // for staff, whose owner_id names the store.
  void signIn(const LocalBackendFixture::Account& account, const QJsonObject& profile = {}) {
    signedIn.signIn(BackendUser{account.id, account.email, {}}, profile);
  }
  void signOut() { signedIn.signOut(); }

  // Declaration order matters here: auth refers into signedIn, and shared is built from client's
  // raw pointer. Members are destroyed in reverse, so shared goes before the client it points to.
  KeyValueStore preferences;
  TestAccount signedIn;
  AuthService& auth = signedIn.auth;
  std::unique_ptr<BackendClient> client;
  SharedSettingsService shared;
};

}  // namespace

// The preferences: their defaults and how stored texts read back, on a real preferences file; their mirror in the
// store's rows of the real local backend, shared by every device of the store.
class SettingsServiceTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once, before the first test. If the backend does not start, Qt Test runs none of the
  // tests and reports the backend's own error text.
  void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error())); }

  // Runs before each test and before each row of a data-driven one, so no preference is left over
  // from the run before.
  void init() {
    m_folder = std::make_unique<QTemporaryDir>();
    m_device = makeDevice(QStringLiteral("device-a.ini"), m_fixture.client());
  }

  // Rows have to go because rowCount() counts the whole table, whichever store wrote them.
  // Accounts are not removed, which is why each test signs up an address of its own.
  void cleanup() {
    m_device.reset();
    m_fixture.backend.sql(QStringLiteral("truncate public.system_settings"));
  }

  // Builds the service by hand instead of through start(), because start() would already have
  // loaded. The 24-hour flag is the one value seen to differ: true before init(), false after
  // loading an empty file.
  void valuesBeforeAndAfterLoadingNothing() {
    SettingsService settings(m_device->preferences, m_device->shared, m_device->auth);
    QVERIFY(settings.is24Hour());  // before loading
    awaitTask(settings.init());
    QVERIFY(!settings.is24Hour());
    QVERIFY(!settings.isPrivacyModeEnabled());
    QCOMPARE(settings.lowStockThreshold(), 10);
    QCOMPARE(settings.summaryPeriod(), QStringLiteral("today"));
    QVERIFY(settings.isFirstRun());
    QCOMPARE(settings.posSortOption(), QStringLiteral("name_asc"));
    QCOMPARE(settings.a4FontSize(), 10.5);
    QVERIFY(!settings.allowNegativeStock());
    QVERIFY(!settings.pdfBoldFont());
    QVERIFY(!settings.showOutOfStockInPos());
    QVERIFY(!settings.showDeletedTransactions());
    QVERIFY(!settings.isFloatingCalculatorEnabled());
    QCOMPARE(settings.thermalReceiptFooter(), QStringLiteral("زيلمورا - Zelmora"));
    QCOMPARE(settings.posLayoutMode(), QStringLiteral("grid3"));
    QCOMPARE(settings.selectedThermalPrinter(), QString());
    QCOMPARE(settings.thermalPaperSize(), 80);
    QVERIFY(settings.showCurrentBalanceInInvoice());
  }

  // The key doubles as the preference's name in the file and the name of the Qt property that is
  // read back. Where a text cannot be used, the loaded column holds the default.
  void storedTextsReadBack_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("loaded");
    // A fraction is not rounded or cut to 7 or 8; the whole text is rejected and the default 10
    // stands.
    QTest::newRow("threshold as a fraction") << "lowStockThreshold" << QVariant("7.5") << QVariant(10);
    QTest::newRow("threshold as letters") << "lowStockThreshold" << QVariant("ten") << QVariant(10);
    QTest::newRow("threshold between blanks") << "lowStockThreshold" << QVariant(" 25 ") << QVariant(25);
    QTest::newRow("paper 58") << "thermalPaperSize" << QVariant("58") << QVariant(58);
    QTest::newRow("font size") << "a4FontSize" << QVariant("12.0") << QVariant(12.0);
    QTest::newRow("font size unreadable") << "a4FontSize" << QVariant("big") << QVariant(10.5);
    // Qt's number parsing accepts "inf" as a double, so a successful parse is not enough: the
    // value must also be finite, or 10.5 is used.
    QTest::newRow("font size not finite") << "a4FontSize" << QVariant("inf") << QVariant(10.5);
    // Flags are matched by exact lower-case text. "FALSE" and "0" are not "false", so the
    // first-run flag keeps its default true, just as "TRUE" below leaves the 24-hour flag at
    // false.
    QTest::newRow("first run FALSE") << "isFirstRun" << QVariant("FALSE") << QVariant(true);
    QTest::newRow("first run 0") << "isFirstRun" << QVariant("0") << QVariant(true);
    QTest::newRow("first run false") << "isFirstRun" << QVariant("false") << QVariant(false);
    QTest::newRow("24 hours TRUE") << "is24Hour" << QVariant("TRUE") << QVariant(false);
    QTest::newRow("24 hours true") << "is24Hour" << QVariant("true") << QVariant(true);
    // The one row that stores a boolean instead of a text; it must load as well.
    QTest::newRow("stored as a flag") << "allowNegativeStock" << QVariant(true) << QVariant(true);
    QTest::newRow("balance hidden") << "showCurrentBalanceInInvoice" << QVariant("false") << QVariant(false);
    QTest::newRow("balance, other text") << "showCurrentBalanceInInvoice" << QVariant("no") << QVariant(true);
    QTest::newRow("period") << "summaryPeriod" << QVariant("month") << QVariant("month");
    // Loading keeps an empty footer, unlike the setter, which turns a blank one into the default
    // text.
    QTest::newRow("empty footer as stored") << "thermalReceiptFooter" << QVariant("") << QVariant("");
  }

  void storedTextsReadBack() {
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, loaded);
    // The value has to be in place before start(), since the service picks it up in init().
    m_device->preferences.setValue(key, stored);
    m_device->preferences.sync();
    const auto settings = m_device->start();
    QCOMPARE(settings->property(key.toLatin1()), loaded);
  }

  // Each setter shows the new value at once and keeps its text form, which the next start reads back.
  void settersKeepTheirTextForm() {
    // Each case gives the change, the key, the text expected in the preferences and the value
    // expected from the property. Whole font sizes keep one decimal, so 12 is stored as "12.0",
    // while 11.25 stays "11.25". Footer and printer name are trimmed before they are stored and
    // shown.
    const struct {
      std::function<void(SettingsService&)> change;
      const char* key;
      QString stored;
      QVariant shown;
    } cases[] = {
        {[](SettingsService& s) { s.setA4FontSize(12); }, "a4FontSize", "12.0", 12.0},
        {[](SettingsService& s) { s.setA4FontSize(11.25); }, "a4FontSize", "11.25", 11.25},
        {[](SettingsService& s) { s.setThermalReceiptFooter("   "); }, "thermalReceiptFooter", "زيلمورا - Zelmora",
         "زيلمورا - Zelmora"},
        {[](SettingsService& s) { s.setThermalReceiptFooter(" شكراً لزيارتكم "); }, "thermalReceiptFooter",
         "شكراً لزيارتكم", "شكراً لزيارتكم"},
        {[](SettingsService& s) { s.setSelectedThermalPrinter("  XP-80C  "); }, "selectedThermalPrinter", "XP-80C",
         "XP-80C"},
        {[](SettingsService& s) { s.toggleTimeFormat(true); }, "is24Hour", "true", true},
        {[](SettingsService& s) { s.setLowStockThreshold(3); }, "lowStockThreshold", "3", 3},
        {[](SettingsService& s) { s.setThermalPaperSize(58); }, "thermalPaperSize", "58", 58},
        {[](SettingsService& s) { s.setFirstRunCompleted(); }, "isFirstRun", "false", false},
        {[](SettingsService& s) { s.toggleShowCurrentBalanceInInvoice(false); }, "showCurrentBalanceInInvoice", "false",
         false},
        {[](SettingsService& s) { s.setPosLayoutMode("list"); }, "posLayoutMode", "list", "list"},
    };
    // All cases run on one device, so later ones start with what earlier ones stored. That is
    // harmless because each checks only the key it has just set.
    for (const auto& entry : cases) {
      const auto settings = m_device->start();
      entry.change(*settings);
      QCOMPARE(settings->property(entry.key), entry.shown);
      QCOMPARE(m_device->preferences.value(QLatin1String(entry.key)).toString(), entry.stored);
      QCOMPARE(m_device->start()->property(entry.key), entry.shown);  // after a restart
    }
  }

  // The setters run after loading and there is no restart, so the values must come from the
  // service's current state. The cast makes the call go through the interface, as a reader knowing
  // only DocumentSettingsSource would make it.
  void documentsReadTheCurrentValues() {
    const auto settings = m_device->start();
    settings->setA4FontSize(12);
    settings->togglePdfBoldFont(true);
    settings->setThermalPaperSize(58);
    settings->setThermalReceiptFooter(QStringLiteral("شكراً لزيارتكم"));
    settings->setSelectedThermalPrinter(QStringLiteral("XP-58"));
    const DocumentSettings read = static_cast<const DocumentSettingsSource&>(*settings).documentSettings();
    QCOMPARE(read.a4FontSize, 12.0);
    QVERIFY(read.pdfBoldFont);
    QCOMPARE(read.thermalPaperSize, 58);
    QCOMPARE(read.thermalReceiptFooter, QStringLiteral("شكراً لزيارتكم"));
    QCOMPARE(read.selectedThermalPrinter, QStringLiteral("XP-58"));
  }

  // The default is false, so the first call is a real change and the second repeats it: one signal
  // from two calls.
  void aSetterSignalsOnlyItsOwnPreference() {
    const auto settings = m_device->start();
    QSignalSpy negative(settings.get(), &SettingsService::allowNegativeStockChanged);
    QSignalSpy other(settings.get(), &SettingsService::pdfBoldFontChanged);
    settings->toggleAllowNegativeStock(true);
    settings->toggleAllowNegativeStock(true);  // no change, no signal
    QCOMPARE(negative.size(), 1);
    QCOMPARE(other.size(), 0);
  }

  // A fresh device shows 12-hour time, so 14:05 becomes 02:05 with the Arabic afternoon mark. The
  // switch affects the next formatting call at once, and the date-only form carries no time.
  void datesFollowThe24HourPreference() {
    const auto settings = m_device->start();
    const DateTime afternoon = *DateTime::parse(u"2026-03-07T14:05:00");
    QCOMPARE(settings->formatTime(afternoon), QStringLiteral("02:05 م"));
    QCOMPARE(settings->formatDateTime(afternoon), QStringLiteral("2026/03/07 02:05 م"));
    QCOMPARE(settings->formatDateOnly(afternoon), QStringLiteral("2026/03/07"));
    settings->toggleTimeFormat(true);
    QCOMPARE(settings->formatTime(afternoon), QStringLiteral("14:05"));
    QCOMPARE(settings->formatDateTime(afternoon), QStringLiteral("2026/03/07 14:05"));
    // A time marked as UTC is expected with its hour as written, without a shift to the machine's
    // zone, and midnight reads 00 in 24-hour form.
    QCOMPARE(settings->formatTime(*DateTime::parse(u"2026-03-07T00:05:00Z")), QStringLiteral("00:05"));
  }

  void changesReachTheBackendOnlyWhileAStoreIsSignedIn() {
    const LocalBackendFixture::Account owner = account(QStringLiteral("owner-1@shop.example"));
    const auto settings = m_device->start();
    settings->toggleAllowNegativeStock(true);
    QCOMPARE(rowCount(), QStringLiteral("0"));

    // The client logs in before the app session starts, because the session's start makes the
    // service load the store's rows, and that request already needs access.
    awaitTask(m_device->client->auth()->signInWithPassword(owner.email, QStringLiteral("secret-pass")));
    m_device->signIn(owner);
    // Creating the spy after signIn() is early enough: loading needs a network reply, which
    // arrives only once wait() runs the event loop.
    QSignalSpy loaded(settings.get(), &SettingsService::storeLoaded);
    QVERIFY(loaded.wait());
    QVERIFY(settings->allowNegativeStock());  // the store had no row: the local value stands
    // Created after the load, so the load's own replies are not counted and the single reply
    // belongs to the setter below.
    QSignalSpy replies(m_device->client->transport()->network(), &QNetworkAccessManager::finished);
    settings->setPosLayoutMode(QStringLiteral("list"));
    QTRY_COMPARE(replies.size(), 1);
    QCOMPARE(backendValue(owner.id, "posLayoutMode"), QStringLiteral("list"));
    QCOMPARE(rowCount(), QStringLiteral("1"));  // the change made while signed out stayed local
  }

  // The printer, its paper and the privacy mode belong to the till: a signed-in device neither sends them nor takes
  // the values another device of the store wrote earlier.
  void theDevicesOwnPreferencesStayOnTheDevice() {
    const LocalBackendFixture::Account owner = account(QStringLiteral("owner-4@shop.example"));
    // Plays the part of another device that wrote these rows earlier. arg() replaces every %1, so
    // all four rows belong to this owner.
    m_fixture.backend.sql(QStringLiteral("insert into public.system_settings (user_id, key, value) values ('%1', "
                                         "'selectedThermalPrinter', 'Other till'), ('%1', 'thermalPaperSize', '58'), "
                                         "('%1', 'isPrivacyModeEnabled', 'true'), ('%1', 'pdfBoldFont', 'true')")
                              .arg(owner.id));
    awaitTask(m_device->client->auth()->signInWithPassword(owner.email, QStringLiteral("secret-pass")));
    m_device->signIn(owner);
    // The session exists before the start, so init() itself takes the store's rows and no
    // storeLoaded wait is needed.
    const auto settings = m_device->start();
    QVERIFY(settings->pdfBoldFont());  // a shared preference is taken
    QCOMPARE(settings->selectedThermalPrinter(), QString());
    QCOMPARE(settings->thermalPaperSize(), 80);
    QVERIFY(!settings->isPrivacyModeEnabled());

    // Four setters follow but one reply is expected. The backend must still hold "Other till" and
    // 58 while the device has "XP-80" and 57.
    QSignalSpy replies(m_device->client->transport()->network(), &QNetworkAccessManager::finished);
    settings->setSelectedThermalPrinter(QStringLiteral("  XP-80  "));
    settings->setThermalPaperSize(57);
    settings->togglePrivacyMode(true);
    settings->toggleShowDeletedTransactions(true);
    QTRY_COMPARE(replies.size(), 1);  // only the shared preference went out
    QCOMPARE(backendValue(owner.id, "showDeletedTransactions"), QStringLiteral("true"));
    QCOMPARE(backendValue(owner.id, "selectedThermalPrinter"), QStringLiteral("Other till"));
    QCOMPARE(backendValue(owner.id, "thermalPaperSize"), QStringLiteral("58"));
    // This start reads the store's rows again, so it also shows that they do not replace the
    // device's own values on a later load.
    const auto restarted = m_device->start();
    QCOMPARE(restarted->selectedThermalPrinter(), QStringLiteral("XP-80"));
    QCOMPARE(restarted->thermalPaperSize(), 57);
    QVERIFY(restarted->isPrivacyModeEnabled());
  }

  void aSecondDeviceOfTheStoreTakesItsValuesAtSignIn() {
    const LocalBackendFixture::Account owner = account(QStringLiteral("owner-2@shop.example"));
    awaitTask(m_device->client->auth()->signInWithPassword(owner.email, QStringLiteral("secret-pass")));
    m_device->signIn(owner);
    const auto first = m_device->start();
    QSignalSpy replies(m_device->client->transport()->network(), &QNetworkAccessManager::finished);
    first->toggleAllowNegativeStock(true);
    first->setThermalReceiptFooter(QStringLiteral("فرع المعادي"));
    first->setA4FontSize(12);
    // Each of the three changes goes out in its own request. Waiting for all three replies makes
    // sure the rows are written before SQL reads them.
    QTRY_COMPARE(replies.size(), 3);
    QCOMPARE(backendValue(owner.id, "a4FontSize"), QStringLiteral("12.0"));
    QCOMPARE(backendValue(owner.id, "thermalReceiptFooter"), QStringLiteral("فرع المعادي"));
    QCOMPARE(backendValue(owner.id, "allowNegativeStock"), QStringLiteral("true"));

    // A staff member's device: it starts signed out with its own preferences, then signs in.
    const QString staffEmail = QStringLiteral("cashier-2@shop.example");
    // The owner's client makes this call, creating a staff account tied to the owner's store.
    awaitTask(
        m_device->client->rpc(QStringLiteral("create_staff_user"), {{"staff_email", staffEmail},
                                                                    {"staff_password", "cashier-pass"},
                                                                    {"staff_permissions", QJsonObject{{"sales", true}}},
                                                                    {"staff_owner_id", owner.id},
                                                                    {"staff_full_name", "كاشير"}}));
    // Another file in the same folder gives this device separate preferences, so it starts from
    // defaults: negative stock is off here although the store's row already says true.
    auto second = makeDevice(QStringLiteral("device-b.ini"), m_fixture.client());
    const auto settings = second->start();
    QVERIFY(!settings->allowNegativeStock());
    // This login only fetches the staff account's id and email for the app session; the device's
    // own client logs in on the next line.
    const LocalBackendFixture::Account staff = m_fixture.backend.signIn(staffEmail, QStringLiteral("cashier-pass"));
    awaitTask(second->client->auth()->signInWithPassword(staffEmail, QStringLiteral("cashier-pass")));
    QSignalSpy loaded(settings.get(), &SettingsService::storeLoaded);
    // The profile's owner_id decides whose rows are loaded. That is why storeLoaded must report
    // the owner's id and not the staff member's.
    second->signIn(staff, QJsonObject{{"role", "employee"}, {"owner_id", owner.id}});
    QVERIFY(loaded.wait());
    QCOMPARE(loaded.last().first().toString(), owner.id);
    QVERIFY(settings->allowNegativeStock());
    QCOMPARE(settings->thermalReceiptFooter(), QStringLiteral("فرع المعادي"));
    QCOMPARE(settings->a4FontSize(), 12.0);
    QCOMPARE(second->preferences.value(QStringLiteral("allowNegativeStock")).toString(), QStringLiteral("true"));
    QCOMPARE(second->start()->thermalReceiptFooter(), QStringLiteral("فرع المعادي"));  // kept for the next start
  }

  // A value the backend did not take stays on the device and goes out at the next start with the session or the
  // next sign-in, without the backend's older value undoing it.
  void aValueTheBackendDidNotTakeIsSentLater() {
    const LocalBackendFixture::Account owner = account(QStringLiteral("owner-3@shop.example"));
    m_fixture.backend.sql(QStringLiteral("insert into public.system_settings (user_id, key, value) values ('%1', "
                                         "'allowNegativeStock', 'false'), ('%1', 'posLayoutMode', 'grid2')")
                              .arg(owner.id));
    m_device->signIn(owner);  // the session is known, but its client cannot reach the store's rows
    auto settings = m_device->start();
    QSignalSpy replies(m_device->client->transport()->network(), &QNetworkAccessManager::finished);
    settings->toggleAllowNegativeStock(true);
    // A reply comes back although nothing was stored, so this waits for the attempt to end; the
    // row must still say false.
    QTRY_COMPARE(replies.size(), 1);
    QCOMPARE(backendValue(owner.id, "allowNegativeStock"), QStringLiteral("false"));

    awaitTask(m_device->client->auth()->signInWithPassword(owner.email, QStringLiteral("secret-pass")));
    // Because start() awaits init(), the outcome can be checked without waiting. The unsent true
    // replaces the backend's false, while posLayoutMode, with nothing unsent, takes the backend's
    // grid2.
    settings = m_device->start();  // a restart with the session
    QCOMPARE(backendValue(owner.id, "allowNegativeStock"), QStringLiteral("true"));
    QVERIFY(settings->allowNegativeStock());
    QCOMPARE(settings->posLayoutMode(), QStringLiteral("grid2"));

    // Only the client logs out; the app session stays, so the next change is attempted again and
    // again not taken.
    awaitTask(m_device->client->auth()->signOut());
    // Drops the replies of the restart and the logout, so the count of 1 below is the setter's
    // alone.
    replies.clear();
    settings->setPosLayoutMode(QStringLiteral("list"));
    QTRY_COMPARE(replies.size(), 1);
    awaitTask(m_device->client->auth()->signInWithPassword(owner.email, QStringLiteral("secret-pass")));
    // Ending and reopening the app session on the running service tests the second way an unsent
    // value goes out, without a restart.
    m_device->signOut();
    QSignalSpy loaded(settings.get(), &SettingsService::storeLoaded);
    m_device->signIn(owner);
    QVERIFY(loaded.wait());
    QCOMPARE(backendValue(owner.id, "posLayoutMode"), QStringLiteral("list"));
    QCOMPARE(settings->posLayoutMode(), QStringLiteral("list"));
    // The preferences list the keys still waiting to be sent; a delivered key must be gone from
    // that list.
    QVERIFY(!m_device->preferences.value(QStringLiteral("unsent_settings")).toStringList().contains("posLayoutMode"));
  }

 private:
  std::unique_ptr<Device> makeDevice(const QString& file, std::unique_ptr<BackendClient> client) {
    return std::make_unique<Device>(m_folder->filePath(file), std::move(client));
  }
  // The address must be new to the backend. Tests later log in with "secret-pass", so that has to
  // be the password signUp() gives an account.
  LocalBackendFixture::Account account(const QString& email) { return m_fixture.backend.signUp(email); }
  // Reads the row by SQL, past the client and the service, so a check does not rely on the code
  // under test.
  QString backendValue(const QString& store, const char* key) const {
    return m_fixture.backend.sql(
        QStringLiteral("select value from public.system_settings where user_id = '%1' and key = '%2'")
            .arg(store, QLatin1String(key)));
  }
  QString rowCount() const {
    return m_fixture.backend.sql(QStringLiteral("select count(*) from public.system_settings"));
  }

  // The device is declared last and so destroyed first, before the folder holding its file and the
  // backend it talks to.
  BackendClientFixture m_fixture;
  std::unique_ptr<QTemporaryDir> m_folder;
  std::unique_ptr<Device> m_device;
};

// No display is needed, but the application object is: network replies and the spies' waits depend
// on its event loop.
QTEST_GUILESS_MAIN(SettingsServiceTest)
#include "tst_settings_service.moc"
