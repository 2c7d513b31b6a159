/*
 * Drives one long-lived root window through the settings screens and checks each click against the
 * services behind it. initTestCase() builds the services once over a single preferences store,
 * registers them with the service locator and only then opens the window. A test then pushes a
 * screen through the navigator, looks items up by object name on the top route, clicks them with
 * synthesized mouse events and compares what is shown with what the service holds. Account,
 * currency, theme and registered services carry over from test to test, because cleanup() resets
 * only snackbars, routes and warnings. A test that changes shared state for its own purpose
 * therefore puts it back, and new tests should do the same.
 */
#include <QQmlProperty>
#include <QQuickItem>
#include <QtQuickTest>
#include <QtTest>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "backup_fixture.h"
#include "core/clock.h"
#include "core/service_locator.h"
#include "fake_package_information.h"
#include "platform/key_value_store.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/zelmora_app.h"
#include "presentation/settings/display/value_stepper.h"
#include "presentation/settings/privacy/data_reset_state.h"
#include "recording_url_launcher.h"
#include "root_window_fixture.h"
#include "services/remote/shared_settings_service.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"
#include "services/settings/support_links.h"
#include "services/settings/theme_service.h"
#include "services/updates/app_update_service.h"
#include "still_picture.h"

// The settings screens over the real root window with the real services: the hub's sections and its currency
// picker, the update tile while a check of the real local backend's releases runs and after it, the preferences'
// stepper sheet and footer dialog, the reset dialog's refusals, the backup screen's export, restore and cancelled
// pick, and pictures of each in both looks. No QML warnings anywhere.
class SettingsScreensTest : public QObject, public BackupFixture {
  Q_OBJECT

 private:
  // Members are destroyed in reverse order, so the update service goes before the clients and the
  // store it was built with, and the backend fixture goes last.
  BackendClientFixture m_fixture;
  RootWindowFixture m_root;
  Navigator* m_navigator = nullptr;
  // Declared before the preferences store, so the folder holding preferences.ini is removed only
  // after the store is gone.
  QTemporaryDir m_folder;
  std::unique_ptr<KeyValueStore> m_preferences;
  std::unique_ptr<ThemeService> m_theme;
  std::unique_ptr<CurrencyService> m_currency;
  std::unique_ptr<SharedSettingsService> m_shared;
  std::unique_ptr<SettingsService> m_settings;
  // The client the update service checks through; m_operator publishes the release row that the
  // check finds.
  std::unique_ptr<BackendClient> m_owner;
  std::unique_ptr<BackendClient> m_operator;
  FakePackageInformation m_package;
  RecordingUrlLauncher m_launcher;
  std::unique_ptr<AppUpdateService> m_updates;

  // Walks the visual tree depth first, parents before children, without testing the starting item
  // itself. It follows childItems() because items made by views and repeaters need not be QObject
  // children of what displays them. isVisible() also covers the ancestors, so an item inside a
  // hidden section does not count as shown.
  static void collectNamed(QQuickItem* item, const QString& name, QList<QQuickItem*>& found) {
    for (QQuickItem* child : item->childItems()) {
      if (child->objectName() == name && child->isVisible()) found << child;
      collectNamed(child, name, found);
    }
  }
  // The shown item of that name on the topmost route.
  QQuickItem* named(const char* name) const {
    // A missing item, a hidden one and an empty route stack all give null, which is why tests can
    // write !named(...) for "not shown". If several items match, the first in tree order wins.
    QList<QQuickItem*> found;
    if (QQuickItem* route = m_navigator->topRoute()) collectNamed(route, QString::fromLatin1(name), found);
    return found.isEmpty() ? nullptr : found.first();
  }
  // A missing item gives an empty string instead of failing, so a QTRY_COMPARE against real text
  // also waits for the item to appear.
  QString textOf(const char* name) const {
    QQuickItem* item = named(name);
    return item ? item->property("text").toString() : QString();
  }
  // Scrolls the screen's list until the item is in view, then clicks its centre.
  void click(QQuickItem* item) {
    // A failed check in a helper returns from the helper only; the calling test carries on with
    // the failure recorded.
    QVERIFY(item);
    // Goes on up to the root, so with nested flickables each one is scrolled.
    for (QQuickItem* above = item->parentItem(); above; above = above->parentItem()) {
      auto* content = above->property("contentItem").value<QQuickItem*>();
      // Other controls have a contentItem property too, so the class is checked as well before
      // contentY is written.
      if (!content || !above->inherits("QQuickFlickable")) continue;
      // Measured inside the content, so the result does not depend on how far the list is scrolled
      // already.
      const double top = item->mapToItem(content, QPointF(0, 0)).y();
      // The furthest scroll position. Content shorter than the view would make it negative, and
      // std::clamp needs an upper bound that is not below the lower one.
      const double last = std::max(0.0, above->property("contentHeight").toDouble() - above->height());
      // Leaves the item 100 below the top edge where possible. With content 1500 high in a view of
      // 600, last is 900: an item at 700 scrolls to 600, one at 50 stays at 0, and one at 1300
      // stops at 900.
      above->setProperty("contentY", std::clamp(top - 100, 0.0, last));
    }
    // Pending layout work has to finish first, because the click position is read from the item's
    // place in the scene right after this.
    QVERIFY(QQuickTest::qWaitForPolish(m_root.window()));
    QTest::mouseClick(m_root.window(), Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
  }
  // Waits until the item is shown, then looks it up afresh for the click, so it also suits items
  // of a sheet or dialog that is still opening.
  void clickNamed(const char* name) {
    QTRY_VERIFY2(named(name), name);
    click(named(name));
  }
  // The snackbar is reached through the navigator and not through the top route, so named() is no
  // help here. A snackbar must be showing: callers wait for hasSnackbar() first.
  QString snackbarText(const char* name) const {
    return m_navigator->snackbar()->findChild<QQuickItem*>(name)->property("text").toString();
  }
  // Starts from the root whatever the previous step left open, so a depth of 1 means exactly the
  // new screen. Tests still wait for an item of that screen before they conclude that another one
  // is absent.
  void open(const QString& view) {
    m_navigator->popToRoot();
    m_navigator->pushScreen(view);
    QTRY_VERIFY(m_navigator->depth() == 1);
  }
  // The theme is part of the file name, as in settings_hub_dark.png, so the light and dark runs do
  // not overwrite each other.
  void picture(const QString& name) {
    QDir().mkpath("screenshots");
    QVERIFY(stillPicture(m_root.window()).save(
        QStringLiteral("screenshots/%1_%2.png").arg(name, m_theme->isDarkMode() ? "dark" : "light")));
  }
  void signInAs(const QJsonObject& profile) { account.signIn(BackendUser{"u1", "owner@shop.example"}, profile); }

 private slots:
  // The order matters: the backend must run before clients are made for it, and the navigator must
  // exist before setUpBackup() receives it.
  void initTestCase() {
    QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error()));
    m_owner = m_fixture.ownerClient(QStringLiteral("owner@shop.example"));
    m_operator = m_fixture.administratorClient(QStringLiteral("operator@zelmora.example"));
    QVERIFY(m_operator);
    m_navigator = ServiceLocator::put(new Navigator(this));
    setUpRepository();
    resetRepository();
    setUpBackup(m_navigator);
    m_preferences = std::make_unique<KeyValueStore>(m_folder.filePath("preferences.ini"));
    m_theme = std::make_unique<ThemeService>(*m_preferences);
    m_currency = std::make_unique<CurrencyService>(*m_preferences);
    m_shared = std::make_unique<SharedSettingsService>(nullptr, [] { return QString(); });
    m_settings = std::make_unique<SettingsService>(*m_preferences, *m_shared, *auth);
    // Awaited here so that the settings have finished initialising before a screen shows them.
    awaitTask(m_settings->init());
    m_updates = std::make_unique<AppUpdateService>(*m_owner, *m_preferences, m_package, m_launcher, nullptr);
    // Registered before the window opens, so that whatever it loads can find them. The unique_ptr
    // members keep ownership of the services passed with get(). SupportLinks is left out on
    // purpose: supportButtonsFollowTheConfiguration() begins by checking that it is not
    // registered.
    ServiceLocator::put(auth);
    ServiceLocator::put(m_theme.get());
    ServiceLocator::put(m_currency.get());
    ServiceLocator::put(m_settings.get());
    ServiceLocator::put(m_updates.get());
    ServiceLocator::put(backup.get());
    ServiceLocator::put(db);
    ServiceLocator::put(repo.get());
    ZelmoraApp::create(nullptr, nullptr)->watch(nullptr, nullptr, m_theme.get());
    QVERIFY(m_root.open());
    QVERIFY(QTest::qWaitForWindowExposed(m_root.window()));
    signInAs({{"id", "u1"}, {"shop_name", "سوبر ماركت النور"}, {"phone", "01012345678"}});
    // Takes the start-up warnings here, so they fail the set-up and are not blamed on the first
    // test.
    QVERIFY2(m_root.takeWarnings().isEmpty(), "the root window warned");
  }

  // Runs after each test and each data row, failed ones included. The warnings are taken last, so
  // those raised while the screens close count as well.
  void cleanup() {
    m_navigator->closeAllSnackbars();
    m_navigator->popToRoot();
    const QStringList warnings = m_root.takeWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
  }

  // The owner sees every section; a staff member without "settings" neither the business nor the backup one, and
  // the hub follows the change without reopening.
  void theHubShowsWhatTheAccountMayOpen() {
    open("SettingsView");
    QTRY_VERIFY(named("logoutTile"));
    QCOMPARE(textOf("shopName"), QStringLiteral("سوبر ماركت النور"));
    for (const char* shown : {"businessSection", "staffTile", "displaySection", "backupSection", "updateTile"})
      QVERIFY2(named(shown), shown);
    // Changes the profile while the hub is open. It names a role and an owner but grants no
    // permissions.
    account.setProfile({{"id", "u1"}, {"role", "employee"}, {"owner_id", "o1"}});
    QTRY_VERIFY(!named("businessSection"));
    // Needs no wait of its own: the same profile change hides both sections, and the line above
    // has already waited for it.
    QVERIFY(!named("backupSection"));
    QVERIFY(named("displaySection") && named("logoutTile"));
    // Puts the owner's profile back for the tests that follow, and shows that the section also
    // returns without reopening.
    account.setProfile({{"id", "u1"}, {"shop_name", "سوبر ماركت النور"}, {"phone", "01012345678"}});
    QTRY_VERIFY(named("businessSection"));
  }

  void theCurrencyPickerUpdatesTheTile() {
    open("SettingsView");
    QTRY_COMPARE(textOf("currencyText"), QStringLiteral("ج.م (EGP)"));
    clickNamed("currencyTile");
    QTRY_VERIFY(m_navigator->isBottomSheetOpen());
    QQuickItem* list = named("currencyList");
    QVERIFY(list);
    // clickNamed() can scroll only to an item that already exists, and a list view need not have
    // built the rows outside its visible part. Going to the end first brings the later currencies
    // into being.
    QQmlProperty(list, "contentY").write(list->property("contentHeight").toDouble() - list->height());
    clickNamed("currency_USD");
    QTRY_VERIFY(!m_navigator->isBottomSheetOpen());
    QTRY_COMPARE(textOf("currencyText"), QStringLiteral("$ (USD)"));
    QCOMPARE(m_currency->currencyCode(), QStringLiteral("USD"));
    // The currency service is shared and writes to the common store, so later tests would
    // otherwise start in dollars.
    m_currency->updateCurrency("ج.م", "EGP");
  }

  // While a check runs only the spinner shows, even with an update known; after it the badge.
  void theUpdateTileFollowsTheCheck() {
    // The insert is awaited, so the release is in the table before the first check starts.
    awaitTask(m_operator->from("app_releases")
                  .insert(QJsonObject{{"version", "9.0.0"},
                                      {"title", "Zelmora 9"},
                                      {"release_notes", "تحسينات"},
                                      {"download_url", "https://downloads.zelmora.example/9.0.0"}})
                  .execute());
    open("SettingsView");
    QTRY_VERIFY(named("updateTile"));
    // The release is already published, yet no badge shows: the app learns of it only through a
    // check.
    QVERIFY(!named("updateSpinner") && !named("updateBadge"));
    QCOMPARE(named("updateTile")->property("subtitle").toString(),
             QStringLiteral("الإصدار الحالي: ") + m_updates->versionLabel());
    // What the tile shows at the moment each check starts.
    QStringList whileChecking;
    // A check may be over between two polls of a QTRY macro, so the tile is recorded from inside
    // the signal. The signal also fires when a check ends, which the isChecking() test filters
    // out. Connecting after the hub is open matters, since slots run in connection order and the
    // tile's own bindings should have reacted first.
    const QMetaObject::Connection watch = connect(m_updates.get(), &AppUpdateService::isCheckingChanged, this, [&] {
      if (m_updates->isChecking())
        whileChecking << QStringLiteral("spinner %1, badge %2")
                             .arg(named("updateSpinner") != nullptr)
                             .arg(named("updateBadge") != nullptr);
    });
    clickNamed("updateTile");
    QTRY_COMPARE(whileChecking, QStringList{"spinner 1, badge 0"});
    // The second click must wait for this, so that it starts a new check with the update already
    // known.
    QTRY_VERIFY(!m_updates->isChecking());
    QVERIFY(m_updates->updateAvailable());
    QTRY_VERIFY(named("updateBadge"));
    QVERIFY(!named("updateSpinner"));
    clickNamed("updateTile");  // a second check, with the update known: the spinner alone again
    QTRY_COMPARE(whileChecking.size(), 2);
    QCOMPARE(whileChecking.last(), QStringLiteral("spinner 1, badge 0"));
    QTRY_VERIFY(!m_updates->isChecking());
    // The lambda refers to the local list, so it must not be called once this test has returned.
    disconnect(watch);
    // The backend serves the whole run, so the release is removed and later checks do not find it.
    m_fixture.backend.sql("truncate public.app_releases");
  }

  // The stepper works on its copy: three minus presses from 10.5 and a save store 9.0; closing otherwise keeps the
  // stored value.
  void theA4StepperStoresItsCopyOnlyOnSave() {
    // Set on the service directly, to give the presses a known start. Each press takes off 0.5:
    // 10.0, 9.5, 9.0.
    m_settings->setA4FontSize(10.5);
    open("DisplayPreferencesView");
    clickNamed("a4FontRow");
    QTRY_VERIFY(m_navigator->isBottomSheetOpen());
    for (int press = 0; press < 3; ++press) clickNamed("minusButton");
    QTRY_COMPARE(textOf("stepperValue"), QStringLiteral("9.0"));
    // Closes the sheet without its save button, the path that must drop the copy.
    m_navigator->closeTopRoute();
    QTRY_VERIFY(!m_navigator->isBottomSheetOpen());
    QCOMPARE(m_settings->a4FontSize(), 10.5);

    // The reopened sheet has to start from the stored 10.5 again. Had it kept the dropped copy of
    // 9.0, three more presses would end at 7.5.
    clickNamed("a4FontRow");
    QTRY_VERIFY(m_navigator->isBottomSheetOpen());
    for (int press = 0; press < 3; ++press) clickNamed("minusButton");
    clickNamed("saveButton");
    QTRY_VERIFY(!m_navigator->isBottomSheetOpen());
    QCOMPARE(m_settings->a4FontSize(), 9.0);
  }

  void theFooterDialogSavesTheDefaultForBlanks() {
    open("DisplayPreferencesView");
    clickNamed("footerRow");
    QTRY_VERIFY(m_navigator->isDialogOpen());
    QQuickItem* field = named("footerField");
    QVERIFY(field);
    // Spaces rather than no text at all, so this covers input that is not empty but has nothing to
    // print.
    field->setProperty("text", "   ");
    clickNamed("saveButton");
    QTRY_VERIFY(!m_navigator->isDialogOpen());
    QCOMPARE(m_settings->thermalReceiptFooter(), SettingsService::kDefaultReceiptFooter);
    QTRY_VERIFY(m_navigator->hasSnackbar());
    QCOMPARE(snackbarText("snackbarMessage"), QStringLiteral("تم حفظ نص تذييل الفاتورة الحرارية بنجاح"));
  }

  // No group chosen shows the amber note; an empty password its message; nothing is asked of the backend.
  void theResetDialogRefusesBeforeErasing() {
    open("SecurityPrivacyView");
    clickNamed("resetRow");
    QTRY_VERIFY(m_navigator->isDialogOpen());
    QVERIFY(!named("confirmButton")->isEnabled());
    // The state object is found by its type among the route's QObject children, since named()
    // searches visual items only.
    auto* state = m_navigator->topRoute()->findChild<DataResetState*>();
    QVERIFY(state);
    // The leading space is intended: the phrase must still count as confirmed.
    state->setConfirmation(" تصفير البيانات");
    QTRY_VERIFY(named("confirmButton")->isEnabled());
    // The three groups start out chosen, so one click on each turns them all off.
    for (const char* option : {"option_transactions", "option_products", "option_persons"}) clickNamed(option);
    QTRY_VERIFY(!state->transactions() && !state->products() && !state->persons());
    clickNamed("confirmButton");
    QTRY_VERIFY(m_navigator->hasSnackbar());
    QCOMPARE(snackbarText("snackbarMessage"), QStringLiteral("يرجى اختيار نوع واحد على الأقل للحذف"));
    // Without this the next wait for a snackbar would be met at once by the old one.
    m_navigator->closeAllSnackbars();
    // Choosing one group again gets past the first refusal, so the empty password is the next
    // thing to be refused.
    clickNamed("option_transactions");
    clickNamed("confirmButton");
    QTRY_VERIFY(m_navigator->hasSnackbar());
    QCOMPARE(snackbarText("snackbarMessage"), QStringLiteral("يرجى إدخال كلمة المرور"));
    QVERIFY(m_navigator->isDialogOpen());
  }

  void theBackupScreenExportsAndRestores() {
    seed("products",
         {QJsonObject{{"id", "p1"}, {"name", "شاي"}, {"price", 5}, {"updated_at", "2024-03-01T10:00:00.000"}}});
    open("BackupSettingsView");
    clickNamed("jsonTile");
    QTRY_VERIFY(m_navigator->hasSnackbar());
    QCOMPARE(snackbarText("snackbarMessage"), QStringLiteral("تم تصدير نسخة JSON بنجاح"));
    QVERIFY(!m_navigator->isDialogOpen());  // the progress dialog closed first
    QCOMPARE(sharedFiles().size(), 1);
    // The file just exported serves as the input of both restores below.
    const QString exported = QDir(sharing.picked.path()).filePath(sharedFiles().first());
    m_navigator->closeAllSnackbars();

    // A cancelled pick shows nothing.
    chooser.file.clear();
    clickNamed("restoreTile");
    QTRY_VERIFY(m_navigator->isDialogOpen());
    clickNamed("restoreButton");
    // Shows that the chooser really was asked, so the silence checked below comes from the
    // cancelled pick and not from a click that did nothing.
    QTRY_COMPARE(chooser.titles.size(), 1);
    QTRY_VERIFY(!m_navigator->isDialogOpen());
    // There is no event to wait for when nothing should happen, so a snackbar that comes late gets
    // 100 ms to show itself.
    QTest::qWait(100);
    QVERIFY(!m_navigator->hasSnackbar());

    // The exported file comes back under its progress dialog.
    chooser.file = exported;
    // Empties the cached table, so that finding p1 afterwards proves the restore wrote it.
    awaitTask(db->clearTableCache("products"));
    clickNamed("restoreTile");
    QTRY_VERIFY(m_navigator->isDialogOpen());
    clickNamed("restoreButton");
    QTRY_VERIFY(m_navigator->hasSnackbar());
    QCOMPARE(snackbarText("snackbarMessage"), QStringLiteral("تم استعادة النسخة الاحتياطية بنجاح"));
    QVERIFY(cached("products", "p1"));
    m_navigator->closeAllSnackbars();

    // The product changed after the backup: the restore asks before the older copy replaces it, and "إلغاء" keeps it.
    seed("products",
         {QJsonObject{{"id", "p1"}, {"name", "شاي أخضر"}, {"price", 6}, {"updated_at", "2024-03-04T10:00:00.000"}}});
    // The chooser still returns the earlier export. The stored p1 now has an updated_at three days
    // later than the row that was exported, which makes the one newer record that the message
    // counts.
    clickNamed("restoreTile");
    QTRY_VERIFY(m_navigator->isDialogOpen());
    clickNamed("restoreButton");
    QTRY_VERIFY(named("dialogTitle"));
    QCOMPARE(textOf("dialogTitle"), QStringLiteral("بيانات أحدث من النسخة"));
    QVERIFY(textOf("dialogMessage").startsWith(QStringLiteral("في المتجر الآن 1 سجل")));
    clickNamed("cancelButton");
    QTRY_VERIFY(!m_navigator->isDialogOpen());
    QVERIFY(!m_navigator->hasSnackbar());
    // The new name is still there, so cancelling left the row as it was.
    QCOMPARE(cached("products", "p1")->value("name").toString(), QStringLiteral("شاي أخضر"));
  }

  // The support addresses are the configuration's: unset, or not a web address, none is made up and its button is
  // hidden; a phone number becomes its chat address.
  void supportAddressesComeFromConfiguration_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("chat");
    QTest::addColumn<QString>("tutorials");
    QTest::newRow("unset") << ""
                           << ""
                           << ""
                           << "";
    QTest::newRow("a chat number") << "ZELMORA_SUPPORT_WHATSAPP"
                                   << "+20 100 555 1234"
                                   << "https://wa.me/201005551234"
                                   << "";
    // A blank number must give no address at all, not a chat address without a number.
    QTest::newRow("a blank number") << "ZELMORA_SUPPORT_WHATSAPP"
                                    << "  "
                                    << ""
                                    << "";
    // The value has a space on either side, and the expected address has none.
    QTest::newRow("tutorials") << "ZELMORA_TUTORIALS_URL"
                               << " https://videos.example/zelmora "
                               << ""
                               << "https://videos.example/zelmora";
    QTest::newRow("not a web address") << "ZELMORA_TUTORIALS_URL"
                                       << "playlist"
                                       << ""
                                       << "";
  }
  void supportAddressesComeFromConfiguration() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, chat);
    QFETCH(QString, tutorials);
    QHash<QString, QString> variables;
    // A row without a key stands for a variable that is absent, which differs from one set to a
    // blank value.
    if (!key.isEmpty()) variables.insert(key, value);
    const SupportLinks::Addresses addresses = SupportLinks::fromVariables(variables);
    QCOMPARE(addresses.chat.toString(), chat);
    QCOMPARE(addresses.tutorials.toString(), tutorials);
    // No row sets the social address, so it must stay empty whichever variable is given.
    QVERIFY(addresses.social.isEmpty());
  }

  // Without configured addresses the about screen offers no chat, page or tutorials and the hub no tutorial card;
  // configured, each button shows.
  void supportButtonsFollowTheConfiguration() {
    QVERIFY(!ServiceLocator::isRegistered<SupportLinks>());
    open("AboutAppView");
    // Waits for an item that the screen has in either case. Without it, the checks for absent
    // buttons could pass merely because nothing had loaded yet.
    QTRY_VERIFY(named("backButton"));
    for (const char* button : {"whatsAppButton", "facebookButton", "tutorialButton"}) QVERIFY2(!named(button), button);
    open("SettingsView");
    QTRY_VERIFY(named("shopName"));
    QVERIFY(!named("tutorialCard"));

    // Stays registered for the rest of the run, with this test object as its parent. Both screens
    // are opened anew below to pick it up, and pictures() runs later, so its pictures include the
    // support buttons.
    ServiceLocator::put(
        new SupportLinks(SupportLinks::fromVariables({{"ZELMORA_SUPPORT_WHATSAPP", "201005551234"},
                                                      {"ZELMORA_TUTORIALS_URL", "https://videos.example/z"},
                                                      {"ZELMORA_SOCIAL_URL", "https://page.example/z"}}),
                         this));
    open("AboutAppView");
    QTRY_VERIFY(named("backButton"));
    for (const char* button : {"whatsAppButton", "facebookButton", "tutorialButton"}) QVERIFY2(named(button), button);
    open("SettingsView");
    QTRY_VERIFY(named("tutorialCard"));
  }

  void pictures_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void pictures() {
    QFETCH(bool, dark);
    // switchTheme() toggles, so the current theme is compared first and each row gets its own look
    // whatever was set before.
    if (m_theme->isDarkMode() != dark) m_theme->switchTheme();
    open("SettingsView");
    QTRY_VERIFY(named("logoutTile"));
    picture("settings_hub");
    open("DisplayPreferencesView");
    picture("display_preferences");
    clickNamed("lowStockRow");
    QTRY_VERIFY(m_navigator->isBottomSheetOpen());
    picture("low_stock_sheet");
    // The sheet has to go before the next row is clicked, because named() searches the top route
    // only.
    m_navigator->closeTopRoute();
    clickNamed("printerRow");
    // Whether printers are found depends on the machine running the test, so either the list or
    // the note will do.
    QTRY_VERIFY(named("printerList") || named("noPrintersNote"));
    picture("printer_dialog");
    m_navigator->closeTopRoute();
    open("SecurityPrivacyView");
    picture("security_privacy");
    clickNamed("resetRow");
    QTRY_VERIFY(m_navigator->isDialogOpen());
    picture("reset_dialog");
    // open() returns to the root first, which takes the reset dialog away together with its
    // screen.
    open("BackupSettingsView");
    picture("backup_settings");
    clickNamed("restoreTile");
    QTRY_VERIFY(m_navigator->isDialogOpen());
    picture("restore_confirmation");
    open("AboutAppView");
    picture("about");
    // Leaves the light theme behind, the one the run goes back to after the dark row.
    if (dark) m_theme->switchTheme();
  }
};

// Q_OBJECT is used in a source file and not in a header, so the generated moc code has to be
// included here, after the class it belongs to.
QTEST_MAIN(SettingsScreensTest)
#include "tst_settings_screens.moc"
