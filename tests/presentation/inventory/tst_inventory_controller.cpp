#include <QTemporaryDir>

#include "data/database/sqlite_connection.h"
#include "platform/file_sharing.h"
#include "platform/key_value_store.h"
#include "presentation/inventory/category_controller.h"
#include "presentation/inventory/inventory_controller.h"
#include "presentation/inventory/product_spreadsheet.h"
#include "recorded_stock_documents.h"
#include "repository_fixture.h"
#include "services/backup/spreadsheet_reader.h"

namespace {

QJsonObject product(const QString& id, const QString& name, double stock, double price, const QString& category,
                    const QString& barcode = {}) {
  QJsonObject map{{"id", id},       {"name", name},         {"price", price}, {"cost_price", price / 2},
                  {"stock", stock}, {"category", category}, {"unit", "قطعة"}};
  if (!barcode.isEmpty()) map.insert("barcode", barcode);
  return map;
}

QStringList namesOf(const QList<ProductModel>& products) {
  QStringList names;
  for (const ProductModel& each : products) names << each.name;
  return names;
}

// The desktop's sharing with the folder dialog answered: the files land in `folder`.
class FolderSharing : public FileSharing {
 public:
  QString folder;

 protected:
  QCoro::Task<std::optional<QString>> pickFolder(QString) override { co_return folder; }
  void openFolder(const QString&) override {}
};

}  // namespace

// The inventory's controller on a real store: the edit and top-up paths that must not undo a sale or add twice,
// the filters and figures, where a product's stock lies, and the right each write checks.
class InventoryControllerTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> m_folder;
  std::unique_ptr<KeyValueStore> m_preferences;
  std::unique_ptr<CategoryController> m_categories;
  std::unique_ptr<InventoryController> m_controller;
  QSet<QString> m_rights;
  FolderSharing m_sharing;
  QStringList m_messages;
  RecordedStockDocuments m_documents;

  InventoryController& inventory() { return *m_controller; }
  void start() {
    const auto may = [this](const QString& right) { return m_rights.contains(right); };
    m_categories = std::make_unique<CategoryController>(CategoryServices{.repository = *repo, .may = may});
    m_controller = std::make_unique<InventoryController>(InventoryServices{.repository = *repo,
                                                                           .categories = m_categories.get(),
                                                                           .preferences = m_preferences.get(),
                                                                           .may = may,
                                                                           .documents = &m_documents,
                                                                           .sharing = &m_sharing,
                                                                           .temporaryFolder = m_folder->path()});
    connect(m_controller.get(), &InventoryController::messageShown, this,
            [this](const QString& title, const QString& message) { m_messages << title + ": " + message; });
    awaitTask(m_categories->fetchCategories());
    awaitTask(m_controller->fetchProducts());
  }
  ProductModel stored(const QString& id) { return ProductModel::fromMap(*cached("products", id)); }
  QList<ItemMovementModel> movements(const QString& id) { return awaitTask(repo->getProductMovements(id)); }

 private slots:
  void initTestCase() { setUpRepository(); }

  void init() {
    resetRepository();
    m_controller.reset();
    m_categories.reset();
    m_folder = std::make_unique<QTemporaryDir>();
    m_preferences = std::make_unique<KeyValueStore>(m_folder->filePath("preferences.ini"));
    m_rights = {"inventory"};
    m_messages.clear();
    m_documents = {};
    seed("warehouses", {{{"id", "w1"}, {"name", "الرئيسي"}, {"is_default", true}}});
    seed("products", {product("tea", "Tea", 100, 10, "مشروبات", "6221"), product("rice", "Rice", 5, 20, "حبوب"),
                      product("salt", "Salt", -2, 4, "حبوب", "7000")});
    start();
  }

  void cleanup() {
    m_controller.reset();
    m_categories.reset();
    awaitTask(db->database().run([](SqliteConnection&) { return 0; }));
  }

  // The edit sheet opened at 100; a sale of 2 lands before it saves a new price with the quantity untouched.
  void aSaleMadeWhileTheEditSheetIsOpenSurvivesTheSave() {
    ProductModel edited = inventory().findProductByName("tea").value();
    const double opened = edited.stock;
    awaitTask(repo->adjustProductStockAtomic("tea", "sale", "sale", QStringLiteral("w1"), -2, 10));
    edited.price = 12;
    QVERIFY(awaitTask(inventory().upsertProduct(edited, opened)));
    QCOMPARE(stored("tea").stock, 98.0);
    QCOMPARE(stored("tea").price, 12.0);
    for (const ItemMovementModel& movement : movements("tea")) QVERIFY(movement.type != u"adjustment");
    QCOMPARE(inventory().findProductByName("Tea")->stock, 98.0);
  }

  // The add sheet names a stored product with other blanks and case: its quantity tops that product up once, and
  // what the sheet left blank keeps the stored values.
  void aNewProductUnderAStoredNameTopsItUpOnce() {
    ProductModel typed;
    typed.name = "  tea ";
    typed.stock = 7;
    typed.category = "مشروبات";
    QVERIFY(awaitTask(inventory().upsertProduct(typed)));
    QCOMPARE(inventory().products().size(), 3);
    const ProductModel tea = stored("tea");
    QCOMPARE(tea.stock, 107.0);
    QCOMPARE(tea.price, 10.0);
    QCOMPARE(tea.barcode, std::optional<QString>("6221"));
    const QList<ItemMovementModel> moved = movements("tea");
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved.first().quantity, 7.0);
  }

  void writesNeedTheInventoryRight() {
    m_rights = {"sales"};
    const qsizetype before = queued().size();
    ProductModel typed;
    typed.name = "Sugar";
    typed.stock = 3;
    QVERIFY(!awaitTask(inventory().upsertProduct(typed)));
    QVERIFY(!awaitTask(inventory().deleteProduct("tea")));
    QCOMPARE(queued().size(), before);
    QCOMPARE(m_messages.size(), 2);
    m_rights = {"purchases"};
    QVERIFY(awaitTask(inventory().upsertProduct(typed, std::nullopt, "purchases")));
  }

  void figuresCountEveryProductWithItsSign() {
    QCOMPARE(inventory().productCount(), 3);
    QCOMPARE(inventory().totalSaleValue(), 100 * 10.0 + 5 * 20.0 - 2 * 4.0);
    QCOMPARE(inventory().totalCostValue(), 100 * 5.0 + 5 * 10.0 - 2 * 2.0);
    QCOMPARE(inventory().categories(), (QStringList{"الكل", "حبوب", "مشروبات"}));
    QCOMPARE(inventory().unitSuggestions(), QStringList{"قطعة"});
  }

  void theListFollowsSearchCategoryAndSort_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("everything by name") << ""
                                        << "الكل"
                                        << "الاسم" << true << QStringList{"Rice", "Salt", "Tea"};
    QTest::newRow("by quantity, descending") << ""
                                             << "الكل"
                                             << "العدد" << false << QStringList{"Tea", "Rice", "Salt"};
    QTest::newRow("one category") << ""
                                  << "حبوب"
                                  << "الاسم" << false << QStringList{"Salt", "Rice"};
    QTest::newRow("search in names") << "ri"
                                     << "الكل"
                                     << "الاسم" << true << QStringList{"Rice"};
    QTest::newRow("search in barcodes") << "700"
                                        << "الكل"
                                        << "الاسم" << true << QStringList{"Salt"};
    QTest::newRow("search in categories") << "مشر"
                                          << "الكل"
                                          << "الاسم" << true << QStringList{"Tea"};
    QTest::newRow("leading blanks are kept") << " rice"
                                             << "الكل"
                                             << "الاسم" << true << QStringList{};
    QTest::newRow("unknown sort keeps the loaded order") << ""
                                                         << "الكل"
                                                         << "x" << false << QStringList{"Rice", "Salt", "Tea"};
    QTest::newRow("a category no product has") << ""
                                               << "زيوت"
                                               << "الاسم" << true << QStringList{};
  }

  void theListFollowsSearchCategoryAndSort() {
    QFETCH(QString, search);
    QFETCH(QString, category);
    QFETCH(QString, sort);
    QFETCH(bool, ascending);
    QFETCH(QStringList, names);
    inventory().setSearchQuery(search);
    inventory().setSelectedCategory(category);
    inventory().setSortOption(sort);
    inventory().setAscending(ascending);
    QCOMPARE(namesOf(inventory().filteredProducts()), names);
  }

  void theSortChoiceIsKept() {
    inventory().setSortOption("العدد");
    inventory().setAscending(false);
    start();
    QCOMPARE(inventory().sortOption(), QStringLiteral("العدد"));
    QVERIFY(!inventory().isAscending());
  }

  void productsAreFoundByNameAndBarcode() {
    QCOMPARE(inventory().findProductByName("  RICE ")->id, std::optional<QString>("rice"));
    QVERIFY(!inventory().findProductByBarcode(""));
    QCOMPARE(inventory().findProductByBarcode(" 6221 ")->id, std::optional<QString>("tea"));
    QVERIFY(!inventory().findProductByBarcode("6221", QStringLiteral("tea")));
  }

  // The sheet starts with every column on, each time; the count takes every product and, with two warehouses,
  // each one's quantity with the default warehouse's share where it has no row.
  void theStockCountGetsTheColumnsAndTheSplit() {
    seed("warehouses", {{{"id", "w2"}, {"name", "المحل"}}});
    seed("warehouse_stocks", {{{"id", "r1"}, {"warehouse_id", "w2"}, {"product_id", "tea"}, {"stock", 30}}});
    awaitTask(inventory().loadWarehouseData());
    inventory().openPrintOptions();
    inventory().setPrintColumns({.purchasePrice = false, .warehouseSplit = true});
    inventory().openPrintOptions();
    QCOMPARE(inventory().printColumns(), StockCountColumns());
    inventory().setSearchQuery("rice");
    QVERIFY(awaitTask(inventory().printReport()));
    QCOMPARE(m_documents.counts.size(), 1);
    const StockCountInput& count = m_documents.counts.first();
    QCOMPARE(namesOf(count.products), (QStringList{"Rice", "Salt", "Tea"}));
    const QList<std::pair<QString, double>> tea{{"الرئيسي", 70.0}, {"المحل", 30.0}};
    QCOMPARE(count.warehouseSplit.value("tea"), tea);

    m_documents.failure = "تقارير المخزون غير متاحة بعد";
    QVERIFY(!awaitTask(inventory().printReport()));
    QCOMPARE(m_messages.last(), QStringLiteral("خطأ: فشلت عملية الطباعة: تقارير المخزون غير متاحة بعد"));
  }

  // Where a product's stock lies: rows, and the default warehouse's share when it has no row of its own.
  void theWarehouseTextShowsWhereTheStockLies_data() {
    QTest::addColumn<QList<QJsonObject>>("warehouses");
    QTest::addColumn<QList<QJsonObject>>("rows");
    QTest::addColumn<QString>("text");
    const QJsonObject main{{"id", "w1"}, {"name", "الرئيسي"}, {"is_default", true}};
    const QJsonObject shop{{"id", "w2"}, {"name", "المحل"}};
    const auto row = [](const QString& warehouse, double stock) {
      return QJsonObject{
          {"id", warehouse + "-rice"}, {"warehouse_id", warehouse}, {"product_id", "rice"}, {"stock", stock}};
    };
    QTest::newRow("one warehouse holding it") << QList{main} << QList{row("w1", 5)} << "الرئيسي";
    QTest::newRow("two, one holding it") << QList{main, shop} << QList{row("w1", 0), row("w2", 5)} << "المحل (5)";
    QTest::newRow("rows of nothing") << QList{main, shop} << QList{row("w1", 0), row("w2", 0)} << "الرئيسي";
    QTest::newRow("no rows: the default's share") << QList{main, shop} << QList<QJsonObject>{} << "الرئيسي (5)";
    QTest::newRow("the default's share beside a row")
        << QList{main, shop} << QList{row("w2", 2)} << "الرئيسي (3) • المحل (2)";
    QTest::newRow("no warehouses at all") << QList<QJsonObject>{} << QList<QJsonObject>{} << "المستودع الرئيسي";
  }

  void theWarehouseTextShowsWhereTheStockLies() {
    QFETCH(QList<QJsonObject>, warehouses);
    QFETCH(QList<QJsonObject>, rows);
    QFETCH(QString, text);
    resetRepository();
    seed("warehouses", warehouses);
    seed("warehouse_stocks", rows);
    seed("products", {product("rice", "Rice", 5, 20, "حبوب")});
    start();
    QCOMPARE(inventory().productWarehouseDisplay("rice"), text);
  }

  // Every live product in name order, numbers as numbers, the export's time recorded, the file shared.
  void exportsTheCatalogue() {
    const QDateTime before = QDateTime::currentDateTimeUtc();
    QTemporaryDir shared;
    m_sharing.folder = shared.path();
    const QString path = awaitTask(inventory().exportToExcel());
    QVERIFY(QFileInfo(path).fileName().startsWith("inventory_export_"));
    QVERIFY(QFile::exists(shared.filePath(QFileInfo(path).fileName())));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const SpreadsheetBook book = readSpreadsheet(file.readAll());
    QCOMPARE(book.sheets.size(), 1);
    QCOMPARE(book.sheets[0].name, ProductSpreadsheet::kSheetName);
    // The writer leaves an empty text out: the barcode-less row ends at its unit.
    QList<QStringList> rows;
    for (const auto& row : book.sheets[0].rows) {
      QStringList cells;
      for (const auto& cell : row) cells << cell.value_or("-");
      rows << cells;
    }
    QCOMPARE(rows, (QList<QStringList>{ProductSpreadsheet::headers(),
                                       {"Rice", "حبوب", "10", "20", "5", "قطعة"},
                                       {"Salt", "حبوب", "2", "4", "-2", "قطعة", "7000"},
                                       {"Tea", "مشروبات", "5", "10", "100", "قطعة", "6221"}}));
    const QDateTime exportedAt =
        QDateTime::fromString(book.properties.value(ProductSpreadsheet::kExportedAtProperty), Qt::ISODateWithMs);
    QVERIFY(exportedAt >= before.addMSecs(-1) && exportedAt <= QDateTime::currentDateTimeUtc());
    QVERIFY(!inventory().isLoading());
  }
};

QTEST_GUILESS_MAIN(InventoryControllerTest)
#include "tst_inventory_controller.moc"
