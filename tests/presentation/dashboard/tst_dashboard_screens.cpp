#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include "core/clock.h"
#include "core/service_locator.h"
#include "core/utils/formatters.h"
#include "presentation/dashboard/home/dashboard_controller.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/root_window.h"
#include "presentation/frame/view_files.h"
#include "repository_fixture.h"
#include "screen_fixture.h"
#include "services/documents/pdf_service.h"
#include "services/printing/bluetooth_printer_service.h"
#include "startup/screen_controllers.h"
#include "store_generator.h"

namespace {

const QJsonObject kOwner{{"id", "me"}};

// A staff member of another owner's store holding exactly `permissions`.
QJsonObject employee(const QStringList& permissions) {
  QJsonObject granted;
  for (const QString& key : permissions) granted.insert(key, true);
  return {{"id", "me"}, {"role", "employee"}, {"owner_id", "boss"}, {"permissions", granted}};
}

const QStringList kEveryTile{"الخزينة",   "الموردين",     "العملاء", "المصروفات", "المبيعات",
                             "المشتريات", "عروض الأسعار", "المخزون", "التقارير"};

}  // namespace

// The home dashboard on a generated shop of a few months with the real controllers, every one registered as the
// program registers them: the figures behind "dashboard_stats", the tiles by the account's rights as the profile
// changes, privacy against the hide flags, the width rules, the period menu, each tile's screen, and pictures.
class DashboardScreensTest : public QObject, public RepositoryFixture, public ScreenFixture {
  Q_OBJECT

  DashboardController* dashboard() { return ServiceLocator::find<DashboardController>(); }
  QStringList textsOf(const QString& name) {
    QStringList texts;
    for (QQuickItem* item : allNamed(name)) texts << item->property("text").toString();
    return texts;
  }
  QQuickItem* tile(const QString& title) {
    for (QQuickItem* item : allNamed("moduleTile"))
      if (item->property("title").toString() == title) return item;
    return nullptr;
  }
  // The window's width, with the module grid following it.
  void resize(int width) {
    m_window->setWidth(width);
    QTRY_COMPARE(named("moduleGrid")->width(), std::min(width, 1100) - 32.0);
  }
  QString amount(double value) { return SmartFormatter::formatAmount(value, QStringLiteral("ج.م")); }

 private slots:
  void initTestCase() {
    prepareScreens();
    setUpRepository();
    resetRepository();
    generateStore(*db, StoreSize{.products = 40,
                                 .customers = 6,
                                 .suppliers = 4,
                                 .sales = 120,
                                 .purchases = 20,
                                 .linesPerPurchase = 3,
                                 .expenses = 30,
                                 .months = 3});
    // An evening inside the generated months of trade, so that the day's and the month's snapshots hold sales.
    Clock::setFixed(QDateTime(QDate(2024, 3, 20), QTime(21, 0)));
    setUpServices(this, kOwner);
    ServiceLocator::put(repo.get());
    ServiceLocator::put(db);
    ServiceLocator::put(m_preferences.get());
    ServiceLocator::put(new PdfService(nullptr, m_settings.get(), m_navigator, this));
    ServiceLocator::put(new BluetoothPrinterService(nullptr, nullptr, nullptr, m_navigator, this));
    registerScreenControllers();

    QVERIFY(openWindow(QStringLiteral("DashboardView"), {1280, 900}));
    // The screen built the controller, whose first load runs on the store's thread: skeletons stand in the snapshot's
    // and the four cards' places until it ends, and never again.
    QVERIFY(named("snapshotShimmer"));
    QCOMPARE(allNamed("overviewShimmer").size(), 4);
    QVERIFY(!named("snapshotCard"));
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTRY_VERIFY(named("snapshotCard"));
    QVERIFY(dashboard()->totalSales() > 0);
    const int fetches = dashboard()->fetches();
    dashboard()->scheduleRefresh();
    Clock::advance(DashboardController::kRefreshDelay.count());
    QTRY_COMPARE(dashboard()->fetches(), fetches + 1);
    QVERIFY(!named("snapshotShimmer"));
  }

  void init() { failOnQmlWarnings(); }

  void cleanup() {
    closeScreens();
    m_account->setProfile(kOwner);
    m_settings->togglePrivacyMode(false);
    dashboard()->setHideOverviewValues(false);
    dashboard()->setHideSummaryValues(false);
    setDark(false);
    resize(1280);
    expectNoWarnings();
  }

  void cleanupTestCase() {
    closeWindow();
    Clock::reset();
  }

  // Each row changes the profile under the open screen: tiles and figures follow at once.
  void tilesAndFiguresFollowTheRights_data() {
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<bool>("figures");
    QTest::addColumn<QStringList>("tiles");
    QTest::newRow("no permission: an empty grid") << employee({}) << false << QStringList();
    QTest::newRow("dashboard_stats granted: the figures") << employee({"dashboard_stats"}) << true << QStringList();
    QTest::newRow("owner: everything") << kOwner << true << kEveryTile;
    QTest::newRow("administrator: everything")
        << QJsonObject{{"id", "me"}, {"role", "admin"}, {"owner_id", "boss"}} << true << kEveryTile;
    QTest::newRow("vault and expenses") << employee({"vault", "expenses"}) << false
                                        << QStringList{"الخزينة", "المصروفات"};
    QTest::newRow("sales") << employee({"sales"}) << false << QStringList{"العملاء", "المبيعات", "عروض الأسعار"};
    QTest::newRow("purchases, inventory and reports") << employee({"purchases", "inventory", "reports"}) << false
                                                      << QStringList{"الموردين", "المشتريات", "المخزون", "التقارير"};
  }
  void tilesAndFiguresFollowTheRights() {
    QFETCH(QJsonObject, profile);
    QFETCH(bool, figures);
    QFETCH(QStringList, tiles);
    m_account->setProfile(profile);
    QTRY_COMPARE(textsOf("tileTitle"), tiles);
    QCOMPARE(named("statistics") != nullptr, figures);
    QCOMPARE(named("modulesTitle")->property("text").toString(), QStringLiteral("إدارة النشاط"));
    QVERIFY(named("updateCard"));
  }

  // A tap flips the overview's or the snapshot's mask; privacy mode masks both, and taps then reveal nothing.
  void privacyAgainstTheHideFlags_data() {
    QTest::addColumn<bool>("privacy");
    QTest::addColumn<bool>("tapOverview");
    QTest::addColumn<bool>("tapSnapshot");
    QTest::addColumn<bool>("overviewMasked");
    QTest::addColumn<bool>("snapshotMasked");
    QTest::newRow("all shown") << false << false << false << false << false;
    QTest::newRow("overview tapped") << false << true << false << true << false;
    QTest::newRow("snapshot tapped") << false << false << true << false << true;
    QTest::newRow("privacy") << true << false << false << true << true;
    QTest::newRow("privacy, both tapped") << true << true << true << true << true;
  }
  void privacyAgainstTheHideFlags() {
    QFETCH(bool, privacy);
    QFETCH(bool, tapOverview);
    QFETCH(bool, tapSnapshot);
    QFETCH(bool, overviewMasked);
    QFETCH(bool, snapshotMasked);
    m_settings->togglePrivacyMode(privacy);
    if (tapOverview) click(allNamed("overviewCard").at(2));
    if (tapSnapshot) click(named("snapshotCard"));
    QTRY_COMPARE(dashboard()->hideOverviewValues(), tapOverview);
    QTRY_COMPARE(dashboard()->hideSummaryValues(), tapSnapshot);

    const QString mask = QStringLiteral("**** ج.م");
    DashboardController* figures = dashboard();
    const QStringList overview =
        overviewMasked ? QStringList(4, mask)
                       : QStringList{amount(figures->totalSales()), amount(figures->salesProfit()),
                                     amount(figures->expectedInventoryProfit()), amount(figures->supplierDebt())};
    const QStringList snapshot =
        snapshotMasked ? QStringList(3, mask)
                       : QStringList{amount(figures->summaryNetSales()), amount(figures->summaryExpenses()),
                                     amount(figures->summaryNetProfit())};
    QTRY_COMPARE(textsOf("overviewAmount"), overview);
    QCOMPARE(textsOf("snapshotAmount"), snapshot);
  }

  // The overview is one row of four from a tab 800 wide, two rows of two below; the grid has 6 columns from 900 of
  // its own width, 4 from 600, else 3 (the grid is the tab less 16 on each side); tiles are 1.1 times as wide as
  // high.
  void widthRules_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("cardsPerRow");
    QTest::addColumn<int>("columns");
    QTest::newRow("799") << 799 << 2 << 4;
    QTest::newRow("800") << 800 << 4 << 4;
    QTest::newRow("grid 599") << 631 << 2 << 3;
    QTest::newRow("grid 600") << 632 << 2 << 4;
    QTest::newRow("grid 899") << 931 << 4 << 4;
    QTest::newRow("grid 900") << 932 << 4 << 6;
  }
  void widthRules() {
    QFETCH(int, width);
    QFETCH(int, cardsPerRow);
    QFETCH(int, columns);
    resize(width);
    const auto inFirstRow = [](const QList<QQuickItem*>& items) {
      return int(std::count_if(items.begin(), items.end(), [&](QQuickItem* item) {
        return qFuzzyCompare(item->mapToScene({0, 0}).y(), items.first()->mapToScene({0, 0}).y());
      }));
    };
    const QList<QQuickItem*> cards = allNamed("overviewCard");
    QCOMPARE(cards.size(), 4);
    QTRY_COMPARE(inFirstRow(cards), cardsPerRow);
    // Total sales beside sales profit, then expected profit beside supplier debt, read from the right.
    QVERIFY(cards.at(0)->mapToScene({0, 0}).x() > cards.at(1)->mapToScene({0, 0}).x());
    const QList<QQuickItem*> tiles = allNamed("moduleTile");
    QCOMPARE(tiles.size(), 9);
    QTRY_COMPARE(inFirstRow(tiles), columns);
    QCOMPARE(tiles.first()->width() / tiles.first()->height(), 1.1);
  }

  // The menu names both periods; choosing the month recomputes the snapshot and renames its title, pill and labels.
  void periodMenuSwitchesTheSnapshot() {
    QCOMPARE(named("summaryTitle")->property("text").toString(), QStringLiteral("صافي ملخص اليوم"));
    const QString today = textsOf("snapshotAmount").first();
    click(named("periodSelector"));
    QTRY_VERIFY(named("period_month"));
    QCOMPARE(named("period_today")->property("modelData").toMap().value("current").toBool(), true);
    QCOMPARE(named("period_month")->property("modelData").toMap().value("current").toBool(), false);
    QQuickItem* menu = named("period_month");
    while (!menu->inherits("QQuickPopupItem")) menu = menu->parentItem();
    QTRY_COMPARE(menu->opacity(), 1.0);
    picture(QStringLiteral("dashboard_period_menu_light"));
    click(named("period_month"));
    QTRY_COMPARE(named("summaryTitle")->property("text").toString(), QStringLiteral("صافي ملخص الشهر"));
    QCOMPARE(m_settings->summaryPeriod(), QStringLiteral("month"));
    QStringList labels;
    for (const QVariant& column : named("snapshotCard")->property("columns").toList())
      labels << column.toMap().value("label").toString();
    QCOMPARE(labels, (QStringList{"مبيعات الشهر", "مصروفات الشهر", "صافي ربح الشهر"}));
    QCOMPARE(named("periodSelector")->property("word").toString(), QStringLiteral("الشهر"));
    QTRY_VERIFY(textsOf("snapshotAmount").first() != today);
    QCOMPARE(textsOf("snapshotAmount").first(), amount(dashboard()->summaryNetSales()));

    click(named("periodSelector"));
    QTRY_VERIFY(named("period_today"));
    click(named("period_today"));
    QTRY_COMPARE(m_settings->summaryPeriod(), QStringLiteral("today"));
    QTRY_COMPARE(textsOf("snapshotAmount").first(), today);
    QCOMPARE(named("summaryTitle")->property("text").toString(), QStringLiteral("صافي ملخص اليوم"));
  }

  // Each tile pushes its screen by name; a screen not built yet shows the placeholder with the tile's name.
  void eachTileOpensItsScreen_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("view");
    const QStringList views{"VaultView",     "SuppliersView",  "CustomersView", "ExpensesView", "SalesHistoryView",
                            "PurchasesView", "QuotationsView", "InventoryView", "ReportsView"};
    for (qsizetype i = 0; i < views.size(); ++i)
      QTest::newRow(qPrintable(views.at(i))) << kEveryTile.at(i) << views.at(i);
  }
  void eachTileOpensItsScreen() {
    QFETCH(QString, title);
    QFETCH(QString, view);
    click(tile(title));
    QTRY_COMPARE(m_navigator->depth(), 1);
    const QString opened = QString::fromLatin1(topRoute()->metaObject()->className());
    if (moduleViewUrl(view).isEmpty()) {
      QVERIFY2(opened.startsWith(QStringLiteral("ScreenPlaceholder")), qPrintable(opened));
      QCOMPARE(named("placeholderView", topRoute())->property("text").toString(), title);
    } else {
      QVERIFY2(opened.startsWith(view + QLatin1Char('_')), qPrintable(opened));
    }
  }

  void pictures_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("dark");
    QTest::newRow("wide light") << 1280 << false;
    QTest::newRow("wide dark") << 1280 << true;
    QTest::newRow("narrow light") << 420 << false;
    QTest::newRow("narrow dark") << 420 << true;
  }
  void pictures() {
    QFETCH(int, width);
    QFETCH(bool, dark);
    resize(width);
    setDark(dark);
    named("dashboardScroller")->setProperty("contentY", 0);
    QTRY_VERIFY(named("snapshotCard"));
    picture(QStringLiteral("dashboard_%1_%2").arg(width >= 800 ? "wide" : "narrow", dark ? "dark" : "light"));
  }
};

QTEST_MAIN(DashboardScreensTest)
#include "tst_dashboard_screens.moc"
