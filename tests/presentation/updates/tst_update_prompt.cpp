/*
 * Follows an app release from a backend row to the prompt and the card. A test publishes the row
 * as the operator, the service reads it through the owner's client when a check runs, and the
 * prompter shows the result as a dialog on the navigator, where the tests click and read items by
 * object name. Backend, window and navigator last for the whole run, while preferences, service
 * and prompter are made anew for each test, so a postponement or dismissal does not reach the next
 * one.
 */
#include <QQmlComponent>
#include <QQmlProperty>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtQuickTest>
#include <QtTest>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "core/clock.h"
#include "core/service_locator.h"
#include "fake_package_information.h"
#include "platform/key_value_store.h"
#include "presentation/frame/main_controller.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/view_files.h"
#include "presentation/shell/main_view_state.h"
#include "presentation/shell/notifications_controller.h"
#include "presentation/updates/app_update_card_state.h"
#include "presentation/updates/update_prompter.h"
#include "recording_url_launcher.h"
#include "root_window_fixture.h"
#include "services/updates/app_update_service.h"
#include "still_picture.h"

// The update prompt and the what's-new card over the real root window, fed by the real local backend's releases:
// an optional prompt that "تذكيري لاحقاً" quiets, a mandatory one that nothing dismisses, the card's notes or
// highlights, and the card gone for this build once dismissed. Pictures of both prompts.
class UpdatePromptTest : public QObject {
  Q_OBJECT

 private:
  BackendClientFixture m_fixture;
  // The service checks with this client and releases are published with the operator's, so a
  // release is read by another account than the one that wrote it.
  std::unique_ptr<BackendClient> m_owner;
  std::unique_ptr<BackendClient> m_operator;
  RootWindowFixture m_root;
  Navigator* m_navigator = nullptr;
  std::unique_ptr<QTemporaryDir> m_folder;
  std::unique_ptr<KeyValueStore> m_preferences;
  // The installed build as the service sees it. The expected texts rely on it being 1.0.11, which
  // makes a published 1.0.12 newer.
  FakePackageInformation m_package;
  RecordingUrlLauncher m_launcher;
  std::unique_ptr<AppUpdateService> m_service;
  // A child of the test: the dialog takes the objects it is given without a parent.
  UpdatePrompter* m_prompter = nullptr;

  // The given fields are laid over the defaults by key, as insert replaces an existing value:
  // passing an empty title keeps the default notes and link. A field without a default, such as
  // is_mandatory, is sent only when the test names it. The insert is awaited, so a check started
  // afterwards comes after it.
  void publish(const QString& version, const QJsonObject& fields = {}) {
    QJsonObject row{{"version", version},
                    {"title", "Zelmora " + version},
                    {"release_notes", "إصلاح طباعة الفواتير\nتسريع البحث عن المنتجات"},
                    {"download_url", "https://downloads.zelmora.example/" + version}};
    for (auto it = fields.begin(); it != fields.end(); ++it) row.insert(it.key(), it.value());
    awaitTask(m_operator->from(QStringLiteral("app_releases")).insert(row).execute());
  }

  // Searches the top route only, and gives null when there is no route or no such item. textOf and
  // waitForTheCard use the result unchecked, so they need the dialog open.
  QQuickItem* named(const char* name) const {
    QQuickItem* route = m_navigator->topRoute();
    return route ? route->findChild<QQuickItem*>(name) : nullptr;
  }
  // A missing item and a hidden one both count as not shown, so a negative check means something
  // only once the dialog is known to be open.
  bool shown(const char* name) const {
    QQuickItem* item = named(name);
    return item && item->isVisible();
  }
  QString textOf(const char* name) const { return named(name)->property("text").toString(); }
  void clickAt(QPointF point) { QTest::mouseClick(m_root.window(), Qt::LeftButton, {}, point.toPoint()); }
  // A QVERIFY that fails here leaves only this helper; the calling test runs on with the failure
  // recorded. The click goes to the item's centre in scene coordinates, so the item must have
  // settled in its place.
  void click(QQuickItem* item) {
    QVERIFY(item);
    clickAt(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)));
  }
  // The back action is a shortcut of the window, heard only while it is the focus window. Another program's window on
  // the same display can take the focus at any moment, so the window asks for it until it has it; the key follows
  // with no event handled in between, so the focus cannot move before the key lands.
  void pressBack() {
    QQuickWindow* window = m_root.window();
    const auto active = [window] {
      if (!window->isActive()) window->requestActivate();
      return window->isActive();
    };
    QTRY_VERIFY(active());
    QTest::keyClick(window, Qt::Key_Escape);
  }
  // Polls for full opacity, because the navigator can report the dialog open before the card has
  // finished appearing.
  void waitForTheCard() { QTRY_COMPARE(named("dialogCard")->opacity(), 1.0); }
  void savePicture(const QString& name) {
    QDir().mkpath("screenshots");
    QVERIFY(stillPicture(m_root.window()).save("screenshots/" + name + ".png"));
  }

 private slots:
  void initTestCase() {
    // When initTestCase fails, QTest runs no test function, so a backend that does not start is
    // reported once, with its own error.
    QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error()));
    m_owner = m_fixture.ownerClient(QStringLiteral("owner@shop.example"));
    m_operator = m_fixture.administratorClient(QStringLiteral("operator@zelmora.example"));
    QVERIFY(m_operator);
    m_navigator = ServiceLocator::put(new Navigator(this));
    QVERIFY(m_root.open());
  }

  void init() {
    // A fixed clock lets a test compare stored times exactly and move hours ahead without waiting.
    Clock::setFixed(QDateTime(QDate(2026, 3, 7), QTime(9, 0), Qt::UTC));
    m_folder = std::make_unique<QTemporaryDir>();
    m_preferences = std::make_unique<KeyValueStore>(m_folder->filePath(QStringLiteral("preferences.ini")));
    m_service = std::make_unique<AppUpdateService>(*m_owner, *m_preferences, m_package, m_launcher, nullptr);
    m_prompter = new UpdatePrompter(*m_service, *m_navigator, this);
    // Assigning a fresh value clears the recorded links but keeps the very object the service was
    // given.
    m_launcher = RecordingUrlLauncher();
  }

  // The order matters: routes close and their posted events run while the prompter and service
  // still exist, then the prompter goes before the service it was built on. Warnings are taken
  // last, so those raised during the teardown count too.
  void cleanup() {
    m_navigator->popToRoot();
    QCoreApplication::sendPostedEvents();
    delete m_prompter;
    m_service.reset();
    Clock::reset();
    // Rows outlive the test in the backend; a leftover 1.0.12 would prompt in a test that never
    // published it.
    m_fixture.backend.sql(QStringLiteral("truncate public.app_releases, public.system_settings"));
    const QStringList warnings = m_root.takeWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
  }

  void optionalPromptIsQuietedForADay() {
    publish("1.0.12");
    awaitTask(m_service->checkForUpdates());
    QTRY_VERIFY(m_navigator->isDialogOpen());
    QVERIFY(m_service->isPromptOpen());
    QCOMPARE(textOf("promptTitle"), QStringLiteral("Zelmora 1.0.12"));
    QCOMPARE(textOf("versionChip"), QStringLiteral("الإصدار v1.0.12 (حالي: v1.0.11)"));
    QCOMPARE(textOf("releaseNotes"), QStringLiteral("إصلاح طباعة الفواتير\nتسريع البحث عن المنتجات"));
    QVERIFY(!shown("mandatoryWarning"));
    QVERIFY(shown("remindLaterButton"));
    waitForTheCard();
    savePicture("update_prompt_optional");

    // The download opens in the browser and the prompt stays.
    click(named("downloadButton"));
    QCOMPARE(m_launcher.opened, QList<QUrl>{QUrl("https://downloads.zelmora.example/1.0.12")});
    QVERIFY(m_navigator->isDialogOpen());

    click(named("remindLaterButton"));
    QTRY_VERIFY(!m_service->isPromptOpen());
    QVERIFY(!m_navigator->isDialogOpen());
    QCOMPARE(m_preferences->value(AppUpdateService::kPostponedVersionKey).toString(), QStringLiteral("1.0.12"));
    // Equality to the millisecond holds because the clock has not moved since init.
    QCOMPARE(m_preferences->value(AppUpdateService::kPostponedTimeKey).toLongLong(),
             Clock::nowUtc().toMSecsSinceEpoch());

    // Automatic checks stay quiet for that version; a manual one shows it again.
    Clock::setFixed(Clock::nowUtc().addSecs(23 * 3600));
    // Postponed at 09:00, the prompt is checked at 08:00 the next day, one hour short of a full
    // day, so the stored version and time still hold it back.
    awaitTask(m_service->checkForUpdates());
    QVERIFY(!m_navigator->isDialogOpen());
    awaitTask(m_service->checkForUpdates(true));
    QTRY_VERIFY(m_navigator->isDialogOpen());
  }

  // A till that runs for days hears of a release published after its main view was built when its window becomes
  // active, at most once an hour.
  void aReleaseReachesARunningTillWhenItsWindowIsActivated() {
    MainController controller;
    NotificationsController notifications;
    MainViewState view(&controller, &notifications, m_navigator, m_service.get(), nullptr);
    // Called by hand, since the view is built in C++ and no QML engine completes it.
    view.componentComplete();
    // The view's own first check has to end before the release is published and the spy attached,
    // or it could find the release itself and add its signals to the count.
    QTRY_VERIFY(!m_service->isChecking());
    publish("1.0.12", {{"is_mandatory", true}});
    QSignalSpy checks(m_service.get(), &AppUpdateService::isCheckingChanged);
    // Emits the application's signal directly, so the test does not depend on which window really
    // has the focus.
    const auto activate = [] { emit qGuiApp->applicationStateChanged(Qt::ApplicationActive); };

    Clock::setFixed(Clock::nowUtc().addSecs(59 * 60));
    activate();
    QCOMPARE(checks.size(), 0);
    QVERIFY(!m_navigator->isDialogOpen());

    // 59 and 1 minutes make exactly 60, which is already enough for a new check. The inactive
    // signal comes first to show that it starts none even when one is due.
    Clock::setFixed(Clock::nowUtc().addSecs(60));
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    QCOMPARE(checks.size(), 0);
    activate();
    QTRY_VERIFY(m_navigator->isDialogOpen());
    QVERIFY(m_service->isMandatory());
    // No time has passed since the last check, so this activation must add nothing to the count.
    activate();
    QCOMPARE(checks.size(), 2);  // the one check's start and end
  }

  void optionalPromptClosesByTapOutsideOrBackWithoutPostponing_data() {
    QTest::addColumn<bool>("byBack");
    QTest::newRow("tap outside") << false;
    QTest::newRow("back action") << true;
  }

  // Unlike the remind-later button, both ways must leave no postponed version in the preferences,
  // so nothing stored quiets the next automatic check.
  void optionalPromptClosesByTapOutsideOrBackWithoutPostponing() {
    QFETCH(bool, byBack);
    publish("1.0.12");
    awaitTask(m_service->checkForUpdates());
    QTRY_VERIFY(m_navigator->isDialogOpen());
    waitForTheCard();
    if (byBack)
      pressBack();
    else
      clickAt(QPointF(10, 10));
    QTRY_VERIFY(!m_service->isPromptOpen());
    QVERIFY(!m_navigator->isDialogOpen());
    QVERIFY(!m_preferences->contains(AppUpdateService::kPostponedVersionKey));
  }

  // Two separate causes make a release mandatory: its own flag, or a minimum version above the
  // running build, as 1.0.11 is below 1.0.12 in the second row, which sets no flag. The last row
  // expects a default title in place of the empty one.
  void mandatoryPromptCannotBeDismissed_data() {
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<QString>("title");
    QTest::newRow("flagged mandatory") << QJsonObject{{"is_mandatory", true}} << "Zelmora 1.0.12";
    QTest::newRow("below the minimum supported version")
        << QJsonObject{{"min_supported_version", "1.0.12"}} << "Zelmora 1.0.12";
    QTest::newRow("empty title") << QJsonObject{{"is_mandatory", true}, {"title", ""}} << "تحديث إجباري متوفر";
  }

  void mandatoryPromptCannotBeDismissed() {
    QFETCH(QJsonObject, fields);
    QFETCH(QString, title);
    publish("1.0.12", fields);
    awaitTask(m_service->checkForUpdates());
    QTRY_VERIFY(m_navigator->isDialogOpen());
    QCOMPARE(textOf("promptTitle"), title);
    QVERIFY(shown("mandatoryWarning"));
    QVERIFY(!shown("remindLaterButton"));
    waitForTheCard();
    // One picture serves all rows; without this condition each row would overwrite the same file.
    if (QTest::currentDataTag() == QLatin1String("flagged mandatory")) savePicture("update_prompt_mandatory");

    // Both ways that close an optional prompt are tried in turn, as neither may have an effect
    // here.
    clickAt(QPointF(10, 10));
    pressBack();
    QTest::qWait(100);  // a few frames, for a close that must not come
    QVERIFY(m_navigator->isDialogOpen());
    QVERIFY(m_service->isPromptOpen());
    // A later check while it shows opens no second prompt.
    awaitTask(m_service->checkForUpdates());
    // The open prompt is the one route counted; a second would make the depth 2.
    QCOMPARE(m_navigator->depth(), 1);
  }

  // Matching a release to the running build ignores a leading v and a build number after the plus,
  // while the notes title keeps the version as published. The generic default title still shows
  // the notes but leaves their title empty.
  void cardShowsThisBuildsNotesOrItsHighlights_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<bool>("notes");
    QTest::addColumn<QString>("notesTitle");
    QTest::newRow("this build with a v") << "v1.0.11" << QJsonObject() << true << "Zelmora v1.0.11";
    QTest::newRow("this build, another build number") << "1.0.11+99" << QJsonObject() << true << "Zelmora 1.0.11+99";
    QTest::newRow("default title") << "1.0.11" << QJsonObject{{"title", "تحديث جديد متوفر للتطبيق"}} << true << "";
    // Notes made only of spaces and line breaks count as no notes, so the card falls back to its
    // highlights.
    QTest::newRow("notes of blanks") << "1.0.11" << QJsonObject{{"release_notes", "  \n "}} << false << "";
    QTest::newRow("a later release") << "1.0.12" << QJsonObject() << false << "";
  }

  void cardShowsThisBuildsNotesOrItsHighlights() {
    QFETCH(QString, version);
    QFETCH(QJsonObject, fields);
    QFETCH(bool, notes);
    QFETCH(QString, notesTitle);
    AppUpdateCardState card(m_preferences.get(), m_service.get());
    // No check has run yet, so the card knows of no release and starts without notes.
    QVERIFY(!card.showsReleaseNotes());
    QCOMPARE(card.versionLabel(), QStringLiteral("الإصدار v1.0.11"));
    publish(version, fields);
    QSignalSpy changed(&card, &AppUpdateCardState::contentChanged);
    awaitTask(m_service->checkForUpdates());
    // The check may also have opened the prompt, as for the later release; only the card matters
    // here, so the navigator is cleared.
    m_navigator->popToRoot();
    QVERIFY(!changed.isEmpty());  // the card follows the release found while it shows
    QCOMPARE(card.showsReleaseNotes(), notes);
    QCOMPARE(card.notesTitle(), notesTitle);
    QCOMPARE(card.releaseNotes(), notes ? QStringLiteral("إصلاح طباعة الفواتير\nتسريع البحث عن المنتجات") : QString());
  }

  void cardIsGoneForThisBuildOnceDismissed_data() {
    QTest::addColumn<QString>("storedBuild");
    QTest::addColumn<QByteArray>("button");
    QTest::newRow("nothing stored, OK") << "" << QByteArray("updateCardOk");
    // A dismissal belongs to one build: a stored 1.0.10+14 does not hide the card of the build now
    // running.
    QTest::newRow("another build stored, close") << "1.0.10+14" << QByteArray("updateCardClose");
  }

  void cardIsGoneForThisBuildOnceDismissed() {
    QFETCH(QString, storedBuild);
    QFETCH(QByteArray, button);
    if (!storedBuild.isEmpty()) m_preferences->setValue(AppUpdateCardState::kDismissedVersionKey, storedBuild);
    // The component is created without being handed any preferences, so this test's store is
    // registered before the first card is made.
    ServiceLocator::put(m_preferences.get());
    QQmlComponent component(&m_root.engine(), moduleViewUrl("AppUpdateCard"));
    // Each call makes a new card, as a new start would. setParentItem places it in the scene
    // without owning it; the unique_ptr deletes it.
    auto makeCard = [&] {
      auto* card = qobject_cast<QQuickItem*>(component.create());
      card->setParentItem(m_root.window()->contentItem());
      card->setWidth(600);
      return std::unique_ptr<QQuickItem>(card);
    };
    std::unique_ptr<QQuickItem> card = makeCard();
    QVERIFY2(card, qPrintable(component.errorString()));
    QVERIFY(QQuickTest::qWaitForPolish(m_root.window()));
    QVERIFY(card->isVisible());
    QVERIFY(card->height() > 100);

    click(card->findChild<QQuickItem*>(button.constData()));
    QTRY_VERIFY(!card->isVisible());
    // Hiding alone is not enough: the height must drop to 0 so the dismissed card takes up no
    // room.
    QCOMPARE(card->height(), 0.0);
    QCOMPARE(m_preferences->value(AppUpdateCardState::kDismissedVersionKey).toString(), buildVersion());
    // The next start of the same build keeps it away.
    QVERIFY(!makeCard()->isVisible());
  }
};

QTEST_MAIN(UpdatePromptTest)
#include "tst_update_prompt.moc"
