#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include "await_task.h"
#include "core/errors.h"
#include "core/service_locator.h"
#include "core/utils/formatters.h"
#include "pdf_probe.h"
#include "presentation/dashboard/analytics/analytics_controller.h"
#include "presentation/dashboard/analytics/report_documents.h"
#include "presentation/dashboard/analytics/supplier_report_view_state.h"
#include "presentation/frame/navigator.h"
#include "repository_fixture.h"
#include "screen_fixture.h"
#include "services/documents/pdf_service.h"
#include "store_generator.h"

namespace {

QString today(int days = 0) {
  return QDate::currentDate().addDays(days).toString(Qt::ISODate);
}

QString todayAt(const char* time) {
  return today() + u'T' + QLatin1String(time);
}

QJsonObject product(const QString& id, const QString& name, double stock, const QString& expiry = {},
                    const QString& supplier = {}, double price = 10, double cost = 8) {
  QJsonObject product{{"id", id},           {"name", name},   {"stock", stock},       {"price", price},
                      {"cost_price", cost}, {"unit", "قطعة"}, {"category", "تنبيهات"}};
  if (!expiry.isEmpty()) product.insert("expiry_date", expiry);
  if (!supplier.isEmpty()) product.insert("supplier_id", supplier);
  return product;
}

}  // namespace

// The reports centre, the daily journal and the supplier products report in a window of their own over a generated
// shop (two months of trade in early 2024) with a few records of their own: a store that began in 2018, nine expense
// categories that year, stock alerts, a supplier whose lines earn 0, a fifth and a loss, and a day of the journal
// today. Driven by clicks and keys; pictures of each screen wide and narrow, light and dark.
class ReportScreensTest : public QObject, public RepositoryFixture, public ScreenFixture {
  Q_OBJECT

  // Documents fail to gather their resources while this is set.
  bool m_documentsFail = false;

  void resize(int width) {
    m_window->resize(width, 900);
    QTRY_COMPARE(m_window->contentItem()->width(), double(width));
  }
  AnalyticsController* analytics() { return ServiceLocator::findIfBuilt<AnalyticsController>(); }
  QString textOf(const QString& name, QQuickItem* under = nullptr) {
    QQuickItem* found = named(name, under);
    return found ? found->property("text").toString() : QString();
  }
  QStringList textsOf(const QString& name, QQuickItem* under = nullptr) {
    QStringList texts;
    for (QQuickItem* item : allNamed(name, under)) texts << item->property("text").toString();
    return texts;
  }
  // The first object of the top route that has that property: the open dialog's own settings.
  QVariant routeProperty(const char* name) {
    QList<QObject*> pending{topRoute()};
    while (!pending.isEmpty()) {
      QObject* object = pending.takeFirst();
      if (object->metaObject()->indexOfProperty(name) >= 0) return object->property(name);
      if (auto* item = qobject_cast<QQuickItem*>(object))
        for (QQuickItem* child : item->childItems()) pending << child;
    }
    return {};
  }
  QStringList badgeTexts() {
    QStringList badges;
    for (QQuickItem* badge : allNamed("alertBadge"))
      badges << badge->property("label").toString() + u' ' + badge->property("count").toString();
    return badges;
  }
  void openReports() {
    m_navigator->pushScreen(QStringLiteral("ReportsView"));
    QTRY_VERIFY(analytics());
    QTRY_VERIFY(named("reportScroller"));
  }
  // The period the reports centre shows, as the controller holds it.
  void choosePeriod(int year) {
    awaitTask(analytics()->pickYear(year));
    QTRY_VERIFY(!analytics()->isLoading());
  }
  void openJournal() {
    m_navigator->pushScreen(QStringLiteral("DailySummaryReportView"));
    QTRY_VERIFY(named("dateBar"));
    QTRY_VERIFY(!named("dayLoading"));
  }
  QQuickItem* group(const QString& key) {
    for (QQuickItem* item : allNamed("supplierGroup"))
      if (item->property("key").toString() == key) return item;
    return nullptr;
  }
  // The supplier report as the reports centre opens it, over the figures of 2024.
  void openSupplierReport() {
    openReports();
    choosePeriod(2024);
    click(named("supplierCard"));
    QTRY_VERIFY(named("summaryCards"));
    QTRY_VERIFY(!allNamed("supplierGroup").isEmpty());
    QTRY_VERIFY(!named("groupsLoading"));
  }

 private slots:
  void initTestCase() {
    prepareScreens();
    setUpRepository();
    resetRepository();
    generateStore(*db, StoreSize::small());
    // The store's oldest record, and nine expense categories in its first year.
    QList<QJsonObject> expenses;
    for (int category = 1; category <= 9; ++category)
      expenses << QJsonObject{{"id", QStringLiteral("e-2018-%1").arg(category)},
                              {"title", QStringLiteral("مصروف %1").arg(category)},
                              {"amount", 100 * category},
                              {"category", QStringLiteral("فئة %1").arg(category)},
                              {"date", "2018-03-10T10:00:00"}};
    expenses << QJsonObject{{"id", "e-today"},
                            {"title", "فاتورة كهرباء"},
                            {"amount", 120},
                            {"category", "مرافق"},
                            {"date", todayAt("09:00:00")}};
    seed("expenses", expenses);
    // Stock alerts: six low, one out of stock, seven expired.
    QList<QJsonObject> products;
    for (int i = 1; i <= 6; ++i)
      products << product(QStringLiteral("low-%1").arg(i), QStringLiteral("صنف قليل %1").arg(i), i);
    products << product("empty", "صنف نافد", 0);
    for (int i = 1; i <= 7; ++i)
      products << product(QStringLiteral("old-%1").arg(i), QStringLiteral("صنف منتهي %1").arg(i), 50,
                          QStringLiteral("2025-0%1-01T00:00:00").arg(i));
    // A supplier whose lines earn nothing on a free line, a fifth, and a loss.
    products << product("m-free", "عينة مجانية", 100, {}, "s-margin", 0, 0)
             << product("m-fifth", "زيت ذهبي", 100, {}, "s-margin", 10, 8)
             << product("m-loss", "سكر أبيض", 100, {}, "s-margin", 5, 7)
             << product("bread", "خبز بلدي", 100, {}, {}, 2, 1.5);
    seed("products", products);
    seed("persons", {{{"id", "s-margin"}, {"name", "مؤسسة الهامش للتجارة"}, {"type", "supplier"}, {"balance", 0}},
                     {{"id", "c-known"}, {"name", "سامي عادل"}, {"type", "customer"}, {"balance", 0}}});
    seed("sales", {{{"id", "sm-1"},
                    {"total", 70},
                    {"amount_paid", 70},
                    {"payment_type", "cash"},
                    {"serial_number", 9001},
                    {"date", "2024-02-15T12:00:00"}},
                   {{"id", "today-cash"},
                    {"customer_id", "c-known"},
                    {"total", 300},
                    {"amount_paid", 300},
                    {"payment_type", "cash"},
                    {"serial_number", 9002},
                    {"date", todayAt("10:00:00")}},
                   {{"id", "today-partial"},
                    {"total", 200},
                    {"amount_paid", 50},
                    {"payment_type", "partial"},
                    {"serial_number", 9003},
                    {"date", todayAt("11:00:00")}}});
    seed("sale_items", {{{"id", "sm-l1"},
                         {"sale_id", "sm-1"},
                         {"product_id", "m-free"},
                         {"product_name", "عينة مجانية"},
                         {"price", 0},
                         {"cost_price", 0},
                         {"quantity", 2}},
                        {{"id", "sm-l2"},
                         {"sale_id", "sm-1"},
                         {"product_id", "m-fifth"},
                         {"product_name", "زيت ذهبي"},
                         {"price", 10},
                         {"cost_price", 8},
                         {"quantity", 3}},
                        {{"id", "sm-l3"},
                         {"sale_id", "sm-1"},
                         {"product_id", "m-loss"},
                         {"product_name", "سكر أبيض"},
                         {"price", 5},
                         {"cost_price", 7},
                         {"quantity", 4}},
                        {{"id", "sm-l4"},
                         {"sale_id", "sm-1"},
                         {"product_id", "bread"},
                         {"product_name", "خبز بلدي"},
                         {"price", 2},
                         {"cost_price", 1.5},
                         {"quantity", 10}}});
    seed("purchases", {{{"id", "today-purchase"},
                        {"total", 400},
                        {"amount_paid", 400},
                        {"payment_type", "cash"},
                        {"serial_number", 77},
                        {"date", todayAt("08:00:00")}}});
    seed("vault_transactions", {{{"id", "v-earned"},
                                 {"title", "خصم مكتسب من المورد"},
                                 {"type", "discount"},
                                 {"amount", 30},
                                 {"date", todayAt("12:00:00")}},
                                {{"id", "v-refund"},
                                 {"title", "رد مبلغ لعميل"},
                                 {"type", "payment"},
                                 {"amount", -200},
                                 {"date", todayAt("13:00:00")}}});

    setUpServices(this);
    ServiceLocator::put(repo.get());
    ServiceLocator::put(db);
    auto* pdf = ServiceLocator::put(new PdfService(nullptr, nullptr, m_navigator, this));
    pdf->setCurrencySource([this] {
      if (m_documentsFail) throw AppError(QStringLiteral("no currency"));
      return QStringLiteral("ج.م");
    });
    ServiceLocator::put(new PrintedReportDocuments(*pdf, this));

    QVERIFY(showWindow(QStringLiteral("ScreenPlaceholder"), {1280, 900}));
  }

  void init() { failOnQmlWarnings(); }

  void cleanup() {
    closeScreens();
    // The reports centre took the controller it built with it.
    QTRY_VERIFY(!analytics());
    setDark(false);
    resize(1280);
    m_settings->togglePrivacyMode(false);
    expectNoWarnings();
  }

  void cleanupTestCase() { closeWindow(); }

  // The eight chips; the month picker opens on the store's first year (older than 2020) and cannot step below it;
  // February 2024 ends on the 29th and lights "اختيار شهر"; a dismissed picker changes nothing; the range picker
  // opens on the period brought inside its bounds.
  void reportsCentrePeriods() {
    openReports();
    QStringList chips;
    for (const QVariant& chip : named("periodBar")->property("model").toList())
      chips << chip.toMap().value("label").toString();
    QCOMPARE(chips, QStringList({"الكل", "اليوم", "أمس", "هذا الأسبوع", "هذا الشهر", "اختيار شهر", "اختيار سنة",
                                 "اختيار فترة"}));
    QCOMPARE(analytics()->filterPreset(), QStringLiteral("all"));

    click(named("periodChip_month"));
    QTRY_VERIFY(named("shownYear", topRoute()));
    QTRY_COMPARE(textOf("shownYear", topRoute()), QStringLiteral("2018"));
    QVERIFY(!named("lowerYear", topRoute())->isEnabled());
    for (int year = 2018; year < 2024; ++year) click(named("raiseYear", topRoute()));
    QCOMPARE(textOf("shownYear", topRoute()), QStringLiteral("2024"));
    click(named("month_2", topRoute()));
    click(named("confirmButton", topRoute()));
    QTRY_COMPARE(analytics()->filterPreset(), QStringLiteral("month"));
    QCOMPARE(analytics()->startDate(), QDate(2024, 2, 1));
    QCOMPARE(analytics()->endDate(), QDate(2024, 2, 29));
    QTRY_COMPARE(named("periodChip_month")->property("active").toBool(), true);

    click(named("periodChip_year"));
    QTRY_VERIFY(named("cancelButton", topRoute()));
    click(named("cancelButton", topRoute()));
    QTRY_COMPARE(m_navigator->depth(), 1);
    QCOMPARE(analytics()->filterPreset(), QStringLiteral("month"));
    QCOMPARE(analytics()->startDate(), QDate(2024, 2, 1));

    click(named("periodChip_all"));
    QTRY_COMPARE(analytics()->filterPreset(), QStringLiteral("all"));
    click(named("periodChip_period"));
    QTRY_VERIFY(named("cancelButton", topRoute()));
    QCOMPARE(routeProperty("minimumDate").toString(), QStringLiteral("2018-01-01"));
    QCOMPARE(routeProperty("maximumDate").toString(), today());
    QCOMPARE(routeProperty("start").toString(), QStringLiteral("2018-01-01"));
    QCOMPARE(routeProperty("end").toString(), today());
    click(named("cancelButton", topRoute()));
    QTRY_COMPARE(m_navigator->depth(), 1);
    QCOMPARE(analytics()->filterPreset(), QStringLiteral("all"));
  }

  void reportsCentreLayout_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("analysisColumns");
    QTest::addColumn<int>("salesColumns");
    QTest::addColumn<int>("purchaseColumns");
    QTest::addColumn<QString>("stockHeading");
    QTest::newRow("649") << 649 << 1 << 2 << 2 << "حالة المخزن والتحليل";
    QTest::newRow("650") << 650 << 1 << 3 << 4 << "حالة المخزن والتحليل";
    QTest::newRow("849") << 849 << 1 << 3 << 4 << "حالة المخزن والتحليل";
    QTest::newRow("850") << 850 << 2 << 3 << 4 << "توزيع الأصناف بالمخزن";
    QTest::newRow("1049") << 1049 << 2 << 3 << 4 << "توزيع الأصناف بالمخزن";
    QTest::newRow("1050") << 1050 << 2 << 6 << 4 << "توزيع الأصناف بالمخزن";
  }
  // The analysis stands in two columns from 850; the tile grids follow their own breakpoints.
  void reportsCentreLayout() {
    QFETCH(int, width);
    QFETCH(int, analysisColumns);
    QFETCH(int, salesColumns);
    QFETCH(int, purchaseColumns);
    QFETCH(QString, stockHeading);
    resize(width);
    openReports();
    QCOMPARE(named("analysisBlocks")->property("columns").toInt(), analysisColumns);
    QCOMPARE(named("salesGrid")->property("columns").toInt(), salesColumns);
    QCOMPARE(named("purchasesGrid")->property("columns").toInt(), purchaseColumns);
    QCOMPARE(allNamed("tile", named("salesGrid")).size(), 6);
    QCOMPARE(allNamed("tile", named("purchasesGrid")).size(), 4);
    QCOMPARE(textOf("stockHeading"), stockHeading);
  }

  // Nine expense categories show eight rows and "عرض الكل"; a tap shows all nine and "عرض أقل".
  void categoriesShowAll() {
    openReports();
    choosePeriod(2018);
    QQuickItem* expenses = named("expensesCard");
    QTRY_COMPARE(allNamed("shareRow", expenses).size(), 8);
    QCOMPARE(textOf("pill", expenses), QStringLiteral("الإجمالي: 4,500"));
    QCOMPARE(textsOf("shareText", expenses).first(), QStringLiteral("900 (20.0%)"));
    QCOMPARE(textOf("showAllShares", expenses), QStringLiteral("عرض الكل"));
    click(named("showAllShares", expenses));
    QTRY_COMPARE(allNamed("shareRow", expenses).size(), 9);
    QCOMPARE(textOf("showAllShares", expenses), QStringLiteral("عرض أقل"));
  }

  // Seven expired, six low and one out of stock: badges in their order, five rows a card, and one switch that opens
  // every card; a stock of 0 reads "0 قطعة".
  void stockAlerts() {
    openReports();
    // The badges' row lays its delegates out once it is polished.
    QTRY_COMPARE(badgeTexts(), QStringList({"منتهية 7", "نفذت 1", "قاربت النفاد 6"}));
    QVERIFY(!named("allGood"));
    QCOMPARE(allNamed("alertRow", named("alertCard_expired")).size(), 5);
    QCOMPARE(allNamed("alertRow", named("alertCard_low")).size(), 5);
    QCOMPARE(allNamed("alertRow", named("alertCard_out")).first()->property("detail").toString(),
             QStringLiteral("0 قطعة"));
    QVERIFY(!named("showAllAlerts", named("alertCard_out")));
    click(named("showAllAlerts", named("alertCard_low")));
    QTRY_COMPARE(allNamed("alertRow", named("alertCard_low")).size(), 6);
    QCOMPARE(allNamed("alertRow", named("alertCard_expired")).size(), 7);
    QCOMPARE(textsOf("showAllAlerts"), QStringList({"عرض أقل", "عرض أقل"}));
  }

  // Today's records in their tabs with their counts and rows; the arrows step by calendar days, an empty day shows
  // each tab's text and leaves nothing to print, "اليوم" comes back, and the picker opens on the day chosen within
  // the store's first year and 2035.
  void journalDays() {
    openJournal();
    QCOMPARE(textOf("dateText"),
             SmartFormatter::screenDate(DateTime::fromQDateTime(QDate::currentDate().startOfDay())));
    QVERIFY(!named("todayButton"));
    QStringList tabs;
    for (int tab = 0; tab < 4; ++tab) tabs << textOf(QStringLiteral("journalTab%1").arg(tab));
    QCOMPARE(tabs, QStringList({"المبيعات (2)", "المشتريات (1)", "المصروفات (1)", "الخزينة (2)"}));
    QVERIFY(named("exportDay")->isEnabled());
    QCOMPARE(textsOf("rowBadge"), QStringList({"آجل", "نقدي"}));
    QVERIFY(textsOf("rowLine").first().startsWith(QStringLiteral("عميل نقدي • ")));
    QVERIFY(textsOf("rowLine").last().startsWith(QStringLiteral("سامي عادل • ")));
    QCOMPARE(textsOf("rowNote"), QStringList({"متبقي: 150", "مدفوع بالكامل"}));
    click(named("journalTab3"));
    QTRY_COMPARE(textsOf("rowTitle"), QStringList({"رد مبلغ لعميل", "خصم مكتسب من المورد"}));
    QVERIFY(textsOf("rowAmount").first().startsWith(QStringLiteral("-200")));
    QVERIFY(textsOf("rowLine").first().startsWith(QStringLiteral("سحب / صرف • ")));
    QVERIFY(textsOf("rowAmount").last().startsWith(QStringLiteral("+30")));
    QVERIFY(textsOf("rowLine").last().startsWith(QStringLiteral("خصم مكتسب (وفر للمنشأة) • ")));
    QCOMPARE(allNamed("bookEntry").size(), 1);

    click(named("nextDay"));
    QTRY_COMPARE(textOf("journalTab3"), QStringLiteral("الخزينة (0)"));
    QCOMPARE(textOf("dateText"),
             SmartFormatter::screenDate(DateTime::fromQDateTime(QDate::currentDate().addDays(1).startOfDay())));
    QCOMPARE(textOf("emptyText"), QStringLiteral("لا توجد حركات خزينة مسجلة في هذا اليوم"));
    QVERIFY(!named("exportDay")->isEnabled());
    click(named("journalTab0"));
    QTRY_COMPARE(textOf("emptyText"), QStringLiteral("لا توجد فواتير مبيعات مسجلة في هذا اليوم"));
    click(named("todayButton"));
    QTRY_COMPARE(textOf("journalTab0"), QStringLiteral("المبيعات (2)"));
    QVERIFY(!named("todayButton"));
    click(named("previousDay"));
    QTRY_COMPARE(textOf("dateText"),
                 SmartFormatter::screenDate(DateTime::fromQDateTime(QDate::currentDate().addDays(-1).startOfDay())));

    click(named("dateChip"));
    QTRY_VERIFY(named("calendar", topRoute()));
    QCOMPARE(routeProperty("minimumDate").toString(), QStringLiteral("2018-01-01"));
    QCOMPARE(routeProperty("maximumDate").toString(), QStringLiteral("2035-01-01"));
    QCOMPARE(routeProperty("selectedDate").toString(), today(-1));
    named("calendar", topRoute())->setProperty("selectedDate", QStringLiteral("2018-03-10"));
    click(named("confirmButton", topRoute()));
    QTRY_COMPARE(textOf("journalTab2"), QStringLiteral("المصروفات (9)"));
    QCOMPARE(textOf("dateText"), SmartFormatter::screenDate(DateTime::fromQDateTime(QDate(2018, 3, 10).startOfDay())));
  }

  // A failed export says so and leaves the button usable; the day's document then opens in the preview, rendered
  // while the window lays its text out.
  void journalExport() {
    openJournal();
    m_documentsFail = true;
    click(named("exportDay"));
    QTRY_VERIFY(m_navigator->snackbar());
    QCOMPARE(m_navigator->snackbar()->property("message").toString(),
             QStringLiteral("حدث خطأ أثناء إعداد تقرير اليومية"));
    QTRY_VERIFY(named("exportDay") && named("exportDay")->isVisible());
    QCOMPARE(m_navigator->depth(), 1);

    m_documentsFail = false;
    m_navigator->closeAllSnackbars();
    click(named("exportDay"));
    QTRY_COMPARE(m_navigator->depth(), 2);
    const QString words = PdfProbe(topRoute()->property("pdfBytes").toByteArray()).text();
    QVERIFY2(PdfProbe::containsWords(words, "اليومية"), qPrintable(words));
  }

  void marginColours_data() {
    QTest::addColumn<double>("sales");
    QTest::addColumn<double>("profit");
    QTest::addColumn<double>("margin");
    QTest::addColumn<QString>("colour");
    QTest::newRow("nothing sold for money") << 0.0 << 0.0 << 0.0 << "#94A3B8";
    QTest::newRow("a fifth") << 30.0 << 6.0 << 20.0 << "#10B981";
    QTest::newRow("just under a fifth") << 100.0 << 19.9 << 19.9 << "#3B82F6";
    QTest::newRow("a loss") << 20.0 << -8.0 << -40.0 << "#94A3B8";
  }
  void marginColours() {
    QFETCH(double, sales);
    QFETCH(double, profit);
    QFETCH(double, margin);
    QFETCH(QString, colour);
    QCOMPARE(SupplierReportViewState::margin(sales, profit), margin);
    QCOMPARE(SupplierReportViewState::marginColour(margin), colour);
  }

  // Opened from the reports centre, every card opens once; collapse and expand all; a card alone; a search keeps
  // the totals of the whole period and shows the supplier whose lines read 0.0 %, 20.0 % and a loss.
  void supplierReport() {
    openSupplierReport();
    const int groups = int(allNamed("supplierGroup").size());
    QVERIFY(groups >= 2);
    QVERIFY(group(SupplierReportViewState::kGeneralKey));
    QTRY_COMPARE(textOf("expandAll"), QStringLiteral("طي الكل"));
    for (QQuickItem* card : allNamed("supplierGroup")) QVERIFY(card->property("open").toBool());
    click(named("expandAll"));
    QTRY_COMPARE(textOf("expandAll"), QStringLiteral("توسيع الكل"));
    for (QQuickItem* card : allNamed("supplierGroup")) QVERIFY(!card->property("open").toBool());
    click(named("groupHeader", group("s-margin")));
    QTRY_VERIFY(group("s-margin")->property("open").toBool());
    QCOMPARE(textOf("expandAll"), QStringLiteral("توسيع الكل"));

    const QStringList totals = textsOf("tileValue", named("summaryCards"));
    type(named("supplierSearch"), QStringLiteral("الهامش"));
    QTRY_COMPARE(allNamed("supplierGroup").size(), 1);
    QCOMPARE(textsOf("tileValue", named("summaryCards")), totals);
    QStringList margins;
    for (QQuickItem* line : allNamed("productLine", group("s-margin")))
      margins << line->property("margin").toString() + u' ' + line->property("marginColour").value<QColor>().name();
    margins.sort();
    QCOMPARE(margins, QStringList({"-40.0% #94a3b8", "0.0% #94a3b8", "20.0% #10b981"}));
    click(named("clearSearch"));
    QTRY_COMPARE(allNamed("supplierGroup").size(), groups);
    // The cards closed by hand stay closed: the report opens them by itself only once.
    for (QQuickItem* card : allNamed("supplierGroup"))
      QCOMPARE(card->property("open").toBool(), card == group("s-margin"));
  }

  // The privacy mode masks every amount of the three screens; counts stay.
  void privacyMasksAmounts() {
    m_settings->togglePrivacyMode(true);
    openReports();
    const QStringList tiles = textsOf("tileValue", named("salesGrid"));
    QCOMPARE(tiles.size(), 6);
    for (int tile : {0, 1, 3, 4, 5}) QCOMPARE(tiles.at(tile), QStringLiteral("****"));
    QVERIFY(tiles.at(2) != QStringLiteral("****"));
    QCOMPARE(textOf("supplierProfit"), QStringLiteral("****"));
    m_navigator->popToRoot();
    QTRY_VERIFY(!analytics());
    openJournal();
    QCOMPARE(textsOf("figureValue"), QStringList({"****", "****", "****", "****"}));
    QVERIFY(!textsOf("rowAmount").isEmpty());
    for (const QString& amount : textsOf("rowAmount")) QCOMPARE(amount, QStringLiteral("****"));
    m_navigator->popToRoot();
    openSupplierReport();
    QCOMPARE(textsOf("tileValue", named("summaryCards")).first(), QStringLiteral("****"));
    QCOMPARE(textsOf("groupProfit").first(), QStringLiteral("****"));
  }

  void screenshots_data() {
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("width");
    for (const char* view : {"ReportsView", "DailySummaryReportView", "SupplierProductsSalesReportView"})
      for (int width : {1280, 600})
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(view).arg(width))) << QString(view) << width;
  }
  // Each screen with the trade of 2024, wide and narrow, light and dark.
  void screenshots() {
    QFETCH(QString, view);
    QFETCH(int, width);
    resize(width);
    if (view == u"DailySummaryReportView") {
      openJournal();
    } else if (view == u"ReportsView") {
      openReports();
      choosePeriod(2024);
    } else {
      openSupplierReport();
    }
    for (bool dark : {false, true}) {
      setDark(dark);
      picture(QStringLiteral("%1_%2_%3").arg(view).arg(width).arg(dark ? "dark" : "light"));
    }
  }
};

QTEST_MAIN(ReportScreensTest)
#include "tst_report_screens.moc"
