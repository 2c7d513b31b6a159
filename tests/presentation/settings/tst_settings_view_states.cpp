/*
 * Exercises the settings state objects directly and compares the texts, flags and signals they
 * give back. A private CUPS printer is started once for the whole run, while the preference store,
 * account and services are rebuilt around every test. A test builds a state over those services,
 * acts on it or on a service, then reads the result from the state, from the store or from a
 * second service over the same store. Services a test does not need are passed as null, so the
 * states have to work without them.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "cups_file_printer.h"
#include "platform/key_value_store.h"
#include "platform/package_information.h"
#include "presentation/settings/display/display_preferences_state.h"
#include "presentation/settings/display/printer_list.h"
#include "presentation/settings/display/value_stepper.h"
#include "presentation/settings/hub/settings_hub_state.h"
#include "services/remote/shared_settings_service.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"
#include "services/settings/theme_service.h"
#include "services/updates/release_version.h"
#include "test_account.h"

// The settings screens' rules without a window: which sections of the hub an account sees, the currency tile,
// the steppers' limits, the preference rows' texts and setters, and the printer list from the system's printers
// (a private CUPS printer) with a stored name that is no longer installed.
class SettingsViewStatesTest : public QObject {
  Q_OBJECT

 private slots:
  // The printer has to be running before its socket path can be exported. A failed QVERIFY2 leaves
  // the function here, and Qt Test then runs none of the tests.
  void initTestCase() {
    QString error;
    QVERIFY2(m_cups.start(QStringLiteral("XP-80-Kitchen"), &error), qPrintable(error));
    // CUPS clients take their server from this variable. Set once before any test lists printers,
    // it keeps the machine's own printers out of the exact row count in
    // printersComeFromTheSystem().
    qputenv("CUPS_SERVER", m_cups.socketPath().toLocal8Bit());
  }

  // Qt Test calls this before every test function and again before every data row, so a value one
  // row stores cannot reach the next. The order matters: each object is built from ones created
  // above it, from the folder to the store, then the account, then the services.
  void init() {
    m_folder = std::make_unique<QTemporaryDir>();
    m_preferences = std::make_unique<KeyValueStore>(m_folder->filePath("preferences.ini"));
    m_account = std::make_unique<TestAccount>(m_preferences.get());
    m_shared = std::make_unique<SharedSettingsService>(nullptr, [] { return QString(); });
    m_settings = std::make_unique<SettingsService>(*m_preferences, *m_shared, m_account->auth);
    m_theme = std::make_unique<ThemeService>(*m_preferences);
  }

  // The first two columns are the sign-in's input, the other three the expected answers. In the
  // JSON, an employee carries an owner_id while the owner's profile has neither role nor owner_id.
  void hubSectionsFollowTheAccount_data() {
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QJsonObject>("appMetadata");
    QTest::addColumn<bool>("business");
    QTest::addColumn<bool>("staff");
    QTest::addColumn<bool>("backup");
    const QJsonObject staff{{"id", "u1"}, {"role", "employee"}, {"owner_id", "o1"}};
    QJsonObject withSettings = staff;
    withSettings["permissions"] = QJsonObject{{"sales", true}, {"settings", true}};
    // The key is present but holds the text "true" instead of a JSON boolean, and the row expects
    // that to grant nothing.
    QJsonObject settingsAsText = staff;
    settingsAsText["permissions"] = QJsonObject{{"settings", "true"}};
    QTest::newRow("staff without settings") << staff << QJsonObject{} << false << false << false;
    QTest::newRow("staff with settings not exactly true") << settingsAsText << QJsonObject{} << false << false << false;
    QTest::newRow("staff with settings") << withSettings << QJsonObject{} << true << false << false;
    QTest::newRow("owner") << QJsonObject{{"id", "u1"}, {"shop_name", "متجر النور"}} << QJsonObject{} << true << true
                           << true;
    // Here the role comes from the account's app metadata and not from the profile. The profile
    // has no shop_name, so shopName() must give its prompt text.
    QTest::newRow("administrator") << QJsonObject{{"id", "u1"}} << QJsonObject{{"role", "admin"}} << true << true
                                   << true;
  }
  void hubSectionsFollowTheAccount() {
    QFETCH(QJsonObject, profile);
    QFETCH(QJsonObject, appMetadata);
    // Built before the sign-in, so the spy can catch accountChanged and the answers below come
    // from an update, not from the constructor.
    SettingsHubState hub(&m_account->auth, nullptr, nullptr, nullptr, nullptr);
    QSignalSpy changes(&hub, &SettingsHubState::accountChanged);
    m_account->signIn(BackendUser{"u1", "sara@shop.example", {}, {}, appMetadata}, profile);
    QVERIFY(!changes.isEmpty());  // the sections follow a sign-in without reopening the tab
    QTEST(hub.showsBusinessSection(), "business");
    QTEST(hub.managesStore(), "staff");
    // Staff and backup are both answered by managesStore(), so the two columns must hold the same
    // value in every row.
    QTEST(hub.managesStore(), "backup");
    QCOMPARE(hub.accountIdentifier(), QStringLiteral("sara@shop.example"));
    QCOMPARE(hub.shopName(),
             profile.contains("shop_name") ? QStringLiteral("متجر النور") : QStringLiteral("اضغط لإكمال البيانات"));

    // Losing the right hides the section at once (an administrator keeps it by the account's own role).
    if (!appMetadata.isEmpty()) return;
    // The new profile is an employee's without permissions. The owner row and the "staff with
    // settings" row drop from true to false here without a new sign-in; the other staff rows must
    // simply stay false.
    m_account->setProfile(QJsonObject{{"id", "u1"}, {"role", "employee"}, {"owner_id", "o1"}});
    QVERIFY(!hub.showsBusinessSection());
    QVERIFY(!hub.managesStore());
  }

  void theCurrencyTileShowsTheChoiceAtOnce() {
    CurrencyService currency(*m_preferences);
    SettingsHubState hub(nullptr, &currency, nullptr, nullptr, nullptr);
    // Nothing has been stored yet, so this is the default currency. The text is the symbol
    // followed by the code in brackets, as "$" and "USD" later give "$ (USD)".
    QCOMPARE(hub.currencyText(), QStringLiteral("ج.م (EGP)"));
    // The exact count is pinned: adding or removing a currency means changing this number too.
    QCOMPARE(hub.currencies().size(), 23);
    QSignalSpy changed(&hub, &SettingsHubState::currencyChanged);
    hub.chooseCurrency("$", "USD");
    QCOMPARE(changed.size(), 1);
    QCOMPARE(hub.currencyText(), QStringLiteral("$ (USD)"));
    // A second service over the same store has only the stored data to read, so finding USD there
    // shows the choice was written and not just held by the first service.
    QCOMPARE(CurrencyService(*m_preferences).currencyCode(), QStringLiteral("USD"));  // kept on this device
  }

  void withoutTheUpdateServiceTheTileShowsTheBuild() {
    SettingsHubState hub(nullptr, nullptr, nullptr, nullptr, nullptr);
    QCOMPARE(hub.updateSubtitle(),
             QStringLiteral("الإصدار الحالي: الإصدار v") + ReleaseVersion::withoutBuildNumber(buildVersion()));
    QVERIFY(!hub.updateChecking() && !hub.showsUpdateBadge());
    // No check follows: the call only has to return with a null update service.
    hub.checkForUpdates();  // nothing to ask: nothing happens
  }

  void steppersKeepTheirLimits_data() {
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("start");
    QTest::addColumn<QString>("presses");  // "-" and "+" in order
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("plus at 1000") << 1.0 << 1000.0 << 1.0 << 0 << 1000.0 << "+" << 1000.0 << "1000";
    QTest::newRow("minus at 1") << 1.0 << 1000.0 << 1.0 << 0 << 1.0 << "-" << 1.0 << "1";
    // One down and one up: 1000 to 999 and back to 1000, so the step that lands exactly on the
    // limit is allowed.
    QTest::newRow("back from 1000") << 1.0 << 1000.0 << 1.0 << 0 << 1000.0 << "-+" << 1000.0 << "1000";
    QTest::newRow("A4 plus at 20") << 6.0 << 20.0 << 0.5 << 1 << 20.0 << "+" << 20.0 << "20.0";
    QTest::newRow("A4 minus at 6") << 6.0 << 20.0 << 0.5 << 1 << 6.0 << "-" << 6.0 << "6.0";
    // Three steps of 0.5 from 10.5 give 9.0, and the single decimal keeps the ".0" in the text.
    QTest::newRow("A4 three down from 10.5") << 6.0 << 20.0 << 0.5 << 1 << 10.5 << "---" << 9.0 << "9.0";
    // A start outside the range is kept, not pulled to the limit: plus leaves 1200 alone, and
    // minus takes one step to 1199, still above the maximum of 1000.
    QTest::newRow("stored above the range comes back")
        << 1.0 << 1000.0 << 1.0 << 0 << 1200.0 << "+-" << 1199.0 << "1199";
    // The mirror case: minus leaves 5.0 alone, and plus gives 5.5, which is still under the
    // minimum of 6.0.
    QTest::newRow("stored below the range comes back") << 6.0 << 20.0 << 0.5 << 1 << 5.0 << "-+" << 5.5 << "5.5";
  }
  void steppersKeepTheirLimits() {
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, step);
    QFETCH(int, decimals);
    QFETCH(double, start);
    QFETCH(QString, presses);
    ValueStepper stepper(minimum, maximum, step, decimals, start);
    // Any character other than "-" counts as a plus, so a typing slip in a row's presses would
    // raise the value.
    for (const QChar press : presses) press == '-' ? stepper.decrease() : stepper.increase();
    QTEST(stepper.value(), "value");
    QTEST(stepper.text(), "text");
  }

  void rowsShowTheCurrentValues() {
    DisplayPreferencesState prefs(m_settings.get(), m_theme.get(), nullptr, nullptr);
    // Initialisation finishes before the spy below is created, so no signal it may cause is
    // counted among the four.
    awaitInit();
    QCOMPARE(prefs.layoutModeText(), QStringLiteral("شبكة قياسية (3 أعمدة)"));
    QCOMPARE(prefs.timeFormatText(), QStringLiteral("نظام 12 ساعة (ص/م)"));
    QCOMPARE(prefs.lowStockText(), QStringLiteral("10 قطع"));
    QCOMPARE(prefs.a4FontSizeText(), QStringLiteral("10.5"));
    QCOMPARE(prefs.balanceText(), QStringLiteral("يعرض الرصيد الفعلي المتبقي على العميل حالياً"));
    QCOMPARE(prefs.footerText(), QStringLiteral("زيلمورا - Zelmora"));
    QCOMPARE(prefs.printerText(), QStringLiteral("الطباعة عبر نافذة النظام (تلقائي)"));
    QCOMPARE(prefs.paperSizeText(), QStringLiteral("80 مم (طابعات الكاشير الثابتة)"));
    QCOMPARE(prefs.prefixText(), QStringLiteral("بدون بادئة (تتم إدارتها بواسطة المالك)"));

    QSignalSpy changed(&prefs, &DisplayPreferencesState::valuesChanged);
    m_settings->setPosLayoutMode("list");
    m_settings->toggleTimeFormat(true);
    m_settings->toggleShowCurrentBalanceInInvoice(false);
    m_settings->setThermalPaperSize(57);
    // Four setter calls must give four signals in total; a setter that stayed silent or signalled
    // twice would change the sum.
    QCOMPARE(changed.size(), 4);
    QCOMPARE(prefs.layoutModeText(), QStringLiteral("قائمة (تفاصيل كاملة)"));
    QCOMPARE(prefs.timeFormatText(), QStringLiteral("نظام 24 ساعة"));
    QCOMPARE(prefs.balanceText(), QStringLiteral("يعرض الرصيد التاريخي المجمد وقت إصدار الفاتورة"));
    // A stored 57 reads as the 58 roll, its chip keeps the number and the dialog marks the 58 option.
    QCOMPARE(prefs.paperSizeText(), QStringLiteral("58 مم (طابعات البلوتوث والمحمولة)"));
    QCOMPARE(prefs.paperChipText(), QStringLiteral("57 مم"));
    QVERIFY(prefs.paperSizeSelected(58) && !prefs.paperSizeSelected(80));
    m_settings->setPosLayoutMode("tiles");  // unknown: shown as the standard grid
    QCOMPARE(prefs.layoutModeText(), QStringLiteral("شبكة قياسية (3 أعمدة)"));
  }

  // The stored column is compared as text whatever type the setter takes, and an empty message
  // column means that no message may carry text.
  void dialogsStoreThroughTheSetters_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("message");
    // A footer of blanks is not stored as empty: the default footer, the same text
    // rowsShowTheCurrentValues() reads from a fresh store, is written, and the success message
    // still appears.
    QTest::newRow("footer of blanks") << "footer"
                                      << "   "
                                      << "thermalReceiptFooter"
                                      << "زيلمورا - Zelmora"
                                      << "تم حفظ نص تذييل الفاتورة الحرارية بنجاح";
    QTest::newRow("footer trimmed") << "footer"
                                    << "  شكراً لزيارتكم \n"
                                    << "thermalReceiptFooter"
                                    << "شكراً لزيارتكم"
                                    << "تم حفظ نص تذييل الفاتورة الحرارية بنجاح";
    // An empty name is the automatic choice, with a message of its own instead of one naming a
    // printer.
    QTest::newRow("automatic printer") << "printer"
                                       << ""
                                       << "selectedThermalPrinter"
                                       << ""
                                       << "تم تعيين الطباعة التلقائية عبر نافذة النظام";
    // The blanks around the name must be gone both from the stored value and from the message.
    QTest::newRow("a printer") << "printer"
                               << " XP-80-Kitchen "
                               << "selectedThermalPrinter"
                               << "XP-80-Kitchen"
                               << "تم اختيار XP-80-Kitchen كطابعة حرارية افتراضية";
    QTest::newRow("58 mm paper") << "paper"
                                 << "58"
                                 << "thermalPaperSize"
                                 << "58"
                                 << "تم تعيين مقاس الفاتورة الحرارية: 58 مم";
    QTest::newRow("layout") << "layout"
                            << "grid4"
                            << "posLayoutMode"
                            << "grid4"
                            << "";
    QTest::newRow("low stock") << "lowStock"
                               << "1000"
                               << "lowStockThreshold"
                               << "1000"
                               << "";
    // The value has to read back as "9.0"; a plain double turned into text by QVariant would give
    // "9" and fail the row.
    QTest::newRow("A4 font") << "a4"
                             << "9.0"
                             << "a4FontSize"
                             << "9.0"
                             << "";
    // The argument is unused: the note only shows its message, and devicePrefix must still read as
    // empty afterwards.
    QTest::newRow("prefix note") << "prefix"
                                 << ""
                                 << "devicePrefix"
                                 << ""
                                 << "تعديل بادئة الفواتير يتم حصرياً من خلال شاشة إدارة الأجهزة الخاصة بمالك المتجر.";
  }
  void dialogsStoreThroughTheSetters() {
    QFETCH(QString, action);
    QFETCH(QString, argument);
    QFETCH(QString, key);
    DisplayPreferencesState prefs(m_settings.get(), m_theme.get(), nullptr, nullptr);
    QSignalSpy messages(&prefs, &DisplayPreferencesState::messageShown);
    if (action == "footer") prefs.saveFooter(argument);
    if (action == "printer") prefs.choosePrinter(argument);
    if (action == "paper") prefs.choosePaperSize(argument.toInt());
    if (action == "layout") prefs.chooseLayoutMode(argument);
    if (action == "lowStock") prefs.saveLowStockThreshold(argument.toInt());
    if (action == "a4") prefs.saveA4FontSize(argument.toDouble());
    if (action == "prefix") prefs.showPrefixNote();
    // Reads the store itself and not the state, so the row proves that the setter's value arrived
    // under that exact key.
    QTEST(m_preferences->value(key).toString(), "stored");
    // The second signal argument is the message text. With no signal at all an empty string stands
    // in, matching the rows that expect none.
    QTEST(messages.isEmpty() ? QString() : messages.last().at(1).toString(), "message");
  }

  // The system's printers in its order; a stored name that matches none leaves every option unselected.
  void printersComeFromTheSystem() {
    PrinterAccess access;
    PrinterList printers(&access);
    printers.setStoredName(QStringLiteral("Old Till Printer"));
    QSignalSpy loaded(&printers, &PrinterList::loaded);
    printers.load();
    // Checked right after load() with no waiting, so the list must be filled and the signal sent,
    // once, before load() returns.
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(printers.rowCount(), 1);
    const QModelIndex row = printers.index(0);
    QCOMPARE(row.data(PrinterList::NameRole).toString(), QStringLiteral("XP-80-Kitchen"));
    QVERIFY(!row.data(PrinterList::SelectedRole).toBool());
    // Automatic is selected only for an empty stored name. A name that matches no printer is still
    // a choice, so it must not fall back to automatic.
    QVERIFY(!printers.automaticSelected());

    // The selection follows the stored name on the rows already loaded, without another load().
    printers.setStoredName(QStringLiteral("XP-80-Kitchen"));
    QVERIFY(printers.index(0).data(PrinterList::SelectedRole).toBool());
    printers.setStoredName(QString());
    QVERIFY(printers.automaticSelected());
  }

 private:
  // Kept out of the private slots section because Qt Test would run a slot there as a test of its
  // own.
  void awaitInit();

  CupsFilePrinter m_cups;
  // Members are destroyed in reverse order, so the services go before the store they were built
  // on, and the store before the folder holding its file. Keep this order when adding one.
  std::unique_ptr<QTemporaryDir> m_folder;
  std::unique_ptr<KeyValueStore> m_preferences;
  std::unique_ptr<TestAccount> m_account;
  std::unique_ptr<SharedSettingsService> m_shared;
  std::unique_ptr<SettingsService> m_settings;
  std::unique_ptr<ThemeService> m_theme;
};

void SettingsViewStatesTest::awaitInit() {
  // init() is a coroutine; waitFor() runs an event loop until it completes, so the caller can go
  // on as ordinary sequential code.
  QCoro::waitFor(m_settings->init());
}

// The class with Q_OBJECT is defined in this .cpp and not in a header, which is why the generated
// .moc is included after it.
QTEST_MAIN(SettingsViewStatesTest)
#include "tst_settings_view_states.moc"
