#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QtTest>

#include "core/service_locator.h"
#include "data/database/sqlite_connection.h"
#include "fake_camera_feed.h"
#include "presentation/frame/link_opener.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/root_window.h"
#include "presentation/frame/view_files.h"
#include "presentation/inventory/categories/category_controller.h"
#include "presentation/people/lists/people_controller.h"
#include "presentation/purchases/accounts/supplier_accounts.h"
#include "presentation/purchases/accounts/supplier_details_controller.h"
#include "presentation/purchases/accounts/supplier_ledger.h"
#include "presentation/purchases/register/purchases_controller.h"
#include "presentation/purchases/register/purchases_register.h"
#include "presentation/sales/returns/partial_return_dialog_state.h"
#include "recording_url_launcher.h"
#include "repository_fixture.h"
#include "screen_fixture.h"
#include "services/documents/pdf_service.h"
#include "store_generator.h"

namespace {

const QString kSupplier = QStringLiteral("s-test");
const QString kSpareSupplier = QStringLiteral("s-spare");
// A product category that no product carries yet.
const QString kUnusedCategory = QStringLiteral("أدوات مكتبية");
const QString kCartonBarcode = QStringLiteral("6221999000017");
const QString kJamBarcode = QStringLiteral("8000000000024");

// A purchase of the register's own, told from the generated ones by its id.
QJsonObject purchase(const QString& id, const QJsonValue& supplier, const QString& payment, double total, double paid,
                     bool returned = false, bool cancelled = false) {
  return {{"id", id},
          {"supplier_id", supplier},
          {"payment_type", payment},
          {"total", total},
          {"amount_paid", paid},
          {"items_count", 2},
          {"is_return", returned},
          {"is_deleted", cancelled},
          {"date", QDateTime::currentDateTime().toString(Qt::ISODate)}};
}

QJsonObject line(const QString& id, const QString& purchase, double quantity, double returned, bool cartons = false) {
  return {{"id", id},
          {"purchase_id", purchase},
          {"product_id", "tea"},
          {"product_name", "شاي العروسة ناعم"},
          {"cost_price", 60},
          {"quantity", quantity},
          {"returned_quantity", returned},
          {"unit", cartons ? "كرتونة" : "علبة"},
          {"is_sub_unit", cartons},
          {"conversion_factor", cartons ? 12 : 1}};
}

// The purchases area's screens in a window of their own over the navigator's layers, right to left as the program
// shows them; the screens are pushed over a placeholder home.
}  // namespace

// The purchases screens on a generated shop with the real controllers: a whole delivery through the purchase sheet
// by keys and clicks, and pictures of each screen in both looks.
class PurchasesScreensTest : public QObject, public RepositoryFixture, public ScreenFixture {
  Q_OBJECT

  PurchasesController* m_purchases = nullptr;
  SupplierAccounts* m_accounts = nullptr;
  std::unique_ptr<PdfService> m_documents;
  RecordingUrlLauncher m_launcher;
  FakeCameraFeed m_camera;

  PersonModel supplier() { return PersonModel::fromMap(*cached("persons", kSupplier)); }
  double stockOf(const QString& id) { return cached("products", id)->value("stock").toDouble(); }
  QString figure(const QString& row) {
    QQuickItem* found = named(row, topRoute());
    return found ? named("figure", found)->property("text").toString() : QString();
  }
  // The supplier's account, opened as its screen opens it, with its lists loaded.
  SupplierDetailsController* openAccount() {
    SupplierDetailsController* account = m_accounts->open(supplier());
    awaitTask(account->fetchData());
    return account;
  }
  void pressEnter() { QTest::keyClick(m_window, Qt::Key_Return); }
  // The product sheet scrolled to its end, where the barcode and its camera button are.
  void pictureOfTheFieldsEnd(const QString& file) {
    QQuickItem* fields = named("productFields", topRoute());
    QVERIFY(fields);
    fields->setProperty("contentY", fields->property("contentHeight").toReal() - fields->height());
    picture(file);
  }
  // The listed card of the register's purchase of that id.
  QVariantMap card(const QString& id) {
    for (const QVariantMap& entry : rowsOf("purchaseList"))
      if (entry.value("invoiceId") == id) return entry;
    return {};
  }
  void openRegister() {
    m_purchases->setSearchQuery({});
    m_purchases->filterPurchases();
    m_navigator->pushScreen(QStringLiteral("PurchasesView"));
    QTRY_VERIFY(named("purchaseList"));
    QTRY_VERIFY(!card("p-general").isEmpty());
  }
  // The register narrowed to that purchase by its id on the chosen tab, and its details sheet opened by a click.
  void openDetails(const QString& id, int tab) {
    m_navigator->popToRoot();
    openRegister();
    // The header is laid out after the list shows: the tab is clicked once it stands inside the window.
    QQuickItem* tabButton = named(tab == 0 ? "purchasesTab" : "returnsTab");
    QTRY_VERIFY(tabButton->mapToScene(QPointF(tabButton->width(), tabButton->height())).x() <= m_window->width() &&
                tabButton->mapToScene(QPointF(0, 0)).y() >= 60);
    click(tabButton);
    type(named("purchaseSearch"), id);
    QTRY_VERIFY(cardItem(id));
    click(cardItem(id));
    waitForSheet();
    QTRY_VERIFY(named("detailsTotal", topRoute()));
  }
  QQuickItem* cardItem(const QString& id) {
    for (QQuickItem* item : allNamed("purchaseCard"))
      if (item->property("invoiceId") == id) return item;
    return nullptr;
  }
  void openSupplier() {
    m_navigator->pushScreen(QStringLiteral("SupplierDetailsView"), {{"supplier", supplier().toMap().toVariantMap()}});
    QTRY_VERIFY(named("balance"));
    QTRY_VERIFY(!allNamed("ledgerRow").isEmpty());
  }
  // The ledger rows shown, by their sub-lines: the title and the signed amount.
  QMap<QString, QStringList> ledgerRows() {
    QMap<QString, QStringList> rows;
    for (QQuickItem* row : allNamed("ledgerRow"))
      rows.insert(textOf("rowSub", row), {textOf("rowTitle", row), textOf("rowAmount", row)});
    return rows;
  }
  // The rights of the signed-in account: a staff member's with these permissions, or (none) the owner's.
  void grant(const std::optional<QJsonObject>& permissions) {
    m_account->setProfile(
        permissions
            ? QJsonObject{{"id", "me"}, {"role", "employee"}, {"owner_id", "boss"}, {"permissions", *permissions}}
            : QJsonObject{{"id", "me"}});
  }
  // The supplier's invoice card that passes `which`.
  QQuickItem* invoiceCard(const std::function<bool(const QQuickItem&)>& which) {
    for (QQuickItem* card : allNamed("invoiceCard"))
      if (which(*card)) return card;
    return nullptr;
  }
  QString textOf(const QString& name, QQuickItem* under = nullptr) {
    QQuickItem* found = named(name, under);
    return found ? found->property("text").toString() : QString();
  }

 private slots:
  void initTestCase() {
    prepareScreens();
    setUpRepository();
    resetRepository();
    generateStore(*db, StoreSize{.products = 40,
                                 .customers = 3,
                                 .suppliers = 3,
                                 .sales = 20,
                                 .purchases = 12,
                                 .linesPerPurchase = 3,
                                 .expenses = 2,
                                 .months = 2});
    seed("persons", {{{"id", kSupplier},
                      {"name", "شركة النيل للتوريدات"},
                      {"type", "supplier"},
                      {"phone", "01001234567"},
                      {"opening_balance", 0},
                      {"balance", 0}},
                     {{"id", kSpareSupplier},
                      {"name", "مورد بلا فواتير"},
                      {"type", "supplier"},
                      {"phone", "01112223334"},
                      {"balance", 0}}});
    seed("categories", {{{"id", "cat-unused"}, {"name", kUnusedCategory}, {"type", "product"}}});
    seed("purchases",
         {purchase("p-general", QJsonValue::Null, "cash", 100, 100), purchase("p-unknown", "ghost", "credit", 80, 0),
          purchase("p-returned", kSupplier, "credit", 100, 0, true),
          purchase("p-partly", kSupplier, "partial", 250.5, 50),
          purchase("p-cancelled", kSupplier, "cash", 40, 40, false, true)});
    seed("purchase_items", {line("l-returned", "p-returned", 4, 0), line("l-cartons", "p-partly", 5, 2, true),
                            line("l-all-back", "p-partly", 3, 3)});
    seed("vault_transactions", {{{"id", "v-pay"},
                                 {"title", "تسديد للمورد: شركة النيل للتوريدات - دفعة أولى"},
                                 {"type", "payment"},
                                 {"amount", -250},
                                 {"person_id", kSupplier},
                                 {"date", QDateTime::currentDateTime().toString(Qt::ISODate)}},
                                {{"id", "v-buy"},
                                 {"title", "فاتورة شراء #PUR-7"},
                                 {"invoice_id", "p-partly"},
                                 {"type", "purchase"},
                                 {"amount", -100},
                                 {"person_id", kSupplier},
                                 {"date", QDateTime::currentDateTime().addSecs(-60).toString(Qt::ISODate)}}});
    seed("products", {{{"id", "tea"},
                       {"name", "شاي العروسة ناعم"},
                       {"price", 8},
                       {"cost_price", 5},
                       {"stock", 6},
                       {"category", "مشروبات"},
                       {"unit", "علبة"},
                       {"sub_unit_name", "كرتونة"},
                       {"conversion_factor", 12},
                       {"barcode", kCartonBarcode}}});
    setUpServices(this);
    ServiceLocator::put(repo.get());
    m_documents = std::make_unique<PdfService>(nullptr, m_settings.get(), m_navigator);
    ServiceLocator::put(m_documents.get());
    ServiceLocator::put(new LinkOpener(m_launcher, this));
    ServiceLocator::put<CameraFeed>(&m_camera);
    m_settings->toggleShowDeletedTransactions(true);
    CategoryController* categories = ServiceLocator::put(new CategoryController(
        CategoryServices{.repository = *repo, .may = [](const QString&) { return true; }, .navigator = m_navigator},
        this));
    awaitTask(categories->fetchCategories());
    m_purchases = ServiceLocator::put(new PurchasesController(this));
    ServiceLocator::put(new PeopleController(
        PeopleServices{.repository = *repo, .may = [](const QString&) { return true; }, .navigator = m_navigator},
        this));
    m_accounts = ServiceLocator::put(new SupplierAccounts(this));
    awaitTask(m_purchases->fetchPurchases());

    QVERIFY(showWindow(QStringLiteral("ScreenPlaceholder"), {1280, 860}));
  }

  void init() { failOnQmlWarnings(); }

  void cleanup() {
    closeScreens();
    setDark(false);
    expectNoWarnings();
  }

  void cleanupTestCase() { closeWindow(); }

  // A whole delivery by keys and clicks: a code that no product carries shows none, a scanned barcode opens its
  // quantity, "1,000" is refused and 2 cartons of 12 go in; a new product typed by hand, whose carton factor of 2.5
  // is refused; a line's quantity edited; 10 % off, then 10 as an amount without retyping; a part payment of 100.
  // Saved once: the stock and the supplier's balance move, the sheet gives way to the options dialog with its prints.
  void aWholeDelivery() {
    SupplierDetailsController* account = openAccount();
    const int purchasesBefore = int(account->purchases().size());
    const double teaBefore = stockOf("tea");
    const double balanceBefore = account->currentBalance();
    m_navigator->showBottomSheet(QStringLiteral("PurchaseSheet"), {{"accountKey", kSupplier}});
    waitForSheet();
    QCOMPARE(named("sheetTitle", topRoute())->property("text").toString(),
             QStringLiteral("إنشاء فاتورة: شركة النيل للتوريدات"));

    scanCode(named("scanProduct", topRoute()), m_camera, QStringLiteral("6221000000000"));
    QTRY_COMPARE(m_navigator->depth(), 1);
    QTRY_VERIFY(named("noProducts", topRoute()));
    scanCode(named("scanProduct", topRoute()), m_camera, kCartonBarcode);
    QTRY_VERIFY(named("addQuantity", topRoute()));
    QCOMPARE(m_navigator->depth(), 2);
    click(named("cartonChoice", topRoute()));
    type(named("quantityField", topRoute()), QStringLiteral("1,000"));
    click(named("addQuantity", topRoute()));
    QTRY_VERIFY(m_navigator->hasSnackbar());
    QVERIFY(account->cart().lines.isEmpty());
    m_navigator->closeAllSnackbars();
    type(named("quantityField", topRoute()), QStringLiteral("2"));
    click(named("addQuantity", topRoute()));
    QTRY_COMPARE(account->cart().lines.size(), 1);
    QCOMPARE(account->cart().lines.first().quantity(), 24.0);
    QCOMPARE(account->cart().lines.first().product.costPrice, 5.0);
    QTRY_VERIFY(named("inCartBadge", topRoute()));

    type(named("productSearch", topRoute()), QStringLiteral("مربى تين شوكي"));
    QTRY_VERIFY(named("noProducts", topRoute()));
    click(named("newProduct", topRoute()));
    QTRY_VERIFY(named("saveProduct", topRoute()));
    QCOMPARE(named("nameChoice", topRoute())->property("text").toString(), QStringLiteral("مربى تين شوكي"));
    // The store's categories are offered, one that no product carries yet too.
    const QStringList offered = named("category", topRoute())->property("options").toStringList();
    QVERIFY(offered.contains(kUnusedCategory));
    QVERIFY(offered.contains(QStringLiteral("مشروبات")));
    type(named("category", topRoute()), QStringLiteral("زيوت"));
    type(named("unit", topRoute()), QStringLiteral("زجاجة"));
    type(named("cost", topRoute()), QStringLiteral("٤٠"));
    type(named("price", topRoute()), QStringLiteral("55"));
    type(named("factor", topRoute()), QStringLiteral("2.5"));
    type(named("quantity", topRoute()), QStringLiteral("10"));
    // The barcode field's camera button fills it with the code read.
    scanCode(named("fieldAction", named("barcode", topRoute())), m_camera, kJamBarcode);
    QTRY_COMPARE(m_navigator->depth(), 2);
    QTRY_COMPARE(named("barcode", topRoute())->property("text").toString(), kJamBarcode);
    pictureOfTheFieldsEnd(QStringLiteral("purchase_product_light"));
    click(named("saveProduct", topRoute()));
    QTRY_VERIFY(m_navigator->hasSnackbar());
    QVERIFY(!account->findProductByName(QStringLiteral("مربى تين شوكي")));
    m_navigator->closeAllSnackbars();
    type(named("factor", topRoute()), QString());
    click(named("saveProduct", topRoute()));
    QTRY_COMPARE(account->cart().lines.size(), 2);
    QTRY_COMPARE(m_navigator->depth(), 1);
    const std::optional<ProductModel> oil = account->findProductByName(QStringLiteral("مربى تين شوكي"));
    QVERIFY(oil);
    QCOMPARE(oil->conversionFactor, 1);
    QCOMPARE(oil->barcode.value_or(QString()), kJamBarcode);
    QCOMPARE(account->cart().lines.at(1).product.costPrice, 40.0);
    type(named("productSearch", topRoute()), QString());
    QTRY_VERIFY(allNamed("productCard", topRoute()).size() > 2);
    picture(QStringLiteral("purchase_products_light"));

    click(named("cartTab", topRoute()));
    QTRY_COMPARE(allNamed("cartLine", topRoute()).size(), 2);
    click(named("lineQuantity", allNamed("cartLine", topRoute()).at(1)));
    QTRY_VERIFY(named("saveEdit", topRoute()));
    type(named("input", topRoute()), QStringLiteral("0"));
    click(named("saveEdit", topRoute()));
    QTRY_VERIFY(m_navigator->hasSnackbar());
    QCOMPARE(account->cart().lines.at(1).quantity(), 10.0);
    m_navigator->closeAllSnackbars();
    type(named("input", topRoute()), QStringLiteral("12"));
    pressEnter();
    QTRY_COMPARE(account->cart().lines.at(1).quantity(), 12.0);
    QTRY_COMPARE(m_navigator->depth(), 1);

    click(named("paymentTab", topRoute()));
    QTRY_VERIFY(named("savePurchase", topRoute()));
    QCOMPARE(figure("subtotalRow"), QStringLiteral("600 ج.م"));
    QVERIFY(!named("discountRow", topRoute()));
    click(named("discountPercent", topRoute()));
    type(named("discount", topRoute()), QStringLiteral("10"));
    QTRY_COMPARE(figure("discountRow"), QStringLiteral("- 60 ج.م"));
    QCOMPARE(figure("netRow"), QStringLiteral("540 ج.م"));
    click(named("discountAmount", topRoute()));
    QTRY_COMPARE(figure("discountRow"), QStringLiteral("- 10 ج.م"));
    QCOMPARE(figure("netRow"), QStringLiteral("590 ج.م"));
    click(named("payment_partial", topRoute()));
    QTRY_VERIFY(named("paidAmount", topRoute()));
    // "1,000" is refused and holds the save back: the purchase is never saved with the last amount that read.
    type(named("paidAmount", topRoute()), QStringLiteral("1,000"));
    QTRY_VERIFY(m_navigator->hasSnackbar());
    m_navigator->closeAllSnackbars();
    click(named("savePurchase", topRoute()));
    QTRY_VERIFY(m_navigator->hasSnackbar());
    QCOMPARE(int(account->purchases().size()), purchasesBefore);
    QVERIFY(!account->isSaving());
    m_navigator->closeAllSnackbars();
    type(named("paidAmount", topRoute()), QStringLiteral("100"));
    QTRY_COMPARE(figure("remainingRow"), QStringLiteral("490 ج.م"));
    picture(QStringLiteral("purchase_checkout_light"));
    // Closed, the sheet leaves its cart in the account: opened again (in the dark look, which a sheet takes when it
    // opens) it shows the same lines, payment and discount.
    click(named("closePurchase", topRoute()));
    waitForNoRoute();
    setDark(true);
    m_navigator->showBottomSheet(QStringLiteral("PurchaseSheet"), {{"accountKey", kSupplier}});
    waitForSheet();
    type(named("productSearch", topRoute()), kCartonBarcode);
    QTRY_VERIFY(named("inCartBadge", topRoute()));
    waitForNoToolTip(m_window);
    picture(QStringLiteral("purchase_products_dark"));
    click(named("newProduct", topRoute()));
    waitForSheet();
    pictureOfTheFieldsEnd(QStringLiteral("purchase_product_dark"));
    click(named("closeProduct", topRoute()));
    QTRY_COMPARE(m_navigator->depth(), 1);
    click(named("paymentTab", topRoute()));
    QTRY_COMPARE(figure("remainingRow"), QStringLiteral("490 ج.م"));
    QCOMPARE(figure("discountRow"), QStringLiteral("- 10 ج.م"));
    picture(QStringLiteral("purchase_checkout_dark"));
    setDark(false);

    click(named("savePurchase", topRoute()));
    QTRY_VERIFY(named("invoiceNumber", topRoute()));
    QCOMPARE(m_navigator->depth(), 1);
    QVERIFY(named("thermalPrint", topRoute()));
    QVERIFY(named("a4Print", topRoute()));
    QTRY_COMPARE(account->purchases().size(), purchasesBefore + 1);
    const PurchaseModel saved = account->purchases().first();
    QCOMPARE(named("invoiceNumber", topRoute())->property("text").toString(),
             QStringLiteral("فاتورة رقم ") + saved.displayInvoiceNumber());
    QCOMPARE(saved.total, 590.0);
    QCOMPARE(saved.amountPaid, 100.0);
    QCOMPARE(stockOf("tea"), teaBefore + 24);
    QCOMPARE(stockOf(*oil->id), 12.0);
    QTRY_COMPARE(account->currentBalance(), balanceBefore + 490);
    QCOMPARE(cached("persons", kSupplier)->value("balance").toDouble(), balanceBefore + 490);
    QVERIFY(account->cart().lines.isEmpty());
    click(named("closePostPurchase", topRoute()));
    waitForNoRoute();
    m_accounts->close(kSupplier);
  }

  // The sheet's search takes a USB scanner's keys: it has the focus from the start, the carton's barcode and Enter
  // opens the product's quantity and empties the box, the focus comes back to the box when the quantity closes, and
  // a code that no product carries is said and cleared.
  void typedCodes() {
    openAccount();
    m_navigator->showBottomSheet(QStringLiteral("PurchaseSheet"), {{"accountKey", kSupplier}});
    waitForSheet();
    QQuickItem* sheet = topRoute();
    QQuickItem* input = named("productSearch", sheet)->findChild<QQuickItem*>(QStringLiteral("input"));
    QTRY_VERIFY(input->hasActiveFocus());
    keys(kCartonBarcode);
    pressEnter();
    QTRY_VERIFY(topRoute() != sheet && named("addQuantity", topRoute()));
    QCOMPARE(input->property("text").toString(), QString());
    m_navigator->closeAllSnackbars();
    m_navigator->closeTopRoute();
    QTRY_COMPARE(topRoute(), sheet);
    QTRY_VERIFY(input->hasActiveFocus());
    keys(QStringLiteral("6221000000000"));
    pressEnter();
    QTRY_VERIFY(m_navigator->hasSnackbar());
    QCOMPARE(input->property("text").toString(), QString());
    QCOMPARE(topRoute(), sheet);
    m_navigator->closeAllSnackbars();
    m_navigator->closeTopRoute();
    waitForNoRoute();
    m_accounts->close(kSupplier);
  }

  // Whom a card names: a purchase without a supplier is the general supplier's (and "نقداً" in the report), one of a
  // supplier nobody knows says so; a returned purchase, which no cancellation can change, has no delete button in the
  // second tab, a cancelled one is marked and has none either. The report is refused over an empty list and opens the
  // preview over a listed one.
  void theRegister() {
    openRegister();
    QCOMPARE(card("p-general").value("person").toString(), QStringLiteral("مورد عام"));
    QCOMPARE(card("p-unknown").value("person").toString(), QStringLiteral("مورد غير معروف"));
    QCOMPARE(card("p-partly").value("person").toString(), QStringLiteral("شركة النيل للتوريدات"));
    QCOMPARE(card("p-partly").value("badge").toString(), QStringLiteral("جزئي"));
    for (const bool dark : {false, true}) {
      setDark(dark);
      picture(QStringLiteral("purchases_register_%1").arg(dark ? "dark" : "light"));
    }
    setDark(false);
    click(named("returnsTab"));
    QTRY_VERIFY(!card("p-returned").isEmpty());
    QVERIFY(!card("p-returned").value("deletable").toBool());
    QCOMPARE(card("p-returned").value("accent").toString(), QStringLiteral("#EF4444"));
    QVERIFY(card("p-cancelled").value("title").toString().startsWith(QStringLiteral("[ملغاة] فاتورة شراء #")));
    QVERIFY(!card("p-cancelled").value("deletable").toBool());
    QVERIFY(card("p-general").isEmpty());

    click(named("purchasesTab"));
    type(named("purchaseSearch"), QStringLiteral("zzzz"));
    QTRY_VERIFY(named("noPurchases"));
    click(named("printReport"));
    QTRY_VERIFY(m_navigator->hasSnackbar());
    QCOMPARE(m_navigator->depth(), 1);
    m_navigator->closeAllSnackbars();
    type(named("purchaseSearch"), QStringLiteral("p-general"));
    QTRY_VERIFY(cardItem("p-general"));
    click(named("printReport"));
    // A spinner while the report is laid out, then the preview in its place.
    QVERIFY(named("exportBusy", topRoute()));
    QTRY_VERIFY(topRoute()->property("title").toString().startsWith(QStringLiteral("Purchases_History_")));
    QCOMPARE(m_navigator->depth(), 2);
    m_navigator->closeTopRoute();
    type(named("purchaseSearch"), QString());
  }

  // The report's subtitle names the chip, the search as typed and the payment chip; a purchase without a supplier is
  // "نقداً" in the supplier column, and its remainder is what was not paid.
  void theReport() {
    const QDate today(2026, 12, 15);
    PurchaseModel bought;
    bought.total = 100;
    bought.amountPaid = 40;
    bought.date = DateTime::fromQDateTime(QDateTime(today, QTime(10, 0)));
    const HistoryReportInput report = PurchasesRegister::report(
        {bought}, PeriodFilter::of(QStringLiteral("day"), today), today, QStringLiteral("abc"), QStringLiteral("cash"),
        [](const QString&) { return std::nullopt; }, [](const DateTime&) { return QStringLiteral("2026/12/15"); });
    QCOMPARE(report.subtitle, QStringLiteral("مشتريات اليوم | بحث: abc | الدفع: نقداً"));
    QCOMPARE(report.title, QStringLiteral("سجل المشتريات"));
    QCOMPARE(report.personLabel, QStringLiteral("المورد"));
    QCOMPARE(report.rows.size(), 1);
    QCOMPARE(report.rows.first().person, QStringLiteral("نقداً"));
    QCOMPARE(report.rows.first().remaining, QStringLiteral("60"));
    QCOMPARE(report.rows.first().createdBy, QStringLiteral("المدير"));
    QCOMPARE(report.totalAmount, 100.0);
    QCOMPARE(report.totalPaid, 40.0);
    QCOMPARE(report.totalRemaining, 60.0);
  }

  // The details sheet's buttons by the purchase's state: a returned one prints but is neither edited nor returned,
  // its lines not returned in part; a partly returned one offers everything, the partial return only for the line
  // with something left; a cancelled one offers nothing. The partial-return dialog's unit switch starts at "1" again.
  void detailsByState() {
    openDetails(QStringLiteral("p-returned"), 1);
    QCOMPARE(textOf("detailsTitle", topRoute()), QStringLiteral("تفاصيل فاتورة المرتجع"));
    QVERIFY(named("thermalPrint", topRoute()));
    QVERIFY(!named("editPurchase", topRoute()));
    QVERIFY(!named("returnPurchase", topRoute()));
    QTRY_COMPARE(allNamed("detailLine", topRoute()).size(), 1);
    QVERIFY(!named("partialReturn", topRoute()));

    openDetails(QStringLiteral("p-cancelled"), 1);
    QVERIFY(!named("thermalPrint", topRoute()));
    QVERIFY(!named("editPurchase", topRoute()));

    openDetails(QStringLiteral("p-partly"), 0);
    QCOMPARE(textOf("detailsTitle", topRoute()), QStringLiteral("تفاصيل فاتورة الشراء"));
    QVERIFY(named("editPurchase", topRoute()));
    QVERIFY(named("returnPurchase", topRoute()));
    QTRY_COMPARE(allNamed("detailLine", topRoute()).size(), 2);
    QCOMPARE(allNamed("returnedBadge", topRoute()).size(), 2);
    QCOMPARE(allNamed("partialReturn", topRoute()).size(), 1);
    click(named("partialReturn", topRoute()));
    QTRY_VERIFY(named("returnTitle", topRoute()));
    QTRY_COMPARE(named("dialogCard", topRoute())->scale(), 1.0);
    QCOMPARE(textOf("returnTitle", topRoute()), QStringLiteral("مرتجع جزئي (مشتريات)"));
    QVERIFY(textOf("available", topRoute()).startsWith(QStringLiteral("الكمية المتاحة للإرجاع للمورد: 3")));
    auto* form = qvariant_cast<PartialReturnDialogState*>(topRoute()->property("form"));
    QVERIFY(form);
    type(named("quantityField", topRoute()), QStringLiteral("2"));
    QCOMPARE(form->text(), QStringLiteral("2"));
    click(named("piecesChoice", topRoute()));
    QTRY_VERIFY(form->inPieces());
    QCOMPARE(form->text(), QStringLiteral("1"));
    click(named("cancelButton", topRoute()));
    QTRY_COMPARE(m_navigator->depth(), 2);
  }

  // How a ledger row's stored title is shown.
  void ledgerTitles_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("archived");
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("sub");
    QTest::newRow("a payment with a note") << "تسديد للمورد: شركة النيل - دفعة أولى" << false << "تسديد للمورد"
                                           << "دفعة أولى";
    QTest::newRow("a payment without a note") << "تسديد للمورد: شركة النيل" << false << "تسديد للمورد"
                                              << "";
    QTest::newRow("a cash payment") << "دفع نقدي: إيصال 4" << false << "سداد نقدى"
                                    << "إيصال 4";
    QTest::newRow("an invoice") << "فاتورة شراء #A-17" << false << "فاتورة مشتريات"
                                << "#A-17";
    QTest::newRow("purchase before return") << "مرتجع شراء #9" << false << "فاتورة مشتريات"
                                            << "#9";
    QTest::newRow("no keyword") << "تسوية يدوية" << false << "تسوية يدوية"
                                << "";
    QTest::newRow("archived") << "خصم مكتسب (تسوية): شركة النيل" << true << "خصم مكتسب (تسوية) (ملغاة)"
                              << "";
  }
  void ledgerTitles() {
    QFETCH(QString, stored);
    QFETCH(bool, archived);
    QFETCH(QString, main);
    QFETCH(QString, sub);
    const SupplierLedger::Title title = SupplierLedger::titleOf(stored, QStringLiteral("شركة النيل"), archived);
    QCOMPARE(title.main, main);
    QCOMPARE(title.sub, sub);
  }

  // The account as the owner sees it: the rows' titles and signs; a payment of " 150 " is accepted once "1,000" was
  // refused, and the dialog closes only after it is written; the invoice picker starts empty each time and sums what
  // is ticked; the statement options.
  void theSupplierAccount() {
    openSupplier();
    QCOMPARE(named("supplierBar")->property("title").toString(), QStringLiteral("شركة النيل للتوريدات"));
    // The seeded rows by their sub-lines: the title, the sign and the amount shown. A payment and the amount paid on a
    // purchase both lower what the store owes the supplier, so both read "−", as a customer's payments do.
    const auto isolated = [](const QString& text) { return QChar(0x202A) + text + QChar(0x202C); };
    QTRY_COMPARE(ledgerRows().value(QStringLiteral("دفعة أولى")),
                 (QStringList{"تسديد للمورد", isolated(QStringLiteral("\u2212 250"))}));
    QCOMPARE(ledgerRows().value(QStringLiteral("#PUR-7")),
             (QStringList{"فاتورة مشتريات", isolated(QStringLiteral("\u2212 100"))}));
    for (const bool dark : {false, true}) {
      setDark(dark);
      picture(QStringLiteral("supplier_account_%1").arg(dark ? "dark" : "light"));
    }
    setDark(false);

    SupplierDetailsController* account = m_accounts->find(kSupplier);
    QVERIFY(account);
    const double balance = account->currentBalance();
    click(named("payButton"));
    QTRY_VERIFY(named("confirmEntry", topRoute()));
    QTRY_COMPARE(named("dialogCard", topRoute())->scale(), 1.0);
    type(named("amount", topRoute()), QStringLiteral("1,000"));
    picture(QStringLiteral("supplier_payment_light"));
    click(named("confirmEntry", topRoute()));
    QTRY_VERIFY(m_navigator->hasSnackbar());
    QCOMPARE(m_navigator->depth(), 2);
    QCOMPARE(account->currentBalance(), balance);
    m_navigator->closeAllSnackbars();
    type(named("amount", topRoute()), QStringLiteral(" 150 "));
    click(named("confirmEntry", topRoute()));
    QTRY_COMPARE(m_navigator->depth(), 1);
    QTRY_COMPARE(account->currentBalance(), balance - 150);
    // A dialog takes the look it opens in.
    setDark(true);
    click(named("payButton"));
    QTRY_VERIFY(named("confirmEntry", topRoute()));
    QTRY_COMPARE(named("dialogCard", topRoute())->scale(), 1.0);
    type(named("amount", topRoute()), QStringLiteral("150"));
    picture(QStringLiteral("supplier_payment_dark"));
    click(named("cancelEntry", topRoute()));
    QTRY_COMPARE(m_navigator->depth(), 1);
    setDark(false);

    for (int round = 0; round < 2; ++round) {
      click(named("moreButton"));
      waitForSheet();
      click(named("statementOptions", topRoute()));
      QTRY_VERIFY(named("pickInvoices", topRoute()));
      QVERIFY(named("fullStatement", topRoute()));
      QVERIFY(named("periodStatement", topRoute()));
      waitForSheet();
      click(named("pickInvoices", topRoute()));
      QTRY_VERIFY(named("chosenCount", topRoute()));
      QCOMPARE(textOf("chosenCount", topRoute()), QStringLiteral("تم اختيار 0 فواتير"));
      QCOMPARE(textOf("chosenTotal", topRoute()), QStringLiteral("الإجمالي: 0 ج.م"));
      for (const QString& total : {QStringLiteral("100 ج.م"), QStringLiteral("250.5 ج.م")}) {
        QQuickItem* picked = nullptr;
        for (QQuickItem* row : allNamed("pickerRow", topRoute()))
          if (row->property("amount").toString() == total) picked = row;
        QVERIFY(picked);
        click(picked);
      }
      QTRY_COMPARE(textOf("chosenCount", topRoute()), QStringLiteral("تم اختيار 2 فواتير"));
      QCOMPARE(textOf("chosenTotal", topRoute()), QStringLiteral("الإجمالي: 350.5 ج.م"));
      click(named("closePicker", topRoute()));
      QTRY_COMPARE(m_navigator->depth(), 1);
    }
  }

  // A button is offered only where its operation can succeed for the row and the account: the archive button on a
  // ledger row no invoice owns and for an account with "vault", the cancel button on a live purchase not returned in
  // full and for an account with "purchases", the supplier's deletion with "vault".
  void theAccountOffersOnlyWhatCanBeDone_data() {
    QTest::addColumn<std::optional<QJsonObject>>("permissions");
    QTest::addColumn<bool>("archives");
    QTest::addColumn<bool>("cancels");
    QTest::newRow("the owner") << std::optional<QJsonObject>() << true << true;
    QTest::newRow("staff without vault") << std::optional<QJsonObject>(
                                                QJsonObject{{"purchases", true}, {"vault", false}})
                                         << false << true;
    QTest::newRow("staff without purchases")
        << std::optional<QJsonObject>(QJsonObject{{"purchases", false}, {"vault", true}}) << true << false;
  }
  void theAccountOffersOnlyWhatCanBeDone() {
    QFETCH(std::optional<QJsonObject>, permissions);
    QFETCH(bool, archives);
    QFETCH(bool, cancels);
    grant(permissions);
    const auto restore = qScopeGuard([this] { grant(std::nullopt); });
    openSupplier();
    QTRY_VERIFY(ledgerRows().contains(QStringLiteral("#PUR-7")));
    for (QQuickItem* row : allNamed("ledgerRow")) {
      const QString sub = textOf("rowSub", row);
      // The payment is no invoice's; the purchase's row is its invoice's, changed only by that invoice.
      if (sub == u"دفعة أولى") QCOMPARE(named("archiveRow", row) != nullptr, archives);
      if (sub == u"#PUR-7") QVERIFY(!named("archiveRow", row));
    }
    QCOMPARE(named("deleteSupplier") != nullptr, archives);
    click(named("invoicesTab"));
    QTRY_VERIFY(invoiceCard([](const QQuickItem& invoice) { return invoice.property("returned").toBool(); }));
    QQuickItem* returned = invoiceCard([](const QQuickItem& invoice) { return invoice.property("returned").toBool(); });
    QQuickItem* cancelled =
        invoiceCard([](const QQuickItem& invoice) { return invoice.property("cancelled").toBool(); });
    QQuickItem* live = invoiceCard([](const QQuickItem& invoice) {
      return !invoice.property("returned").toBool() && !invoice.property("cancelled").toBool();
    });
    QVERIFY(returned && cancelled && live);
    QVERIFY(!named("deleteInvoice", returned));
    QVERIFY(!named("deleteInvoice", cancelled));
    QCOMPARE(named("deleteInvoice", live) != nullptr, cancels);
    if (!permissions) {
      click(named("ledgerTab"));
      for (const bool dark : {false, true}) {
        setDark(dark);
        picture(QStringLiteral("supplier_ledger_buttons_%1").arg(dark ? "dark" : "light"));
      }
      setDark(false);
    }
  }

  // Choosing a supplier starts the invoice: the supplier's account opens with the purchase sheet over it. A supplier
  // added from the chooser goes on to the invoice the same way.
  void aNewPurchaseStartsAtOnce() {
    openRegister();
    click(named("addPurchase"));
    waitForSheet();
    click(named(QStringLiteral("supplier_") + kSpareSupplier, topRoute()));
    QTRY_VERIFY(named("sheetTitle", topRoute()));
    QCOMPARE(textOf("sheetTitle", topRoute()), QStringLiteral("إنشاء فاتورة: مورد بلا فواتير"));
    QCOMPARE(m_navigator->depth(), 3);
    QVERIFY(named("supplierBar"));
    m_navigator->popToRoot();
    waitForNoRoute();

    openRegister();
    click(named("addPurchase"));
    waitForSheet();
    click(named("addSupplier", topRoute()));
    QTRY_VERIFY(named("savePerson", topRoute()));
    waitForSheet();
    type(named("personName", topRoute()), QStringLiteral("مطبعة الأمل"));
    click(named("savePerson", topRoute()));
    QTRY_COMPARE(textOf("sheetTitle", topRoute()), QStringLiteral("إنشاء فاتورة: مطبعة الأمل"));
    QTRY_COMPARE(m_navigator->depth(), 3);
    QCOMPARE(named("supplierBar")->property("title").toString(), QStringLiteral("مطبعة الأمل"));
    m_navigator->popToRoot();
    waitForNoRoute();
  }

  // The purchase sheet's questions through the confirmation dialog, each answer doing what its button says: a part
  // payment above the total is saved only on "حفظ بالمبلغ المدفوع" ("تعديل المبلغ" keeps the sheet, says so and saves
  // nothing); a product typed under an existing name is renamed ("تغيير الاسم": nothing written, the form stays) or
  // updates that product and goes into the cart ("تحديث الموجود").
  void thePurchaseSheetAsksFirst() {
    SupplierDetailsController* account = openAccount();
    const int purchasesBefore = int(account->purchases().size());
    m_navigator->showBottomSheet(QStringLiteral("PurchaseSheet"), {{"accountKey", kSupplier}});
    waitForSheet();

    click(named("newProduct", topRoute()));
    QTRY_VERIFY(named("saveProduct", topRoute()));
    waitForSheet();
    type(named("nameChoice", topRoute()), QStringLiteral("شاي العروسة ناعم "));
    type(named("category", topRoute()), QStringLiteral("مشروبات"));
    type(named("unit", topRoute()), QStringLiteral("علبة"));
    type(named("cost", topRoute()), QStringLiteral("6"));
    type(named("price", topRoute()), QStringLiteral("9"));
    type(named("quantity", topRoute()), QStringLiteral("3"));
    click(named("saveProduct", topRoute()));
    QTRY_COMPARE(textOf("dialogTitle", topRoute()), QStringLiteral("منتج موجود مسبقاً"));
    QCOMPARE(named("confirmButton", topRoute())->property("text").toString(), QStringLiteral("تحديث الموجود"));
    click(named("cancelButton", topRoute()));
    QTRY_VERIFY(m_navigator->hasSnackbar());
    QTRY_VERIFY(named("saveProduct", topRoute()));
    QCOMPARE(m_navigator->depth(), 2);
    QVERIFY(account->cart().lines.isEmpty());
    QCOMPARE(cached("products", "tea")->value("price").toDouble(), 8.0);
    m_navigator->closeAllSnackbars();
    click(named("saveProduct", topRoute()));
    QTRY_COMPARE(textOf("dialogTitle", topRoute()), QStringLiteral("منتج موجود مسبقاً"));
    click(named("confirmButton", topRoute()));
    QTRY_COMPARE(account->cart().lines.size(), 1);
    QTRY_COMPARE(m_navigator->depth(), 1);
    QCOMPARE(account->cart().lines.first().product.id, QStringLiteral("tea"));
    QCOMPARE(cached("products", "tea")->value("price").toDouble(), 9.0);
    m_navigator->closeAllSnackbars();

    click(named("paymentTab", topRoute()));
    QTRY_VERIFY(named("savePurchase", topRoute()));
    click(named("payment_partial", topRoute()));
    QTRY_VERIFY(named("paidAmount", topRoute()));
    type(named("paidAmount", topRoute()), QStringLiteral("50"));
    for (const bool dark : {false, true}) {
      setDark(dark);
      click(named("savePurchase", topRoute()));
      QTRY_COMPARE(textOf("dialogTitle", topRoute()), QStringLiteral("المبلغ المدفوع أكبر من الفاتورة"));
      QTRY_COMPARE(named("dialogCard", topRoute())->scale(), 1.0);
      QVERIFY(textOf("dialogMessage", topRoute()).contains(QStringLiteral("صافي الفاتورة 18 ج.م")));
      picture(QStringLiteral("purchase_overpayment_%1").arg(dark ? "dark" : "light"));
      if (dark) break;
      click(named("cancelButton", topRoute()));
      QTRY_VERIFY(m_navigator->hasSnackbar());
      QTRY_COMPARE(m_navigator->depth(), 1);
      QCOMPARE(int(account->purchases().size()), purchasesBefore);
      QVERIFY(!account->isSaving());
      m_navigator->closeAllSnackbars();
    }
    click(named("confirmButton", topRoute()));
    QTRY_VERIFY(named("invoiceNumber", topRoute()));
    setDark(false);
    QTRY_COMPARE(account->purchases().size(), purchasesBefore + 1);
    QCOMPARE(account->purchases().first().amountPaid, 50.0);
    QCOMPARE(account->purchases().first().total, 18.0);
    click(named("closePostPurchase", topRoute()));
    waitForNoRoute();
    m_accounts->close(kSupplier);
  }

  // The supplier's edit sheet refuses an empty phone and, saved, renames the account; a ledger row's receipt goes to
  // printing (none here, which is said); the deletion is refused while the balance is not 0 and keeps its dialog
  // open, and a supplier without balance or invoices is deleted and its screen closes.
  void editingAndDeletingTheSupplier() {
    openSupplier();
    SupplierDetailsController* account = m_accounts->find(kSupplier);
    QSignalSpy messages(account, &SupplierDetailsController::messageShown);
    click(allNamed("printRow").value(0));
    QTRY_COMPARE(messages.size(), 1);
    QVERIFY(messages.at(0).at(1).toString().startsWith(QStringLiteral("فشل في طباعة المعاملة")));
    m_navigator->closeAllSnackbars();
    click(named("deleteSupplier"));
    QTRY_VERIFY(named("confirmButton", topRoute()));
    QTRY_COMPARE(named("dialogCard", topRoute())->scale(), 1.0);
    picture(QStringLiteral("supplier_delete_light"));
    click(named("confirmButton", topRoute()));
    QTRY_VERIFY(m_navigator->hasSnackbar());
    QCOMPARE(m_navigator->depth(), 2);
    QVERIFY(cached("persons", kSupplier));
    m_navigator->closeAllSnackbars();
    click(named("cancelButton", topRoute()));
    QTRY_COMPARE(m_navigator->depth(), 1);
    m_navigator->popToRoot();
    waitForNoRoute();

    PersonModel spare = PersonModel::fromMap(*cached("persons", kSpareSupplier));
    m_navigator->pushScreen(QStringLiteral("SupplierDetailsView"), {{"supplier", spare.toMap().toVariantMap()}});
    QTRY_VERIFY(named("editSupplier"));
    for (const bool dark : {false, true}) {
      setDark(dark);
      click(named("editSupplier"));
      waitForSheet();
      QCOMPARE(named("phoneField", topRoute())->property("text").toString(), QStringLiteral("01112223334"));
      waitForNoToolTip(m_window);
      picture(QStringLiteral("supplier_edit_%1").arg(dark ? "dark" : "light"));
      if (!dark) m_navigator->closeTopRoute();
      QTRY_COMPARE(m_navigator->depth(), dark ? 2 : 1);
    }
    setDark(false);
    type(named("nameField", topRoute()), QStringLiteral("مورد الأدوات المكتبية"));
    type(named("phoneField", topRoute()), QString());
    click(named("savePerson", topRoute()));
    QTRY_VERIFY(m_navigator->hasSnackbar());
    QCOMPARE(m_navigator->depth(), 2);
    m_navigator->closeAllSnackbars();
    type(named("phoneField", topRoute()), QStringLiteral("01000000001"));
    click(named("savePerson", topRoute()));
    QTRY_COMPARE(m_navigator->depth(), 1);
    QTRY_COMPARE(named("supplierBar")->property("title").toString(), QStringLiteral("مورد الأدوات المكتبية"));
    // Stored in the international form the add sheet stores too.
    QCOMPARE(cached("persons", kSpareSupplier)->value("phone").toString(), QStringLiteral("201000000001"));
    m_navigator->closeAllSnackbars();

    click(named("deleteSupplier"));
    QTRY_VERIFY(named("confirmButton", topRoute()));
    click(named("confirmButton", topRoute()));
    waitForNoRoute();
    QTRY_VERIFY(!cached("persons", kSpareSupplier) || cached("persons", kSpareSupplier)->value("is_deleted").toBool());
  }
};

QTEST_MAIN(PurchasesScreensTest)
#include "tst_purchases_screens.moc"
