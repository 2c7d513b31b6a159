#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include "core/clock.h"
#include "core/service_locator.h"
#include "core/utils/formatters.h"
#include "data/database/sqlite_connection.h"
#include "fake_camera_feed.h"
#include "file_chooser_double.h"
#include "file_dialog_driver.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/root_window.h"
#include "presentation/frame/view_files.h"
#include "presentation/inventory/categories/category_controller.h"
#include "presentation/inventory/movements/item_movements_controller.h"
#include "presentation/inventory/products/inventory_controller.h"
#include "presentation/inventory/products/inventory_product_list.h"
#include "presentation/inventory/warehouses/warehouse_controller.h"
#include "presentation/inventory/workbooks/product_spreadsheet.h"
#include "print_doubles.h"
#include "recorded_stock_documents.h"
#include "repository_fixture.h"
#include "screen_fixture.h"
#include "store_generator.h"
#include "xlsx_probe.h"

namespace {

const QString kTestCategory = QStringLiteral("فحص");
const QString kJuiceBarcode = QStringLiteral("8000000000017");

QJsonObject product(const QString& id, const QString& name, double stock, const QString& expiry = {}) {
  QJsonObject map{{"id", id},        {"name", name},   {"price", 15},
                  {"cost_price", 9}, {"stock", stock}, {"category", kTestCategory},
                  {"unit", "علبة"}};
  if (!expiry.isEmpty()) map.insert("expiry_date", expiry);
  return map;
}

// The inventory area's screens in a window of their own over the navigator's layers, right to left as the program
// shows them; the screens are pushed over a placeholder home.
}  // namespace

// The inventory screens on a generated shop of a few hundred products with the real controllers: the card
// statuses at their thresholds, the chips, the search and the sort sheet, the product sheets by keys and clicks,
// what a staff member without the inventory permission sees, the category tabs, and pictures of each in both looks.
class InventoryScreensTest : public QObject, public RepositoryFixture, public ScreenFixture {
  Q_OBJECT

  InventoryController* m_inventory = nullptr;
  CategoryController* m_categories = nullptr;
  WarehouseController* m_warehouses = nullptr;
  FileChooserDouble m_chooser;
  FolderPickerDoubleSharing m_sharing;
  RecordedStockDocuments m_stockDocuments;
  FakeCameraFeed m_camera;
  QString m_scannedBarcode;
  QString m_scannedName;
  QString m_otherBarcode;
  QString m_otherName;
  QString m_mainWarehouse;
  QString m_ledgerProduct;

  InventoryController& inventory() { return *m_inventory; }
  void grantInventory(bool granted) {
    m_account->setProfile({{"id", "me"},
                           {"role", "employee"},
                           {"owner_id", "boss"},
                           {"permissions", QJsonObject{{"inventory", granted}}}});
  }
  QAbstractItemModel* cards() {
    QQuickItem* list = named("productList");
    return list ? qobject_cast<QAbstractItemModel*>(list->property("model").value<QObject*>()) : nullptr;
  }
  void openInventory() {
    m_navigator->pushScreen(QStringLiteral("InventoryView"));
    QTRY_VERIFY(named("productList"));
  }
  // The card of the category of that name on the selected tab, scrolled into view (the list makes only the cards
  // it shows).
  QQuickItem* categoryCard(const QString& name) {
    QQuickItem* list = named("categoryList");
    if (!list) return nullptr;
    auto* model = qobject_cast<QAbstractItemModel*>(list->property("model").value<QObject*>());
    for (int row = 0; model && row < model->rowCount(); ++row) {
      if (model->index(row, 0).data(model->roleNames().key("name")).toString() != name) continue;
      QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 4 /* Contain */));
      for (QQuickItem* card : allNamed("categoryCard"))
        if (card->property("name").toString() == name) return card;
    }
    return nullptr;
  }
  QStringList categoryNames(const QList<CategoryModel>& categories) {
    QStringList names;
    for (const CategoryModel& category : categories) names << category.name;
    return names;
  }
  // The card data of the product of that name among the listed ones.
  QVariant role(const QString& name, int role) {
    QAbstractItemModel* model = cards();
    for (int row = 0; model && row < model->rowCount(); ++row)
      if (model->index(row, 0).data(InventoryProductList::NameRole).toString() == name)
        return model->index(row, 0).data(role);
    return {};
  }

 private slots:
  void initTestCase() {
    prepareScreens();
    setUpRepository();
    resetRepository();
    const GeneratedStore shop = generateStore(
        *db,
        StoreSize{
            .products = 300, .customers = 5, .suppliers = 3, .sales = 80, .purchases = 4, .expenses = 4, .months = 2});
    const QDate today = QDate::currentDate();
    seed("products",
         {product("low", "حد المخزون", 10), product("normal", "فوق الحد", 10.5), product("out", "نفد تماماً", 0),
          product("near", "قريب الانتهاء", 40, today.addDays(29).toString(Qt::ISODate)),
          product("later", "بعيد الانتهاء", 40, today.addDays(31).toString(Qt::ISODate)),
          product("expired", "منتهي", 40, today.addDays(-1).toString(Qt::ISODate))});
    // A branch that holds 4 of the product at the threshold; the main warehouse has no row for it.
    seed("warehouses", {{{"id", "branch"}, {"name", "فرع المعادي"}, {"code", "B-02"}, {"address", "شارع 9، المعادي"}}});
    seed("warehouse_stocks", {{{"id", "branch-low"}, {"warehouse_id", "branch"}, {"product_id", "low"}, {"stock", 4}}});
    m_mainWarehouse = shop.warehouseId;
    m_scannedBarcode = shop.barcodes.at(7);
    m_scannedName = awaitTask(repo->getProduct(shop.productIds.at(7)))->name;
    m_otherBarcode = shop.barcodes.at(8);
    m_otherName = awaitTask(repo->getProduct(shop.productIds.at(8)))->name;
    // A generated product that the generated trade left untouched gets a ledger over three months and both
    // warehouses, one note naming a record by its id.
    for (auto it = shop.productIds.crbegin(); it != shop.productIds.crend() && m_ledgerProduct.isEmpty(); ++it)
      if (awaitTask(repo->getProductMovements(*it)).isEmpty()) m_ledgerProduct = *it;
    QVERIFY(!m_ledgerProduct.isEmpty());
    const auto movement = [this](const QString& id, const QString& type, double quantity, const QString& date,
                                 const QString& warehouse, const QString& notes) {
      return QJsonObject{{"id", id},     {"product_id", m_ledgerProduct}, {"type", type},  {"quantity", quantity},
                         {"date", date}, {"warehouse_id", warehouse},     {"notes", notes}};
    };
    seed("item_movements",
         {movement("l1", "opening_balance", 20, "2026-10-01T09:00:00", m_mainWarehouse, "رصيد أول المدة"),
          movement("l2", "purchase", 12, "2026-10-10T11:30:00", m_mainWarehouse, "فاتورة مشتريات #PUR-204"),
          movement("l3", "sale", -3, "2026-11-05T18:15:00", m_mainWarehouse, "فاتورة مبيعات #1042"),
          movement("l4", "transfer", 5, "2026-11-20T10:00:00", "branch", "تحويل من المخزن الرئيسي"),
          movement("l5", "adjustment", -1, "2026-12-01T08:45:00", m_mainWarehouse, "جرد نهاية الشهر"),
          movement("l6", "sale_return", 1, "2026-12-05T13:20:00", "branch",
                   "مرتجع من العميل a1b2c3d4-0000-4000-8000-00000000cccc")});
    setUpServices(this);
    ServiceLocator::put(repo.get());
    ServiceLocator::put<CameraFeed>(&m_camera);
    const auto may = [this](const QString& right) { return m_account->auth.hasPermission(right); };
    m_categories = ServiceLocator::put(
        new CategoryController(CategoryServices{.repository = *repo, .may = may, .navigator = m_navigator}, this));
    m_inventory = ServiceLocator::put(new InventoryController(InventoryServices{.repository = *repo,
                                                                                .categories = m_categories,
                                                                                .preferences = m_preferences.get(),
                                                                                .may = may,
                                                                                .navigator = m_navigator,
                                                                                .documents = &m_stockDocuments,
                                                                                .sharing = &m_sharing,
                                                                                .files = &m_chooser},
                                                              this));
    m_warehouses = ServiceLocator::put(
        new WarehouseController(WarehouseServices{.repository = *repo, .may = may, .navigator = m_navigator}, this));
    awaitTask(m_warehouses->loadWarehouses());
    awaitTask(m_categories->fetchCategories());
    awaitTask(m_inventory->fetchProducts());

    QVERIFY(showWindow(QStringLiteral("ScreenPlaceholder"), {1280, 860}));
  }

  void init() { failOnQmlWarnings(); }

  void cleanup() {
    closeScreens();
    inventory().setSearchQuery({});
    inventory().setSelectedCategory(InventoryController::kAll);
    inventory().setSortOption(InventoryController::kByName);
    inventory().setAscending(true);
    m_account->setProfile({{"id", "me"}});
    m_window->resize(1280, 860);
    setDark(false);
    expectNoWarnings();
  }

  void cleanupTestCase() { closeWindow(); }

  void stockStatus_data() {
    QTest::addColumn<double>("stock");
    QTest::addColumn<QString>("status");
    QTest::newRow("below zero") << -1.0 << "out";
    QTest::newRow("zero") << 0.0 << "out";
    QTest::newRow("the threshold itself") << 10.0 << "low";
    QTest::newRow("just above it") << 10.5 << "normal";
  }
  void stockStatus() {
    QFETCH(double, stock);
    QFETCH(QString, status);
    QCOMPARE(InventoryProductList::stockStatus(stock, 10), status);
  }

  void expiryStatus_data() {
    QTest::addColumn<qint64>("secondsAhead");
    QTest::addColumn<QString>("status");
    QTest::newRow("an hour ago") << qint64(-3600) << "expired";
    QTest::newRow("29 days ahead") << qint64(29 * 86400) << "near";
    QTest::newRow("31 days ahead") << qint64(31 * 86400) << "later";
  }
  void expiryStatus() {
    QFETCH(qint64, secondsAhead);
    QFETCH(QString, status);
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0));
    QCOMPARE(InventoryProductList::expiryStatus(DateTime::fromQDateTime(now.addSecs(secondsAhead)), now), status);
    QCOMPARE(InventoryProductList::expiryStatus(std::nullopt, now), QString());
  }

  // The test category's chip lists its six cards with their statuses; a search that matches nothing shows the
  // notice and the clear button, which brings the list back; the figures stay those of every product.
  void chipsSearchAndCards() {
    openInventory();
    QVERIFY(named("figures"));
    QTRY_VERIFY(named("chip_" + kTestCategory));
    click(named("chip_" + kTestCategory));
    QTRY_COMPARE(cards()->rowCount(), 6);
    QCOMPARE(role("حد المخزون", InventoryProductList::StockStatusRole).toString(), QStringLiteral("low"));
    QCOMPARE(role("فوق الحد", InventoryProductList::StockStatusRole).toString(), QStringLiteral("normal"));
    QCOMPARE(role("نفد تماماً", InventoryProductList::StockTextRole).toString(), QStringLiteral("نفد من المخزون"));
    QCOMPARE(role("قريب الانتهاء", InventoryProductList::ExpiryStatusRole).toString(), QStringLiteral("near"));
    QCOMPARE(role("بعيد الانتهاء", InventoryProductList::ExpiryStatusRole).toString(), QStringLiteral("later"));
    QCOMPARE(role("منتهي", InventoryProductList::ExpiryStatusRole).toString(), QStringLiteral("expired"));
    QVERIFY(role("حد المخزون", InventoryProductList::CostTextRole).toString().startsWith(QStringLiteral("ت: 9 ")));

    QVERIFY(!named("clearSearch"));
    type(named("inventorySearch"), QStringLiteral("zzzz"));
    QTRY_VERIFY(named("emptyNotice"));
    QCOMPARE(cards()->rowCount(), 0);
    QVERIFY(inventory().productCount() > 300);
    // Rubbed out by keys, the search brings the cards back and keeps the keyboard.
    QQuickItem* input = named("input", named("inventorySearch"));
    for (int key = 0; key < 4; ++key) QTest::keyClick(input->window(), Qt::Key_Backspace);
    QTRY_COMPARE(cards()->rowCount(), 6);
    QVERIFY(input->hasActiveFocus());
    type(named("inventorySearch"), QStringLiteral("zzzz"));
    QTRY_COMPARE(cards()->rowCount(), 0);
    click(named("clearSearch"));
    QTRY_COMPARE(cards()->rowCount(), 6);
    QVERIFY(!named("clearSearch"));
  }

  // While the search is empty it offers the camera: the code read becomes the search and its product is listed;
  // the clear button then takes the scan button's place.
  void scanningIntoTheSearch() {
    openInventory();
    QVERIFY(!named("clearSearch"));
    scanCode(named("scanSearch"), m_camera, m_scannedBarcode);
    QTRY_COMPARE(m_navigator->depth(), 1);
    QTRY_COMPARE(inventory().searchQuery(), m_scannedBarcode);
    QTRY_COMPARE(cards()->rowCount(), 1);
    QCOMPARE(cards()->index(0, 0).data(InventoryProductList::NameRole).toString(), m_scannedName);
    QVERIFY(!named("scanSearch"));
    QVERIFY(named("clearSearch"));
  }

  // A USB scanner's codes into the search box, each its keys 20 ms apart and Enter: a product's barcode shows that
  // product at once and stays selected, so that the next code replaces it rather than adding to it; a code no
  // product carries is said and cleared; a name and Enter stays the search.
  void typedCodesAtOnce() {
    openInventory();
    QQuickItem* input = named("inventorySearch")->findChild<QQuickItem*>(QStringLiteral("input"));
    input->forceActiveFocus();
    QSignalSpy messages(m_inventory, &InventoryController::messageShown);
    for (const auto& [code, name] : {std::pair(m_scannedBarcode, m_scannedName), {m_otherBarcode, m_otherName}}) {
      keys(code, 20);
      QTest::keyClick(m_window, Qt::Key_Return, Qt::NoModifier, 20);
      QCOMPARE(inventory().searchQuery(), code);
      QTRY_COMPARE(cards()->rowCount(), 1);
      QCOMPARE(cards()->index(0, 0).data(InventoryProductList::NameRole).toString(), name);
      QCOMPARE(input->property("selectedText").toString(), code);
    }
    QCOMPARE(messages.size(), 0);

    keys(QStringLiteral("6229999999999"), 20);
    QTest::keyClick(m_window, Qt::Key_Return, Qt::NoModifier, 20);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0][1].toString(), QStringLiteral("لا يوجد منتج بالباركود 6229999999999"));
    QCOMPARE(inventory().searchQuery(), QString());
    QCOMPARE(input->property("text").toString(), QString());

    type(named("inventorySearch"), QStringLiteral("نفد تماماً"));
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_COMPARE(cards()->rowCount(), 1);
    QCOMPARE(input->property("selectedText").toString(), QStringLiteral("نفد تماماً"));
    QCOMPARE(messages.size(), 1);
  }

  // Codes that arrive before the products are read wait for them and are looked up in their order: the unknown one
  // is said, the known one after it is the search.
  void codesWaitForTheProducts() {
    InventoryController unread(InventoryServices{.repository = *repo, .navigator = m_navigator});
    QSignalSpy messages(&unread, &InventoryController::messageShown);
    unread.submitCode(QStringLiteral("6229999999999"));
    unread.submitCode(m_scannedBarcode);
    QCOMPARE(unread.searchQuery(), QString());
    QCOMPARE(messages.size(), 0);
    awaitTask(unread.fetchProducts());
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0][1].toString(), QStringLiteral("لا يوجد منتج بالباركود 6229999999999"));
    QCOMPARE(unread.searchQuery(), m_scannedBarcode);
    QCOMPARE(unread.filteredRows().size(), size_t(1));
  }

  // The stock count's print options open with its six columns on and the product's fixed; the count prints with
  // the switches as left, and the next opening starts with every switch on again.
  void theStockCountPrintOptions() {
    m_stockDocuments.counts.clear();
    const QStringList keys{"expiryDate",    "expectedProfit", "salePrice",
                           "purchasePrice", "warehouseSplit", "totalQuantity"};
    const auto openOptions = [this] {
      click(named("moreActions"));
      QTRY_VERIFY(named("menuPrint"));
      click(named("menuPrint"));
      waitForSheet();
      QTRY_VERIFY(named("printNow", topRoute()));
    };
    openInventory();
    openOptions();
    QStringList titles;
    for (const QString& key : keys) {
      QQuickItem* row = named("printColumn_" + key, topRoute());
      QVERIFY2(row, qPrintable(key));
      QVERIFY(row->property("checked").toBool());
      titles << row->property("title").toString();
    }
    QCOMPARE(titles, (QStringList{"تاريخ الصلاحية", "الربح المتوقع", "سعر البيع", "سعر الشراء", "توزيع المخازن",
                                  "الكمية الإجمالية"}));
    QVERIFY(!named("columnSwitch", named("productColumn", topRoute()))->isEnabled());
    picture("inventory_print_options");
    click(named("columnSwitch", named("printColumn_purchasePrice", topRoute())));
    click(named("columnSwitch", named("printColumn_expectedProfit", topRoute())));
    QTRY_VERIFY(!named("printColumn_expectedProfit", topRoute())->property("checked").toBool());
    click(named("printNow", topRoute()));
    QTRY_COMPARE(m_stockDocuments.counts.size(), 1);
    QTRY_COMPARE(m_navigator->depth(), 1);
    const StockCountInput& printed = m_stockDocuments.counts.first();
    QCOMPARE(printed.columns, (StockCountColumns{.purchasePrice = false, .expectedProfit = false}));
    QCOMPARE(printed.products.size(), inventory().products().size());

    openOptions();
    for (const QString& key : keys) QVERIFY(named("printColumn_" + key, topRoute())->property("checked").toBool());
  }

  // The sort sheet applies each choice behind it and shows both until it is closed.
  void theSortSheet() {
    openInventory();
    click(named("moreActions"));
    QTRY_VERIFY(named("menuSort"));
    click(named("menuSort"));
    waitForSheet();
    click(named("sortByQuantity", topRoute()));
    QTRY_COMPARE(inventory().sortOption(), InventoryController::kByQuantity);
    click(named("descending", topRoute()));
    QTRY_VERIFY(!inventory().isAscending());
    QCOMPARE(m_navigator->depth(), 2);
    QVERIFY(named("sortByQuantity", topRoute())->property("chosen").toBool());
    QVERIFY(named("descending", topRoute())->property("chosen").toBool());
    const qsizetype listed = qsizetype(inventory().filteredRows().size());
    QVERIFY(inventory().filteredProduct(0).stock >= inventory().filteredProduct(listed - 1).stock);
    picture("inventory_sort_sheet");
  }

  // A new product by keys and clicks: a carton factor of 2.5 is refused on the sheet, 6 is saved with a price
  // typed in Arabic-Indic digits.
  void addingAProductThroughTheSheet() {
    openInventory();
    click(named("addProduct"));
    waitForSheet();
    type(named("nameChoice", topRoute()), QStringLiteral("عصير مانجو"));
    type(named("category", topRoute()), QStringLiteral("مشروبات"));
    type(named("price", topRoute()), QStringLiteral("١٢٫٥"));
    type(named("quantity", topRoute()), QStringLiteral("24"));
    click(named("cartonToggle", topRoute()));
    QTRY_VERIFY(named("factor", topRoute()));
    type(named("factor", topRoute()), QStringLiteral("2.5"));
    click(named("saveProduct", topRoute()));
    QTRY_VERIFY(named("formMessage", topRoute()));
    QVERIFY(!inventory().findProductByName(QStringLiteral("عصير مانجو")));
    type(named("factor", topRoute()), QStringLiteral("6"));
    // The expiry date comes from the shared picker; the day it closes with shows on the row.
    click(named("expiryRow", topRoute()));
    QTRY_COMPARE(m_navigator->depth(), 3);
    QVERIFY(m_navigator->isDialogOpen());
    m_navigator->closeRoute(topRoute(), QStringLiteral("2027-05-01"));
    QTRY_COMPARE(m_navigator->depth(), 2);
    QTRY_VERIFY(named("expiryText", topRoute()) &&
                named("expiryText", topRoute())->property("text").toString() == QStringLiteral("2027-05-01"));
    // The barcode field's camera button fills it with the code read.
    scanCode(named("fieldAction", named("barcode", topRoute())), m_camera, kJuiceBarcode);
    QTRY_COMPARE(m_navigator->depth(), 2);
    QTRY_COMPARE(named("barcode", topRoute())->property("text").toString(), kJuiceBarcode);
    click(named("saveProduct", topRoute()));
    QTRY_VERIFY(inventory().findProductByName(QStringLiteral("عصير مانجو")));
    const ProductModel juice = *inventory().findProductByName(QStringLiteral("عصير مانجو"));
    QCOMPARE(juice.price, 12.5);
    QCOMPARE(juice.conversionFactor, 6);
    QCOMPARE(juice.stock, 24.0);
    QCOMPARE(SmartFormatter::formatDate(*juice.expiryDate), QStringLiteral("2027-05-01"));
    QCOMPARE(juice.barcode.value_or(QString()), kJuiceBarcode);
    QTRY_COMPARE(m_navigator->depth(), 1);
  }

  // A staff member without the inventory permission sees the catalogue but no add, edit or delete button.
  void withoutThePermissionNothingIsWritten() {
    openInventory();
    QTRY_VERIFY(named("editProduct"));
    grantInventory(false);
    QTRY_VERIFY(!named("addProduct"));
    QVERIFY(!named("editProduct"));
    QVERIFY(!named("deleteProduct"));
    grantInventory(true);
    QTRY_VERIFY(named("addProduct"));
  }

  // The warehouse cards stand side by side from 900 wide and in one column at 899.
  void theWarehouseGridBreaksAt900() {
    m_navigator->pushScreen(QStringLiteral("WarehouseListView"));
    QTRY_COMPARE(allNamed("warehouseCard").size(), 2);
    QCOMPARE(named("warehouseCount")->property("text").toString(), QStringLiteral("2 مخزن نشط"));
    m_window->resize(900, 860);
    QTRY_COMPARE(allNamed("warehouseCard")[0]->y(), allNamed("warehouseCard")[1]->y());
    QCOMPARE(allNamed("warehouseCard")[0]->height(), 210.0);
    m_window->resize(899, 860);
    QTRY_VERIFY(allNamed("warehouseCard")[0]->y() != allNamed("warehouseCard")[1]->y());
    // Only the branch can be deleted, and its confirmation names it.
    QCOMPARE(allNamed("deleteWarehouse").size(), 1);
    click(named("deleteWarehouse"));
    QTRY_VERIFY(topRoute() && topRoute()->property("message").isValid());
    QCOMPARE(topRoute()->property("message").toString(), QStringLiteral("هل أنت متأكد من حذف المخزن \"فرع المعادي\"؟"));
    click(named("cancelButton", topRoute()));
    QTRY_COMPARE(m_navigator->depth(), 1);
    QCOMPARE(m_warehouses->warehouses().size(), 2);
  }

  // The main warehouse's products sheet lists, besides its rows, what it holds of a product without a row there:
  // the product's total less the branch's row. A blank name is refused in the add sheet.
  void theDefaultWarehouseListsItsShare() {
    m_navigator->pushScreen(QStringLiteral("WarehouseListView"));
    QTRY_COMPARE(allNamed("showProducts").size(), 2);
    const bool mainFirst = m_warehouses->warehouses().first().id == m_mainWarehouse;
    click(allNamed("showProducts")[mainFirst ? 0 : 1]);
    waitForSheet();
    auto* held =
        qobject_cast<QAbstractItemModel*>(named("warehouseProducts", topRoute())->property("model").value<QObject*>());
    QVERIFY(held);
    type(named("warehouseSearch", topRoute()), QStringLiteral("حد المخزون"));
    QTRY_COMPARE(held->rowCount(), 1);
    QCOMPARE(held->index(0, 0).data(held->roleNames().key("stockText")).toString(), QStringLiteral("6"));
    QVERIFY(named("productsSummary", topRoute())->property("text").toString().startsWith("إجمالي الأصناف: 30"));
    picture("warehouse_products");
    m_navigator->closeTopRoute();

    click(named("addWarehouse"));
    waitForSheet();
    type(named("warehouseName", topRoute()), QStringLiteral("   "));
    click(named("saveWarehouse", topRoute()));
    QTRY_VERIFY(m_navigator->snackbar());
    QCOMPARE(m_warehouses->warehouses().size(), 2);
  }

  // The ledger opened from a product card: newest first with the running balances of the whole store, then of one
  // warehouse, within a date range, and back to everything; it ends with its screen.
  void theItemMovementsScreen() {
    QString name;
    for (const ProductModel& each : inventory().products())
      if (each.id == m_ledgerProduct) name = each.name;
    inventory().setSearchQuery(name);
    openInventory();
    QTRY_VERIFY(named("productMovements"));
    click(named("productMovements"));
    QTRY_COMPARE(allNamed("movementCard").size(), 6);
    QVERIFY(ServiceLocator::isRegistered<ItemMovementsController>());
    const auto rows = [this](const char* role) {
      QStringList texts;
      auto* model = qobject_cast<QAbstractItemModel*>(named("movementList")->property("model").value<QObject*>());
      for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data(model->roleNames().key(role)).toString();
      return texts;
    };
    // Whole quantities without decimals, each change with its sign kept before it in the Arabic card.
    const auto signed_ = [](const QStringList& changes) {
      QStringList isolated;
      for (const QString& change : changes) isolated << QChar(0x202A) + change + QChar(0x202C);
      return isolated;
    };
    QCOMPARE(rows("balanceText"), QStringList({"رصيد: 34", "رصيد: 33", "رصيد: 34", "رصيد: 29", "رصيد: 32", "رصيد: 20"}));
    QCOMPARE(rows("quantityText"), signed_({"+1", "-1", "+5", "-3", "+12", "+20"}));
    QCOMPARE(rows("reference"), QStringList({"#a1b2c3", "", "", "#1042", "#PUR-204", ""}));
    // The bare invoice notes are carried by their badge; a record id is shortened.
    QCOMPARE(rows("note"), QStringList({"مرتجع من العميل #a1b2c3", "جرد نهاية الشهر", "تحويل من المخزن الرئيسي", "", "",
                                        "رصيد أول المدة"}));
    QCOMPARE(rows("label").at(2), QStringLiteral("تحويل مخزني"));
    QVERIFY(!named("resetFilter"));

    QQuickItem* warehouses = named("warehouseFilter");
    QTRY_COMPARE(warehouses->property("count").toInt(), 3);
    const int branch = warehouses->property("model").toStringList().indexOf(QStringLiteral("فرع المعادي"));
    QVERIFY(branch > 0);
    QVERIFY(QMetaObject::invokeMethod(warehouses, "activated", Q_ARG(int, branch)));
    QTRY_COMPARE(rows("balanceText"), QStringList({"رصيد: 6", "رصيد: 5"}));
    QCOMPARE(warehouses->property("currentIndex").toInt(), branch);

    const int depth = m_navigator->depth();
    click(named("rangeRow"));
    QTRY_COMPARE(m_navigator->depth(), depth + 1);
    m_navigator->closeTopRoute(QVariantMap{{"start", "2026-11-01"}, {"end", "2026-11-30"}});
    QTRY_COMPARE(named("rangeText")->property("text").toString(), QStringLiteral("2026/11/01 - 2026/11/30"));
    QCOMPARE(rows("quantityText"), signed_({"+5"}));
    QCOMPARE(rows("balanceText"), QStringList({"رصيد: 5"}));
    QTest::mouseMove(m_window, QPoint(1, m_window->height() - 1));
    picture("item_movements_filtered");

    QVERIFY(QMetaObject::invokeMethod(warehouses, "activated", Q_ARG(int, 0)));
    QTRY_COMPARE(rows("quantityText"), signed_({"+5", "-3"}));
    click(named("resetFilter"));
    QTRY_COMPARE(allNamed("movementCard").size(), 6);
    QCOMPARE(named("rangeText")->property("text").toString(), QStringLiteral("كل الفترات (انقر للتحديد)"));
    QTRY_VERIFY(!named("resetFilter"));

    m_navigator->popToRoot();
    QTRY_VERIFY(!ServiceLocator::isRegistered<ItemMovementsController>());
  }

  // The categories' tabs: a blank name is refused in the add sheet, a name added on the expenses tab makes an
  // expense category, a rename relinks, and the confirmation names how many products use a category, whose delete
  // is then refused; an unused one goes.
  void theCategoryTabs() {
    m_navigator->pushScreen(QStringLiteral("CategoryManagementView"));
    QTRY_VERIFY(categoryCard(kTestCategory));

    click(named("addCategory"));
    waitForSheet();
    click(named("saveCategory", topRoute()));
    QTRY_VERIFY(m_navigator->snackbar());
    QCOMPARE(m_navigator->depth(), 2);
    // A name the tab has already (the generated shop's) is refused and leaves one card of it.
    m_navigator->closeAllSnackbars();
    type(named("categoryNameField", topRoute()), QStringLiteral(" منظفات "));
    click(named("saveCategory", topRoute()));
    QTRY_VERIFY(m_navigator->snackbar());
    QCOMPARE(named("snackbarMessage")->property("text").toString(), QStringLiteral("يوجد تصنيف بهذا الاسم بالفعل"));
    QCOMPARE(m_navigator->depth(), 2);
    QCOMPARE(categoryNames(m_categories->productCategories()).count(QStringLiteral("منظفات")), 1);
    type(named("categoryNameField", topRoute()), QStringLiteral("أدوات مكتبية"));
    click(named("saveCategory", topRoute()));
    QTRY_COMPARE(m_navigator->depth(), 1);
    QTRY_VERIFY(categoryCard(QStringLiteral("أدوات مكتبية")));
    QVERIFY(categoryNames(m_categories->productCategories()).contains(QStringLiteral("أدوات مكتبية")));

    click(named("expensesTab"));
    QTRY_VERIFY(!categoryCard(kTestCategory));
    click(named("addCategory"));
    waitForSheet();
    type(named("categoryNameField", topRoute()), QStringLiteral("إيجار المحل"));
    click(named("saveCategory", topRoute()));
    QTRY_VERIFY(categoryCard(QStringLiteral("إيجار المحل")));
    QVERIFY(categoryNames(m_categories->expenseCategories()).contains(QStringLiteral("إيجار المحل")));
    QVERIFY(!categoryNames(m_categories->productCategories()).contains(QStringLiteral("إيجار المحل")));
    QTRY_COMPARE(m_navigator->depth(), 1);
    m_navigator->closeAllSnackbars();

    click(named("productsTab"));
    QTRY_VERIFY(categoryCard(QStringLiteral("أدوات مكتبية")));
    click(named("editCategory", categoryCard(QStringLiteral("أدوات مكتبية"))));
    waitForSheet();
    QVERIFY(named("renameNotice", topRoute()));
    type(named("categoryNameField", topRoute()), QStringLiteral("أدوات مدرسية"));
    click(named("saveCategory", topRoute()));
    QTRY_VERIFY(categoryCard(QStringLiteral("أدوات مدرسية")));
    QTRY_COMPARE(m_navigator->depth(), 1);
    QVERIFY(!categoryCard(QStringLiteral("أدوات مكتبية")));

    click(named("deleteCategory", categoryCard(kTestCategory)));
    QTRY_VERIFY(m_navigator->isDialogOpen());
    QCOMPARE(topRoute()->property("message").toString(),
             QStringLiteral("هل أنت متأكد من حذف تصنيف \"فحص\"؟\n\nملاحظة: هذا التصنيف مستخدم في 6 منتج، ولا يُحذف "
                            "ما دام مستخدماً."));
    click(named("confirmButton", topRoute()));
    QTRY_VERIFY(m_navigator->snackbar());
    QCOMPARE(named("snackbarMessage")->property("text").toString(),
             QStringLiteral("لا يمكن حذف التصنيف لأنه مستخدم في 6 منتج"));
    QVERIFY(categoryNames(m_categories->productCategories()).contains(kTestCategory));
    m_navigator->closeAllSnackbars();

    click(named("deleteCategory", categoryCard(QStringLiteral("أدوات مدرسية"))));
    QTRY_VERIFY(m_navigator->isDialogOpen());
    QVERIFY(
        topRoute()->property("message").toString().endsWith(QStringLiteral("ملاحظة: لا يستخدم هذا التصنيف أي منتج.")));
    click(named("confirmButton", topRoute()));
    QTRY_VERIFY(!categoryNames(m_categories->productCategories()).contains(QStringLiteral("أدوات مدرسية")));
    QTRY_VERIFY(!categoryCard(QStringLiteral("أدوات مدرسية")));
    QTRY_VERIFY(m_navigator->snackbar());
    QCOMPARE(named("snackbarMessage")->property("text").toString(), QStringLiteral("تم حذف التصنيف بنجاح"));
  }

  // From the menu: the instructions, the workbook chosen, the question asked once for a file without its export
  // time, and the summary; the imported product is listed.
  void importingAWorkbookFromTheMenu_data() { pictures_data(); }
  void importingAWorkbookFromTheMenu() {
    QFETCH(bool, dark);
    setDark(dark);
    const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
    m_chooser.file = m_folder.filePath("catalogue.xlsx");
    QVERIFY(
        writeSpreadsheet(m_chooser.file,
                         {ProductSpreadsheet::sheetOf({ProductModel::fromMap(product("normal", "فوق الحد", 10.5)),
                                                       ProductModel::fromMap(product({}, "عصير برتقال مستورد", 36))})},
                         m_folder.path()));
    openInventory();
    click(named("moreActions"));
    QTRY_VERIFY(named("menuImport"));
    click(named("menuImport"));
    QTRY_VERIFY(named("importButton", topRoute()));
    picture("import_instructions_" + look);
    click(named("importButton", topRoute()));
    QTRY_VERIFY(topRoute() && named("confirmButton", topRoute()));
    QCOMPARE(named("cancelButton", topRoute())->property("text").toString(),
             QStringLiteral("الإبقاء على الكميات الحالية"));
    QTRY_COMPARE(named("dialogCard", topRoute())->opacity(), 1.0);
    picture("import_stock_question_" + look);
    click(named("confirmButton", topRoute()));
    QTRY_VERIFY(topRoute() && named("dialogTitle", topRoute()) &&
                named("dialogTitle", topRoute())->property("text").toString() == QStringLiteral("تم الاستيراد بنجاح"));
    QTRY_COMPARE(named("dialogCard", topRoute())->opacity(), 1.0);
    picture("import_summary_" + look);
    QVERIFY(!inventory().isImporting());
    QVERIFY(inventory().findProductByName(QStringLiteral("عصير برتقال مستورد")));
    QCOMPARE(m_chooser.filters.last(), QStringLiteral("Excel (*.xlsx)"));
  }

  // Through the system's own dialogs, in Arabic: the workbook chosen by its path is imported, and the export lands in
  // the folder chosen, prices and stock as numbers a spreadsheet sums.
  void importAndExportThroughTheSystemDialogs() {
    m_chooser.system = true;
    m_sharing.system = true;
    const QString workbook = m_folder.filePath("from_the_dialog.xlsx");
    QVERIFY(writeSpreadsheet(workbook,
                             {ProductSpreadsheet::sheetOf({ProductModel::fromMap(product({}, "شاي أخضر بالنعناع", 12))})},
                             m_folder.path()));
    openInventory();
    click(named("moreActions"));
    QTRY_VERIFY(named("menuImport"));
    click(named("menuImport"));
    QTRY_VERIFY(named("importButton", topRoute()));
    click(named("importButton", topRoute()));
    QFileDialog* dialog = FileDialogDriver::openDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("اختر ملف الإكسيل"));
    QCOMPARE(dialog->layoutDirection(), Qt::RightToLeft);
    QVERIFY(FileDialogDriver::acceptButton(dialog));
    QCOMPARE(FileDialogDriver::acceptButton(dialog)->text().remove(u'&'), QStringLiteral("افتح"));
    QVERIFY(FileDialogDriver::choose(workbook));
    QTRY_VERIFY(topRoute() && named("dialogTitle", topRoute()) &&
                named("dialogTitle", topRoute())->property("text").toString() == QStringLiteral("تم الاستيراد بنجاح"));
    QVERIFY(inventory().findProductByName(QStringLiteral("شاي أخضر بالنعناع")));
    m_navigator->popToRoot();

    const QTemporaryDir chosen;
    openInventory();
    click(named("moreActions"));
    QTRY_VERIFY(named("menuExport"));
    click(named("menuExport"));
    QVERIFY(FileDialogDriver::choose(chosen.path()));
    QTRY_COMPARE(m_sharing.opened, QStringList{chosen.path()});
    const QStringList written = QDir(chosen.path()).entryList({QStringLiteral("inventory_export_*.xlsx")});
    QCOMPARE(written.size(), 1);
    const XlsxProbe probe(QDir(chosen.path()).filePath(written.first()));
    QVERIFY(probe.valid);
    bool found = false;
    for (const QVariantList& row : probe.sheets.first().rows) {
      if (row.value(0).toString() != QStringLiteral("شاي أخضر بالنعناع")) continue;
      found = true;
      for (const int column : {2, 3, 4})  // cost, price, stock
        QCOMPARE(row.value(column).typeId(), QMetaType::Double);
    }
    QVERIFY(found);
    m_chooser.system = false;
    m_sharing.system = false;
  }

  void pictures_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void pictures() {
    QFETCH(bool, dark);
    setDark(dark);
    const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
    openInventory();
    QTRY_VERIFY(named("productCard"));
    picture("inventory_" + look);
    click(named("editProduct"));
    waitForSheet();
    picture("product_sheet_" + look);
    // The end of the fields: the barcode with its camera button.
    QQuickItem* fields = named("productFields", topRoute());
    fields->setProperty("contentY", fields->property("contentHeight").toReal() - fields->height());
    picture("product_sheet_end_" + look);
    m_navigator->popToRoot();
    m_navigator->pushScreen(QStringLiteral("WarehouseListView"));
    QTRY_COMPARE(allNamed("warehouseCard").size(), 2);
    QTest::mouseMove(m_window, QPoint(1, m_window->height() - 1));
    picture("warehouses_" + look);
    click(named("openTransfer"));
    QTRY_VERIFY(named("linesHeading"));
    QTRY_VERIFY(!named("sourceChoice")->property("currentText").toString().isEmpty());
    picture("transfer_" + look);
    m_navigator->closeTopRoute();
    click(named("openHistory"));
    QTRY_VERIFY(named("noTransfers"));
    picture("transfer_history_" + look);
    m_navigator->popToRoot();
    for (const ProductModel& each : inventory().products())
      if (each.id == m_ledgerProduct) inventory().setSearchQuery(each.name);
    openInventory();
    QTRY_VERIFY(named("productMovements"));
    click(named("productMovements"));
    QTRY_COMPARE(allNamed("movementCard").size(), 6);
    QTest::mouseMove(m_window, QPoint(1, m_window->height() - 1));
    picture("item_movements_" + look);
    m_navigator->popToRoot();
    m_navigator->pushScreen(QStringLiteral("CategoryManagementView"));
    QTRY_VERIFY(categoryCard(kTestCategory));
    QTest::mouseMove(m_window, QPoint(1, m_window->height() - 1));
    picture("categories_" + look);
    click(named("editCategory", categoryCard(kTestCategory)));
    waitForSheet();
    picture("category_sheet_" + look);
  }
};

QTEST_MAIN(InventoryScreensTest)
#include "tst_inventory_screens.moc"
