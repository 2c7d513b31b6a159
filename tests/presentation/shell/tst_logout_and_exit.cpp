/*
 * Each test opens a confirmation dialog over one shared root window, answers it and checks what
 * followed. The navigator, app, theme service and window are built once in initTestCase(), while
 * the tests that need a queue make a TemporaryStore of their own. A logout test starts the
 * confirmation as a coroutine, waits for the dialog, reads or clicks items in the top route, then
 * waits for the flag set when the coroutine finishes. init() zeroes the sign-out count, and
 * cleanup() returns to the root and the light look and fails the test on any window warning.
 */
#include <QQmlProperty>
#include <QQuickItem>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include "await_task.h"
#include "core/service_locator.h"
#include "platform/key_value_store.h"
#include "presentation/account/setup_store_view_state.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/startup_state.h"
#include "presentation/frame/zelmora_app.h"
#include "presentation/shell/logout_confirmation.h"
#include "root_window_fixture.h"
#include "services/localdb/sync_operations.h"
#include "services/settings/theme_service.h"
#include "startup/app_restart.h"
#include "still_picture.h"
#include "temporary_store.h"

// Leaving, over the real root window: the logout confirmation counts a real queue (failed operations included) and
// warns while anything is unsent, a cancel keeps everything, a confirmation runs the restart; the store setup's
// sign-out warns the same way; the exit confirmation ends the application. Pictures of the logout warning in both
// looks.
class LogoutAndExitTest : public QObject {
  Q_OBJECT

 private:
  RootWindowFixture m_root;
  Navigator* m_navigator = nullptr;
  ZelmoraApp* m_app = nullptr;
  std::unique_ptr<KeyValueStore> m_preferences;
  // Built over *m_preferences and declared after it, so reverse destruction ends the theme service
  // first.
  std::unique_ptr<ThemeService> m_theme;
  QTemporaryDir m_folder;
  int m_signOuts = 0;

  // Searches the top route alone, so an open dialog hides same-named items beneath it; null when
  // no route is open or nothing matches.
  QQuickItem* named(const char* name) const {
    QQuickItem* route = m_navigator->topRoute();
    return route ? route->findChild<QQuickItem*>(name) : nullptr;
  }
  // Needs the item to exist, so callers wait for isDialogOpen() first.
  QString textOf(const char* name) const { return named(name)->property("text").toString(); }
  // A failed check in here returns from this helper alone; the calling test is marked failed but
  // runs on to its next check.
  void click(const char* name) {
    QQuickItem* item = named(name);
    QVERIFY2(item, name);
    // Pressed once the dialog has come in, as a person would.
    QTRY_COMPARE(m_navigator->topRoute()->findChild<QQuickItem*>("dialogCard")->opacity(), 1.0);
    // The click takes window coordinates, so the item's middle is mapped out of its own space: a
    // 120 by 40 item is hit at its local (60, 20).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_root.window(), Qt::LeftButton, {}, centre.toPoint());
  }
  void queue(TemporaryStore& store, const QString& recordId) {
    awaitTask(store.service->enqueueOperation("sales", SyncOperation::kUpsert, recordId, {{"id", recordId}}));
  }

 private slots:
  void initTestCase() {
    m_navigator = ServiceLocator::put(new Navigator(this));
    // co_return makes the lambda a coroutine, as the Task return type requires. It never suspends,
    // so the count has risen by the time the call returns.
    const std::function<QCoro::Task<void>()> signOut = [this]() -> QCoro::Task<void> {
      ++m_signOuts;
      co_return;
    };
    // Both exits get the same function, so m_signOuts rises whichever of them runs.
    m_app = ServiceLocator::put(new ZelmoraApp(sessionExits(m_navigator, signOut, signOut), this));
    m_preferences = std::make_unique<KeyValueStore>(m_folder.filePath("preferences.ini"));
    m_theme = std::make_unique<ThemeService>(*m_preferences);
    m_app->watch(nullptr, nullptr, m_theme.get());
    StartupState::instance().setServicesReady(true);
    QVERIFY(m_root.open());
  }

  void init() { m_signOuts = 0; }

  void cleanup() {
    m_navigator->popToRoot();
    // What a finished confirmation leaves to the event loop (its coroutine frames, the closed dialog) goes now.
    QCoreApplication::sendPostedEvents();
    // Objects released with deleteLater() can be left behind by the general call above, so their
    // events are sent by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The theme service is shared, so a dark row must not leak into the next test.
    if (m_theme->isDarkMode()) m_theme->switchTheme();
    // Taken last, so warnings raised while the dialog is torn down count against the test that
    // opened it.
    const QStringList warnings = m_root.takeWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
  }

  void warnsWhileOperationsAreUnsent_data() {
    // The failed rows are among the queued ones: 3 and 1 means three rows, one of them marked
    // failed. failed may not exceed queued, because it indexes the pending rows.
    QTest::addColumn<int>("queued");
    QTest::addColumn<int>("failed");
    QTest::addColumn<bool>("confirm");
    QTest::newRow("three queued, one failed, cancelled") << 3 << 1 << false;
    QTest::newRow("three queued, one failed, confirmed") << 3 << 1 << true;
    QTest::newRow("only failed ones") << 2 << 2 << false;
    QTest::newRow("none, cancelled") << 0 << 0 << false;
    QTest::newRow("none, confirmed") << 0 << 0 << true;
  }

  void warnsWhileOperationsAreUnsent() {
    QFETCH(int, queued);
    QFETCH(int, failed);
    QFETCH(bool, confirm);
    TemporaryStore store;
    for (int i = 0; i < queued; ++i) queue(store, QStringLiteral("s%1").arg(i));
    const QList<SyncQueueData> rows = awaitTask(store.service->getPendingOperations());
    for (int i = 0; i < failed; ++i) awaitTask(store.service->markOperationFailed(rows[i].id));

    bool ended = false;
    QCoro::connect(LogoutConfirmation::run(store.service.get(), m_navigator, m_app, nullptr), this,
                   [&] { ended = true; });
    QTRY_VERIFY(m_navigator->isDialogOpen());
    // The choice rests on queued alone: with 2 queued and both failed, the warning must still
    // appear and say 2.
    if (queued > 0) {
      QCOMPARE(textOf("dialogTitle"), QStringLiteral("عمليات غير متزامنة"));
      QCOMPARE(textOf("dialogMessage"),
               QStringLiteral("يوجد %1 عمليات غير متزامنة. يرجى الاتصال بالإنترنت أولاً حتى يتم رفع البيانات لتجنب "
                              "فقدانها، أو يمكنك تأكيد الخروج ومسحها.")
                   .arg(queued));
      QCOMPARE(textOf("cancelButton"), QStringLiteral("إلغاء والمزامنة"));
      QCOMPARE(textOf("logoutButton"), QStringLiteral("الخروج على أي حال"));
    } else {
      QCOMPARE(textOf("dialogTitle"), QStringLiteral("تسجيل الخروج"));
      QCOMPARE(textOf("dialogMessage"), QStringLiteral("هل أنت متأكد أنك تريد تسجيل الخروج؟ سيتم مسح كافة البيانات "
                                                       "المؤقتة من الذاكرة لضمان خصوصيتك."));
      QCOMPARE(textOf("cancelButton"), QStringLiteral("إلغاء"));
      QCOMPARE(textOf("logoutButton"), QStringLiteral("تسجيل الخروج"));
    }

    click(confirm ? "logoutButton" : "cancelButton");
    QTRY_VERIFY(ended);
    QVERIFY(!m_navigator->isDialogOpen());
    QCOMPARE(m_signOuts, confirm ? 1 : 0);
    // The sign-out here merely counts, so even a confirmed run must leave the rows: 3 queued stay
    // 3.
    QCOMPARE(awaitTask(store.service->getPendingCount()), qint64(queued));
  }

  void aCountThatFailsAsksPlainly() {
    TemporaryStore store;
    queue(store, "s1");
    // Closing the service first makes the count fail, so the plain question is expected although
    // s1 is queued.
    store.service->onClose();
    bool ended = false;
    QCoro::connect(LogoutConfirmation::run(store.service.get(), m_navigator, m_app, nullptr), this,
                   [&] { ended = true; });
    QTRY_VERIFY(m_navigator->isDialogOpen());
    QCOMPARE(textOf("dialogTitle"), QStringLiteral("تسجيل الخروج"));
    // Closing the route without pressing a button must count as a refusal.
    m_navigator->closeTopRoute();
    QTRY_VERIFY(ended);
    QCOMPARE(m_signOuts, 0);
  }

  void nothingOpensForAScreenThatHasGone() {
    TemporaryStore store;
    queue(store, "s1");
    // The database worker is held, so the count comes back only after the screen has gone.
    QSemaphore gate;
    // The semaphore starts at 0, so the transaction blocks in acquire() until gate.release().
    QCoro::Task<void> holding = store.service->runInTransaction([&gate](LocalStore&) { gate.acquire(); });
    auto* caller = new QQuickItem(m_root.window()->contentItem());
    bool ended = false;
    QCoro::connect(LogoutConfirmation::run(store.service.get(), m_navigator, m_app, caller), this,
                   [&] { ended = true; });
    // The caller must go before the release, or the count could return while it still exists.
    delete caller;
    gate.release();
    // The transaction refers to the local gate, so it has to finish before the test returns.
    awaitTask(std::move(holding));
    QTRY_VERIFY(ended);
    QCOMPARE(m_navigator->depth(), 0);
  }

  void theStoreSetupsSignOutWarnsOfUnsentOperations_data() {
    QTest::addColumn<int>("queued");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::newRow("two unsent, one failed") << 2 << QStringLiteral("عمليات غير متزامنة")
                                            << QStringLiteral(
                                                   "يوجد 2 عمليات غير متزامنة. يرجى الاتصال بالإنترنت أولاً حتى يتم "
                                                   "رفع البيانات لتجنب فقدانها، أو يمكنك تأكيد الخروج ومسحها.");
    // The title matches the plain logout's; the message is what tells this question apart.
    QTest::newRow("none: its own question")
        << 0 << QStringLiteral("تسجيل الخروج") << QStringLiteral("هل ترغب في تسجيل الخروج والعودة لشاشة الدخول؟");
  }

  void theStoreSetupsSignOutWarnsOfUnsentOperations() {
    QFETCH(int, queued);
    TemporaryStore store;
    for (int i = 0; i < queued; ++i) queue(store, QStringLiteral("s%1").arg(i));
    // An empty queue has no first() row to mark.
    if (queued > 0)
      awaitTask(store.service->markOperationFailed(awaitTask(store.service->getPendingOperations()).first().id));
    SetupStoreViewState form(nullptr, nullptr, store.service.get(), m_navigator);
    bool ended = false;
    QCoro::connect(form.handleSignOut(), this, [&] { ended = true; });
    QTRY_VERIFY(m_navigator->isDialogOpen());
    QTEST(textOf("dialogTitle"), "title");
    QTEST(textOf("dialogMessage"), "message");
    click("cancelButton");
    QTRY_VERIFY(ended);
    QCOMPARE(awaitTask(store.service->getPendingCount()), qint64(queued));
  }

  void exitEndsTheApplication() {
    // One spy covers both dialogs: 0 after staying and 1 after leaving shows that the second alone
    // emitted quit.
    QSignalSpy quit(&m_root.engine(), &QQmlEngine::quit);
    m_navigator->showDialog("ExitConfirmationDialog");
    click("stayButton");
    QTRY_VERIFY(!m_navigator->isDialogOpen());
    QCOMPARE(quit.size(), 0);

    m_navigator->showDialog("ExitConfirmationDialog");
    QCOMPARE(textOf("exitButton"), QStringLiteral("خروج"));
    click("exitButton");
    QTRY_VERIFY(!m_navigator->isDialogOpen());
    QCOMPARE(quit.size(), 1);
  }

  void pictureOfTheWarning_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }

  void pictureOfTheWarning() {
    QFETCH(bool, dark);
    // switchTheme() toggles, so this relies on starting from the light look that cleanup()
    // restores.
    if (dark) m_theme->switchTheme();
    TemporaryStore store;
    for (const char* id : {"s1", "s2", "s3"}) queue(store, id);
    bool ended = false;
    QCoro::connect(LogoutConfirmation::run(store.service.get(), m_navigator, m_app, nullptr), this,
                   [&] { ended = true; });
    QTRY_VERIFY(m_navigator->isDialogOpen());
    // Waits until the card is fully opaque, so the picture does not catch it fading in.
    QTRY_COMPARE(named("dialogCard")->opacity(), 1.0);
    QDir().mkpath("screenshots");
    QVERIFY(stillPicture(m_root.window()).save(
        QStringLiteral("screenshots/logout_warning_%1.png").arg(QLatin1String(QTest::currentDataTag()))));
    // The confirmation holds a pointer into the local store, so it is ended before the store goes.
    m_navigator->closeTopRoute();
    QTRY_VERIFY(ended);
  }
};

// The macro creates the application before the test object, whose members include the window
// fixture.
QTEST_MAIN(LogoutAndExitTest)
#include "tst_logout_and_exit.moc"
