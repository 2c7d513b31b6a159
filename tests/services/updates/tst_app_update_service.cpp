/*
 * Drives one AppUpdateService at a time through real backend queries, with its version, clock,
 * preferences and browser supplied by the test. Release rows are written through the operator's
 * client and read through the owner's, so a check sees what an account other than the publisher
 * gets. Outcomes are read from the service's state and from signal spies on prompts, notices and
 * the checking flag. The backend and both clients last for the whole run, while the preferences,
 * fakes and service are renewed before each test and the two release tables are emptied after it.
 */
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "core/clock.h"
#include "fake_host_resolver.h"
#include "fake_package_information.h"
#include "platform/key_value_store.h"
#include "recording_url_launcher.h"
#include "services/network/network_service.h"
#include "services/updates/app_update_service.h"

namespace {
// Shared by both manual "nothing newer" notices; only their second text differs, depending on
// whether a release was found.
const QString kUpToDateTitle = QStringLiteral("أنت على أحدث إصدار");
// In milliseconds, the unit Clock::advance() is given here: 23 * kHour is 82,800,000, one hour
// short of the quiet day.
constexpr qint64 kHour = 60 * 60 * 1000;
}  // namespace

// Update checks against the real local backend's release rows, with the running version, the clock and the browser
// in the test's hands.
class AppUpdateServiceTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once; when a check here fails, QtTest skips the test functions. m_operator is checked
  // because publish() dereferences it without looking.
  void initTestCase() {
    QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error()));
    m_owner = m_fixture.ownerClient(QStringLiteral("owner@shop.example"));
    m_operator = m_fixture.administratorClient(QStringLiteral("operator@zelmora.example"));
    QVERIFY(m_operator);
  }

  // The store needs the folder's path and makeService() needs the store, so the service comes
  // last. A fresh folder means no postponed version or allowed-host list carries over from an
  // earlier test.
  void init() {
    // Time stands still at 09:00 UTC unless a test calls Clock::advance(), so the quiet day can be
    // crossed exactly without waiting.
    Clock::setFixed(QDateTime(QDate(2026, 3, 7), QTime(9, 0), Qt::UTC));
    m_folder = std::make_unique<QTemporaryDir>();
    m_preferences = std::make_unique<KeyValueStore>(m_folder->filePath(QStringLiteral("preferences.ini")));
    m_package = FakePackageInformation();
    m_launcher = RecordingUrlLauncher();
    m_service = makeService();
  }

  // The service goes before the network service whose raw pointer it may have been given. The
  // clock is released so the fixed time does not leak out of the test.
  void cleanup() {
    m_service.reset();
    m_network.reset();
    Clock::reset();
    // Without this, a release left by one test would be offered in the next, and the checks that
    // expect no release at all would fail.
    m_fixture.backend.sql(QStringLiteral("truncate public.app_releases, public.system_settings"));
  }

  // The current version joins the trimmed version text and the build number with a plus, and the
  // label drops the build number. With an empty build number the plus goes too, so " 1.0.12 "
  // reads "1.0.12". Each changed package is read through a newly built service.
  void versionFromThePackage() {
    QCOMPARE(m_service->currentVersion(), QStringLiteral("1.0.11+15"));
    QCOMPARE(m_service->versionLabel(), QStringLiteral("الإصدار v1.0.11"));
    m_package.versionText = QStringLiteral(" 1.0.12 ");
    m_package.buildNumberText = QString();
    QCOMPARE(makeService()->currentVersion(), QStringLiteral("1.0.12"));
    m_package.versionText = QString();  // no package information: the compiled-in version stays
    QCOMPARE(makeService()->currentVersion(), buildVersion());
  }

  // The first three columns describe the published row and the last two the expected result,
  // measured against the running version 1.0.11+15. For example 1.0.11+16 ties on the three
  // numbers and wins by 16 over 15, while plain 1.0.11 has no build number to win with.
  void offersNewerReleases_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("mandatoryFlag");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("mandatory");
    QTest::newRow("newer patch") << "1.0.12" << false << "" << true << false;
    QTest::newRow("higher build number") << "1.0.11+16" << false << "" << true << false;
    QTest::newRow("in Arabic-Indic digits") << "١.٠.١٢" << false << "" << true << false;
    QTest::newRow("the running version") << "1.0.11" << false << "" << false << false;
    // The flag alone does not make an update mandatory: this release is not newer than the running
    // one, so both results are false.
    QTest::newRow("older") << "1.0.10" << true << "" << false << false;
    QTest::newRow("flagged mandatory") << "1.0.12" << true << "" << true << true;
    // The running 1.0.11 lies below the minimum 1.0.12, which makes the update mandatory with the
    // flag off. In the next row the minimum 1.0.5 is already met.
    QTest::newRow("minimum above the running version") << "1.0.12" << false << "1.0.12" << true << true;
    QTest::newRow("minimum below the running version") << "1.0.12" << false << "1.0.5" << true << false;
    QTest::newRow("blank minimum") << "1.0.12" << false << "  " << true << false;
  }

  void offersNewerReleases() {
    QFETCH(QString, version);
    QFETCH(bool, mandatoryFlag);
    QFETCH(QString, minimum);
    QFETCH(bool, available);
    QFETCH(bool, mandatory);
    publish(version, {{"is_mandatory", mandatoryFlag}, {"min_supported_version", minimum}});
    // Both spies are attached before the check, because a spy records only what is emitted after
    // it was made.
    QSignalSpy prompts(m_service.get(), &AppUpdateService::promptRequested);
    QSignalSpy checking(m_service.get(), &AppUpdateService::isCheckingChanged);

    awaitTask(m_service->checkForUpdates());
    QCOMPARE(m_service->updateAvailable(), available);
    QCOMPARE(m_service->isMandatory(), mandatory);
    // The latest release is kept even when it is not newer, and its version stays as published:
    // Arabic-Indic digits are converted for comparing, not in the stored text.
    QCOMPARE(m_service->latestRelease()->version, version);
    QCOMPARE(prompts.size(), available ? 1 : 0);
    if (available) {
      // The prompt signal carries the release as a map and then whether it is mandatory.
      QCOMPARE(prompts[0][0].toMap().value("version").toString(), version);
      QCOMPARE(prompts[0][1].toBool(), mandatory);
      QVERIFY(m_service->isPromptOpen());
    }
    QCOMPARE(checking.size(), 2);  // on, then off
    QVERIFY(!m_service->isChecking());
  }

  // Explicit creation times fix the order whatever the order of insertion: 1.0.12 from 2026 comes
  // before 1.0.11 from 2025, and 1.0.13 is passed over because it is inactive.
  void newestActiveReleaseWins() {
    publish(QStringLiteral("1.0.13"), {{"is_active", false}});
    publish(QStringLiteral("1.0.12"), {{"created_at", "2026-01-01T00:00:00Z"}, {"title", QJsonValue::Null}});
    publish(QStringLiteral("1.0.11"), {{"created_at", "2025-01-01T00:00:00Z"}});
    awaitTask(m_service->checkForUpdates());
    QCOMPARE(m_service->latestRelease()->version, QStringLiteral("1.0.12"));
    // The row was published with a null title, so this text is the default shown in its place.
    QCOMPARE(m_service->latestRelease()->title, QStringLiteral("تحديث جديد متوفر للتطبيق"));
  }

  // The order matters: postponeUpdate() takes effect only while a prompt is open, so it comes
  // before promptClosed(). The postponed version is then found in the preferences, which outlive
  // the service.
  void remindMeLaterQuietsAutomaticChecksForADay() {
    publish(QStringLiteral("1.0.12"));
    QSignalSpy prompts(m_service.get(), &AppUpdateService::promptRequested);
    awaitTask(m_service->checkForUpdates());
    QCOMPARE(prompts.size(), 1);
    m_service->postponeUpdate();
    m_service->promptClosed();
    QCOMPARE(m_preferences->value(AppUpdateService::kPostponedVersionKey).toString(), QStringLiteral("1.0.12"));

    Clock::advance(23 * kHour);
    // The new service shares nothing with the old one but the preferences, so its silence can only
    // come from what was stored there. It also needs a spy of its own, since the first one watched
    // the old object.
    m_service = makeService();  // kept across a restart
    QSignalSpy quiet(m_service.get(), &AppUpdateService::promptRequested);
    awaitTask(m_service->checkForUpdates());
    QCOMPARE(quiet.size(), 0);
    QVERIFY(m_service->updateAvailable());  // the settings tab still shows it
    QCOMPARE(m_service->latestRelease()->version, QStringLiteral("1.0.12"));

    awaitTask(m_service->checkForUpdates(true));  // a manual check always shows it
    QCOMPARE(quiet.size(), 1);
    // Closed so that the next check is not held back by a prompt still on screen.
    m_service->promptClosed();

    publish(QStringLiteral("1.0.13"));  // another version: at once
    awaitTask(m_service->checkForUpdates());
    QCOMPARE(quiet.size(), 2);
    // Index 1 is the second prompt of this service; index 0 came from the manual check.
    QCOMPARE(quiet[1][0].toMap().value("version").toString(), QStringLiteral("1.0.13"));
  }

  // The quiet time ends at exactly 24 hours: the test above is still silent at 23, and here the
  // same version prompts again at 24.
  void quietPeriodEndsAfterADayAndNeverHoldsAMandatoryUpdate() {
    publish(QStringLiteral("1.0.12"));
    QSignalSpy prompts(m_service.get(), &AppUpdateService::promptRequested);
    awaitTask(m_service->checkForUpdates());
    m_service->postponeUpdate();
    m_service->promptClosed();

    Clock::advance(24 * kHour);
    awaitTask(m_service->checkForUpdates());
    QCOMPARE(prompts.size(), 2);
    m_service->promptClosed();

    m_service->postponeUpdate();  // no prompt open: nothing to postpone
    // The row is changed in place, so the version stays 1.0.12 and the third prompt differs from
    // the second by its mandatory flag.
    m_fixture.backend.sql(QStringLiteral("update public.app_releases set is_mandatory = true"));
    awaitTask(m_service->checkForUpdates());
    QCOMPARE(prompts.size(), 3);
    QVERIFY(prompts[2][1].toBool());
  }

  // The service counts a prompt as open until promptClosed() is called, and until then even a
  // manual check emits no second one. Nothing was postponed here, so the first automatic check
  // after closing prompts again.
  void onePromptAtATime() {
    publish(QStringLiteral("1.0.12"));
    QSignalSpy prompts(m_service.get(), &AppUpdateService::promptRequested);
    awaitTask(m_service->checkForUpdates());
    awaitTask(m_service->checkForUpdates());      // a change of the releases while the prompt is open
    awaitTask(m_service->checkForUpdates(true));  // and a manual check
    QCOMPARE(prompts.size(), 1);
    m_service->promptClosed();
    QVERIFY(!m_service->isPromptOpen());
    awaitTask(m_service->checkForUpdates());
    QCOMPARE(prompts.size(), 2);
  }

  // Without an active release row the administrator's settings row stands in; no store can publish one.
  void fallbackReleaseFromTheAdministratorsRow() {
    // The releases table is not empty, but it has no active row, and that is enough for the
    // settings row to be consulted.
    publish(QStringLiteral("1.0.20"), {{"is_active", false}});
    const QJsonObject release{{"version", "1.0.14"}, {"download_url", "https://downloads.zelmora.example/1.0.14"}};
    // The owner's client may not write this table, and failureOf() hands back the error of the
    // refused request. The check that follows finds no release, so nothing was stored.
    const std::exception_ptr refused =
        failureOf(m_owner->from(QStringLiteral("system_settings")).upsert(settingsRow(release)).execute());
    QVERIFY(refused);

    awaitTask(m_service->checkForUpdates());
    QVERIFY(!m_service->latestRelease());

    awaitTask(m_operator->from(QStringLiteral("system_settings"))
                  .upsert(settingsRow(QJsonObject{{"version", "1.0.14"}, {"is_active", false}}))
                  .execute());
    awaitTask(m_service->checkForUpdates());
    QVERIFY(!m_service->latestRelease());  // an inactive fallback is ignored

    // This upsert uses the same key as the inactive row before it and so replaces that row.
    awaitTask(m_operator->from(QStringLiteral("system_settings")).upsert(settingsRow(release)).execute());
    QSignalSpy prompts(m_service.get(), &AppUpdateService::promptRequested);
    awaitTask(m_service->checkForUpdates());
    QCOMPARE(m_service->latestRelease()->version, QStringLiteral("1.0.14"));
    QCOMPARE(prompts.size(), 1);
    m_service->promptClosed();

    // 1.0.13 is lower than the fallback's 1.0.14, so its win shows that the source decides here
    // and not the higher number.
    publish(QStringLiteral("1.0.13"));  // an active release row comes first
    awaitTask(m_service->checkForUpdates());
    QCOMPARE(m_service->latestRelease()->version, QStringLiteral("1.0.13"));
  }

  // takeFirst() also removes the notice, so the second one read is the one from the later check.
  // Without any release the text names no version; with 1.0.11 published, equal to the running
  // version, it adds that version in brackets.
  void manualChecksSayWhatTheyFound() {
    QSignalSpy notices(m_service.get(), &AppUpdateService::notice);
    awaitTask(m_service->checkForUpdates());
    QCOMPARE(notices.size(), 0);  // automatic: silent
    awaitTask(m_service->checkForUpdates(true));
    QCOMPARE(notices.takeFirst(), (QVariantList{kUpToDateTitle, QStringLiteral("تطبيقك محدث لآخر إصدار متوفر")}));

    publish(QStringLiteral("1.0.11"));
    awaitTask(m_service->checkForUpdates(true));
    QCOMPARE(notices.takeFirst(),
             (QVariantList{kUpToDateTitle, QStringLiteral("تطبيقك محدث لآخر إصدار متوفر (1.0.11)")}));
    QVERIFY(!m_service->updateAvailable());
  }

  // The service stops before its checking flag changes, so no prompt, state change or latest
  // release results although a newer release is published. Only the manual check tells the user
  // why.
  void offlineChecksStopBeforeStarting() {
    publish(QStringLiteral("1.0.12"));
    auto resolver = std::make_unique<FakeHostResolver>();
    // Both hosts given to the network service must fail, so that neither lookup can report a
    // connection.
    resolver->outcomes[QStringLiteral("backend.example")] = {FakeHostResolver::fails()};
    resolver->outcomes[QStringLiteral("1.1.1.1")] = {FakeHostResolver::fails()};
    m_network = std::make_unique<NetworkService>(std::move(resolver), QStringLiteral("backend.example"),
                                                 QStringLiteral("1.1.1.1"));
    // Awaited before the update service is built, so the network service has already found itself
    // offline when the first check asks.
    QVERIFY(!awaitTask(m_network->checkRealConnection(true)));
    m_service = makeService(m_network.get());
    QSignalSpy notices(m_service.get(), &AppUpdateService::notice);
    QSignalSpy checking(m_service.get(), &AppUpdateService::isCheckingChanged);
    QSignalSpy prompts(m_service.get(), &AppUpdateService::promptRequested);

    awaitTask(m_service->checkForUpdates());
    QCOMPARE(notices.size(), 0);
    awaitTask(m_service->checkForUpdates(true));
    QCOMPARE(notices.takeFirst(),
             (QVariantList{QStringLiteral("تنبيه"), QStringLiteral("لا يوجد اتصال بالإنترنت للتحقق من التحديثات")}));
    QCOMPARE(checking.size(), 0);
    QCOMPARE(prompts.size(), 0);
    QVERIFY(!m_service->latestRelease());
  }

  // An empty allowedHosts stands for no stored list, in which case the https address is accepted
  // on its scheme. The last column is the expected notice text, empty when the address opens.
  void downloadAddressesAreChecked_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("allowedHosts");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("notice");
    const QString refused = QStringLiteral("تعذر فتح رابط التحديث: ");
    QTest::newRow("https") << " https://downloads.zelmora.example/zelmora-1.0.12.exe "
                           << "" << true << "";
    QTest::newRow("http") << "http://downloads.zelmora.example/setup.exe"
                          << "" << false << refused + "يُقبل رابط آمن (https) فقط";
    QTest::newRow("script") << "javascript:alert(1)"
                            << "" << false << refused + "الرابط غير صالح";
    QTest::newRow("local file") << "file:///tmp/setup.exe"
                                << "" << false << refused + "الرابط غير صالح";
    // An address with nothing left after trimming is reported as unavailable, without the refusal
    // prefix the other cases share.
    QTest::newRow("blank") << "   "
                           << "" << false << "رابط التحديث غير متوفر حالياً";
    QTest::newRow("allowed host") << "https://downloads.zelmora.example/x"
                                  << "downloads.zelmora.example" << true << "";
    // The list is split at commas and blanks around a name do not count. A host matches when it
    // equals a listed name or ends with a dot and that name, as "eu." before the second entry does
    // here.
    QTest::newRow("allowed host's subdomain") << "https://eu.downloads.zelmora.example/x"
                                              << "mirror.example, downloads.zelmora.example" << true << "";
    QTest::newRow("host not allowed") << "https://evil.example/x"
                                      << "downloads.zelmora.example" << false << refused + "موقع الرابط غير مسموح به";
    // The allowed name is only the beginning of this host, which really ends in evil.example, so a
    // search for the name anywhere in the host would wrongly accept it.
    QTest::newRow("allowed name inside another host")
        << "https://downloads.zelmora.example.evil.example/x"
        << "downloads.zelmora.example" << false << refused + "موقع الرابط غير مسموح به";
    // Everything before the @ is user information in a URL; the host that would be contacted is
    // evil.example.
    QTest::newRow("allowed name as user")
        << "https://downloads.zelmora.example@evil.example/x"
        << "downloads.zelmora.example" << false << refused + "موقع الرابط غير مسموح به";
  }

  void downloadAddressesAreChecked() {
    QFETCH(QString, address);
    QFETCH(QString, allowedHosts);
    QFETCH(bool, opened);
    QFETCH(QString, notice);
    // Stored after init() has built the service, so the list has to be read when an address is
    // opened and not once at construction.
    if (!allowedHosts.isEmpty()) m_preferences->setValue(AppUpdateService::kAllowedHostsKey, allowedHosts);
    QSignalSpy notices(m_service.get(), &AppUpdateService::notice);
    m_service->openDownloadUrl(address);
    QCOMPARE(m_launcher.opened.size(), opened ? 1 : 0);
    // The browser receives the trimmed address; the first row has blanks on both sides.
    if (opened) QCOMPARE(m_launcher.opened.first(), QUrl(address.trimmed()));
    QCOMPARE(notices.size(), notice.isEmpty() ? 0 : 1);
    if (!notice.isEmpty()) QCOMPARE(notices[0][1].toString(), notice);
  }

  // The address passes every check and it is the launcher that declines, so the user still gets a
  // notice with the reason.
  void aBrowserThatDoesNotOpenIsReported() {
    m_launcher.accepts = false;
    QSignalSpy notices(m_service.get(), &AppUpdateService::notice);
    m_service->openDownloadUrl(QStringLiteral("https://downloads.zelmora.example/x"));
    QCOMPARE(notices.takeFirst(), (QVariantList{QStringLiteral("خطأ"),
                                                QStringLiteral("تعذر فتح رابط التحديث: لا يوجد برنامج يفتح الرابط")}));
  }

 private:
  // Services made within one test share the same preferences, package and launcher, which lets a
  // second one stand for a restart. With the default null network a check goes ahead without an
  // offline test.
  std::unique_ptr<AppUpdateService> makeService(NetworkService* network = nullptr) {
    return std::make_unique<AppUpdateService>(*m_owner, *m_preferences, m_package, m_launcher, network);
  }

  // A release row, as the platform's operator publishes it.
  void publish(const QString& version, const QJsonObject& fields = {}) {
    QJsonObject row{{"version", version},
                    {"title", "Zelmora " + version},
                    {"download_url", "https://downloads.zelmora.example/" + version}};
    // insert() replaces the value of a key already present, so a caller can override a default,
    // such as the title with null, as well as add columns like is_active.
    for (auto it = fields.begin(); it != fields.end(); ++it) row.insert(it.key(), it.value());
    // Awaited, so the row is in the table before the caller's next check.
    awaitTask(m_operator->from(QStringLiteral("app_releases")).insert(row).execute());
  }

  // The release is stored as compact JSON text inside the value column, not as a nested object.
  // The fixed key makes repeated upserts overwrite a single row.
  static QJsonObject settingsRow(const QJsonObject& release) {
    return {{"key", "app_latest_release"},
            {"value", QString::fromUtf8(QJsonDocument(release).toJson(QJsonDocument::Compact))}};
  }

  // Members are destroyed in reverse order, so the backend fixture, declared first, outlives the
  // clients and the services using them.
  BackendClientFixture m_fixture;
  std::unique_ptr<BackendClient> m_owner;
  std::unique_ptr<BackendClient> m_operator;
  std::unique_ptr<QTemporaryDir> m_folder;
  std::unique_ptr<KeyValueStore> m_preferences;
  FakePackageInformation m_package;
  RecordingUrlLauncher m_launcher;
  std::unique_ptr<NetworkService> m_network;
  std::unique_ptr<AppUpdateService> m_service;
};

// No window is needed, but the awaited requests need the event loop of a core application.
QTEST_GUILESS_MAIN(AppUpdateServiceTest)
#include "tst_app_update_service.moc"
