/*
 * Drives an InventoryController, its CategoryController and its workbook import and export over a
 * real repository. Before each test init() drops the old controllers, makes a fresh folder and
 * preferences, seeds one warehouse and three products, and start() connects the recorders and
 * loads. The dialogs, the folder picker and the printed documents are replaced by doubles whose
 * answers the tests set and whose calls they read back. Checks compare the controller's lists with
 * the stored rows, the stock movements and the queue of pending operations.
 */
#include <xlsxwriter.h>

#include <QTemporaryDir>

#include "data/database/sqlite_connection.h"
#include "file_chooser_double.h"
#include "platform/file_sharing.h"
#include "platform/key_value_store.h"
#include "presentation/inventory/categories/category_controller.h"
#include "presentation/inventory/products/inventory_controller.h"
#include "presentation/inventory/workbooks/product_spreadsheet.h"
#include "recorded_stock_documents.h"
#include "repository_fixture.h"
#include "services/backup/spreadsheet_reader.h"

namespace {

// The cost is half the price, which the figures and the exported rows below count on. The barcode
// key is left out when none is given, so such a product has no barcode at all.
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

// filteredRows() holds positions in products(), in the order shown, so the result checks the
// sorting as well as the filter.
QStringList filteredNames(const InventoryController& inventory) {
  QStringList names;
  for (const int at : inventory.filteredRows()) names << inventory.products().at(at).name;
  return names;
}

// The desktop's sharing with the folder dialog answered: the files land in `folder`.
class FolderSharing : public FileSharing {
 public:
  QString folder;

 protected:
  QCoro::Task<std::optional<QString>> pickFolder(QString) override { co_return folder; }
  // Does nothing, so a test run opens no file manager.
  void openFolder(const QString&) override {}
};

// A workbook written cell by cell, as another program would leave one: titles above the header, gaps, numbers
// where texts were meant, text in formatted runs.
class FixtureWorkbook {
 public:
  explicit FixtureWorkbook(const QString& path)
      : m_book(workbook_new(path.toUtf8().constData())), m_sheet(workbook_add_worksheet(m_book, "قائمة")) {}
  // libxlsxwriter writes the file when the workbook is closed. The tests therefore keep the book
  // in a block of its own, and the path is not imported until that block has ended.
  ~FixtureWorkbook() { workbook_close(m_book); }
  // A copy would close the same workbook a second time.
  FixtureWorkbook(const FixtureWorkbook&) = delete;
  FixtureWorkbook& operator=(const FixtureWorkbook&) = delete;

  // Rows and columns count from 0, while the messages to the user count from 1: row 3 here is row
  // 4 in a summary.
  void text(int row, int column, const QString& value) {
    worksheet_write_string(m_sheet, row, column, value.toUtf8().constData(), nullptr);
  }
  void number(int row, int column, double value) { worksheet_write_number(m_sheet, row, column, value, nullptr); }
  // Writes one cell whose text is split into a plain and a bold run, so a reader has to join the
  // pieces to get the whole text.
  void boldTail(int row, int column, const QString& plain, const QString& bold) {
    lxw_format* format = workbook_add_format(m_book);
    format_set_bold(format);
    // Named variables, because the runs below point into these bytes and they must live until the
    // write call has returned.
    const QByteArray first = plain.toUtf8();
    const QByteArray second = bold.toUtf8();
    lxw_rich_string_tuple runs[] = {{nullptr, const_cast<char*>(first.constData())},
                                    {format, const_cast<char*>(second.constData())}};
    // The library finds the end of the list by the null pointer.
    lxw_rich_string_tuple* list[] = {&runs[0], &runs[1], nullptr};
    worksheet_write_rich_string(m_sheet, row, column, list, nullptr);
  }

 private:
  lxw_workbook* m_book;
  // Belongs to m_book and is freed with it.
  lxw_worksheet* m_sheet;
};

}  // namespace

// The inventory's controller on a real store: the edit and top-up paths that must not undo a sale or add twice,
// the filters and figures, where a product's stock lies, and the right each write checks.
class InventoryControllerTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> m_folder;
  // Outlives a single start(), so a second controller in the same test reads the choices the first
  // one saved.
  std::unique_ptr<KeyValueStore> m_preferences;
  std::unique_ptr<CategoryController> m_categories;
  // Is given raw pointers to m_categories and m_preferences, and is declared after them so that it
  // is destroyed before them.
  std::unique_ptr<InventoryController> m_controller;
  QSet<QString> m_rights;
  FolderSharing m_sharing;
  FileChooserDouble m_chooser;
  QStringList m_messages;
  // Import summaries arrive by a signal of their own and are kept apart from m_messages, so a test
  // can tell a finished import from a refusal.
  QStringList m_summaries;
  int m_asked = 0;
  // The user's answer to the question asked during an import, returned by answer(); false unless a
  // test sets it.
  bool m_applyStock = false;
  RecordedStockDocuments m_documents;

  InventoryController& inventory() { return *m_controller; }
  // Builds both controllers on the current store and preferences and waits for their loads. Tests
  // call it again to see what a newly opened inventory would read.
  void start() {
    const auto may = [this](const QString& right) { return m_rights.contains(right); };
    m_categories = std::make_unique<CategoryController>(CategoryServices{.repository = *repo, .may = may});
    m_controller = std::make_unique<InventoryController>(
        InventoryServices{.repository = *repo,
                          .categories = m_categories.get(),
                          .preferences = m_preferences.get(),
                          .may = may,
                          .documents = &m_documents,
                          .sharing = &m_sharing,
                          .temporaryFolder = m_folder->path(),
                          .files = &m_chooser,
                          .confirm = [this](QString question) { return answer(std::move(question)); }});
    connect(m_controller.get(), &InventoryController::messageShown, this,
            [this](const QString& title, const QString& message) { m_messages << title + ": " + message; });
    connect(&m_controller->workbooks(), &ProductWorkbooks::importFinished, this,
            [this](const QString& title, const QString& message) { m_summaries << title + ": " + message; });
    awaitTask(m_categories->fetchCategories());
    awaitTask(m_controller->fetchProducts());
  }
  QCoro::Task<bool> answer(QString) {
    ++m_asked;
    co_return m_applyStock;
  }
  QString workbook(const QString& name) const { return m_folder->filePath(name); }
  std::optional<ProductModel> storedByName(const QString& name) { return awaitTask(repo->getProductByName(name)); }
  // Gives each movement as type and quantity, such as "sale -2". The lines are sorted as text, so
  // the expected lists do not depend on the order in which the movements are returned.
  QStringList movementsOf(const QString& id) {
    QStringList lines;
    for (const ItemMovementModel& movement : movements(id))
      lines << movement.type + " " + QString::number(movement.quantity);
    lines.sort();
    return lines;
  }
  // The product has to be in the cache, since the result of the lookup is dereferenced unchecked.
  ProductModel stored(const QString& id) { return ProductModel::fromMap(*cached("products", id)); }
  QList<ItemMovementModel> movements(const QString& id) { return awaitTask(repo->getProductMovements(id)); }

 private slots:
  void initTestCase() { setUpRepository(); }

  void init() {
    resetRepository();
    // The controllers go before the folder and the preferences they were given are replaced.
    m_controller.reset();
    m_categories.reset();
    m_folder = std::make_unique<QTemporaryDir>();
    m_preferences = std::make_unique<KeyValueStore>(m_folder->filePath("preferences.ini"));
    m_rights = {"inventory"};
    m_messages.clear();
    m_summaries.clear();
    m_asked = 0;
    m_applyStock = false;
    m_chooser.file.clear();
    m_chooser.filters.clear();
    m_documents = {};
    seed("warehouses", {{{"id", "w1"}, {"name", "الرئيسي"}, {"is_default", true}}});
    // The figures below rest on these rows: Tea 100 at 10, Rice 5 at 20 and without a barcode,
    // Salt -2 at 4. The negative stock is deliberate input, as a count can fall below zero when
    // more is sold than was entered.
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
    // What the user saw when the sheet opened. It is handed over with the save, so that the change
    // is measured against it and not against the stock at that moment.
    const double opened = edited.stock;
    awaitTask(repo->adjustProductStockAtomic("tea", "sale", "sale", QStringLiteral("w1"), -2, 10));
    edited.price = 12;
    // The sheet still says 100 and was opened at 100, a change of 0, so the stock stays at 98.
    // Writing the sheet's 100 would bring the two sold pieces back.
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
    // No id and no opening stock are given; the match is by name, ignoring blanks and case. 100 +
    // 7 gives 107, and the single movement of 7 shows that the quantity was not added twice.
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
    // Taken before the refused writes: an unchanged queue shows that they left nothing behind to
    // be sent.
    const qsizetype before = queued().size();
    ProductModel typed;
    typed.name = "Sugar";
    typed.stock = 3;
    QVERIFY(!awaitTask(inventory().upsertProduct(typed)));
    QVERIFY(!awaitTask(inventory().deleteProduct("tea")));
    QCOMPARE(queued().size(), before);
    QCOMPARE(m_messages.size(), 2);
    m_rights = {"purchases"};
    // The last argument names the right to check in place of the inventory right, so someone who
    // may only purchase can add a product from there.
    QVERIFY(awaitTask(inventory().upsertProduct(typed, std::nullopt, "purchases")));
  }

  void figuresCountEveryProductWithItsSign() {
    QCOMPARE(inventory().productCount(), 3);
    // 1000 + 100 - 8 = 1092. Salt's negative stock lowers the total instead of counting as zero;
    // the cost works the same way, 500 + 50 - 4 = 546.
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
    // Sorted as signed numbers, 100, 5, -2, so Salt comes last.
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
    // The loaded order is by name, not the order of the seed, and with an unknown sort the
    // descending flag has no effect either.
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
    QCOMPARE(filteredNames(inventory()), names);
  }

  // A keystroke that makes the search longer looks only among the products the shorter one found; a search that
  // does not hold the last one, and a reload, look at every product again.
  void theSearchFollowsTypingErasingAndReloads() {
    // The steps share one controller, so each starts from what the last one left. "te" may narrow
    // the result of "t", but "a" after "ea" must bring Salt back, and "70" has to find Salt by its
    // barcode although the search before it was about names.
    const QList<std::pair<QString, QStringList>> typed{{"t", {"Salt", "Tea"}},
                                                       {"te", {"Tea"}},
                                                       {"tea", {"Tea"}},
                                                       {"ea", {"Tea"}},
                                                       {"a", {"Salt", "Tea"}},
                                                       {"70", {"Salt"}},
                                                       {"", {"Rice", "Salt", "Tea"}},
                                                       {"ri", {"Rice"}}};
    for (const auto& [search, names] : typed) {
      inventory().setSearchQuery(search);
      QCOMPARE(filteredNames(inventory()), names);
    }
    seed("products", {product("ricotta", "Ricotta", 1, 30, "ألبان")});
    // The search is still "ri" during the reload, so Ricotta appears only if the kept result is
    // worked out again.
    awaitTask(inventory().fetchProducts());
    QCOMPARE(filteredNames(inventory()), (QStringList{"Rice", "Ricotta"}));
  }

  void theSortChoiceIsKept() {
    inventory().setSortOption("العدد");
    inventory().setAscending(false);
    // A new controller on the same m_preferences stands in for opening the program again.
    start();
    QCOMPARE(inventory().sortOption(), QStringLiteral("العدد"));
    QVERIFY(!inventory().isAscending());
  }

  void productsAreFoundByNameAndBarcode() {
    QCOMPARE(inventory().findProductByName("  RICE ")->id, std::optional<QString>("rice"));
    QVERIFY(!inventory().findProductByBarcode(""));
    QCOMPARE(inventory().findProductByBarcode(" 6221 ")->id, std::optional<QString>("tea"));
    // The second argument leaves one product out of the search. Tea alone has this barcode, so
    // nothing is found, and a product being edited does not clash with itself.
    QVERIFY(!inventory().findProductByBarcode("6221", QStringLiteral("tea")));
  }

  // The sheet starts with every column on, each time; the count takes every product and, with two warehouses,
  // each one's quantity with the default warehouse's share where it has no row.
  void theStockCountGetsTheColumnsAndTheSplit() {
    seed("warehouses", {{{"id", "w2"}, {"name", "المحل"}}});
    seed("warehouse_stocks", {{{"id", "r1"}, {"warehouse_id", "w2"}, {"product_id", "tea"}, {"stock", 30}}});
    // The controller loaded its warehouses in start(), before the second one was seeded.
    awaitTask(inventory().loadWarehouseData());
    inventory().openPrintOptions();
    inventory().setPrintColumns({.purchasePrice = false, .warehouseSplit = true});
    inventory().openPrintOptions();
    QCOMPARE(inventory().printColumns(), StockCountColumns());
    // Narrows the list on the screen to Rice, yet the report below still has to hold all three
    // products.
    inventory().setSearchQuery("rice");
    QVERIFY(awaitTask(inventory().printReport()));
    QCOMPARE(m_documents.counts.size(), 1);
    const StockCountInput& count = m_documents.counts.first();
    QCOMPARE(namesOf(count.products), (QStringList{"Rice", "Salt", "Tea"}));
    // Only "المحل" has a row for the tea, with 30, so the default warehouse is given the rest: 100
    // - 30 = 70.
    const QList<std::pair<QString, double>> tea{{"الرئيسي", 70.0}, {"المحل", 30.0}};
    QCOMPARE(count.warehouseSplit.value("tea"), tea);

    // Makes the recorder throw an AppError. The controller has to turn it into a false result and
    // a message that ends with the error's own text.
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
    // The id is made from the warehouse, so two rows for the same product do not overwrite each
    // other.
    const auto row = [](const QString& warehouse, double stock) {
      return QJsonObject{
          {"id", warehouse + "-rice"}, {"warehouse_id", warehouse}, {"product_id", "rice"}, {"stock", stock}};
    };
    QTest::newRow("one warehouse holding it") << QList{main} << QList{row("w1", 5)} << "الرئيسي";
    QTest::newRow("two, one holding it") << QList{main, shop} << QList{row("w1", 0), row("w2", 5)} << "المحل (5)";
    // With nothing in either warehouse the default one is named without a quantity, although the
    // product itself says 5.
    QTest::newRow("rows of nothing") << QList{main, shop} << QList{row("w1", 0), row("w2", 0)} << "الرئيسي";
    QTest::newRow("no rows: the default's share") << QList{main, shop} << QList<QJsonObject>{} << "الرئيسي (5)";
    // The product has 5 and the shop's row takes 2, so the remaining 3 are shown for the default
    // warehouse.
    QTest::newRow("the default's share beside a row")
        << QList{main, shop} << QList{row("w2", 2)} << "الرئيسي (3) • المحل (2)";
    QTest::newRow("no warehouses at all") << QList<QJsonObject>{} << QList<QJsonObject>{} << "المستودع الرئيسي";
  }

  void theWarehouseTextShowsWhereTheStockLies() {
    QFETCH(QList<QJsonObject>, warehouses);
    QFETCH(QList<QJsonObject>, rows);
    QFETCH(QString, text);
    // init() has already seeded and loaded the usual store, so this row's warehouses need a clean
    // one. The controllers are dropped before the store is emptied under them.
    m_controller.reset();
    m_categories.reset();
    resetRepository();
    seed("warehouses", warehouses);
    seed("warehouse_stocks", rows);
    seed("products", {product("rice", "Rice", 5, 20, "حبوب")});
    start();
    QCOMPARE(inventory().productWarehouseDisplay("rice"), text);
  }

  // A workbook from another program: a title above the header row on row 3, columns in another order and no unit
  // column, a name in formatted runs, a 13-digit barcode stored as a number, Arabic-Indic digits, a grouped number
  // and a word where numbers belong, a row without a name, a name twice, a stored product renamed by its barcode.
  void importsTheRowsOfAWorkbook() {
    const QString path = workbook("catalogue.xlsx");
    {
      FixtureWorkbook book(path);
      book.text(0, 0, "قائمة أسعار المتجر");
      const QStringList headers{"الباركود", "الاسم", "الكمية", "سعر البيع", "سعر الشراء", "التصنيف"};
      for (int column = 0; column < headers.size(); ++column) book.text(2, column, headers[column]);
      // There is no barcode in this row, so the stored Tea is found by its name, once the two runs
      // have been joined.
      book.boldTail(3, 1, "Te", "a");
      book.text(3, 2, "٥٠");
      book.number(3, 3, 12);
      // Refused as a number, so Tea keeps its cost of 5; this is the invalid cell reported for row
      // 4.
      book.text(3, 4, "1,000");
      // Has to come out as the text "6221000000017", without an exponent or decimals.
      book.number(4, 0, 6221000000017);
      book.text(4, 1, "Milk");
      book.number(4, 2, 20);
      book.text(4, 3, "abc");
      book.number(4, 4, 3);
      book.text(4, 5, "ألبان");
      // A price without a name is the one skipped row of the summary. The wholly empty row above
      // it is not counted.
      book.number(6, 3, 5);
      // Matches the Milk added three rows earlier, so it updates that product and does not add a
      // second one.
      book.text(7, 1, " milk ");
      book.number(7, 2, 25);
      // Found by its barcode, Salt takes the new name. The row has no quantity, so its stock stays
      // at -2.
      book.text(8, 0, "7000");
      book.text(8, 1, "Sea salt");
    }
    m_applyStock = true;
    QVERIFY(awaitTask(inventory().workbooks().importFile(path)));
    QCOMPARE(m_asked, 1);
    // One product is new, Milk; the three updates are Tea, the second milk row and Salt. The two
    // invalid cells are the cost in row 4 and the price in row 5.
    QCOMPARE(m_summaries, QStringList{QStringLiteral(
                              "تم الاستيراد بنجاح: تم إضافة 1 منتج جديد، وتحديث 3 منتج موجود.\nتم تخطي 1 صف بسبب "
                              "نقص البيانات الأساسية.\nتم تخطي 2 خلية بقيمة غير صالحة وبقيت قيمها السابقة (الصفوف: "
                              "4، 5).")});
    const ProductModel tea = stored("tea");
    QCOMPARE((QList<QVariant>{tea.name, tea.price, tea.costPrice, tea.stock, tea.category, *tea.barcode}),
             (QList<QVariant>{"Tea", 12.0, 5.0, 50.0, "مشروبات", "6221"}));
    QCOMPARE(movementsOf("tea"), QStringList{"adjustment -50"});
    const ProductModel milk = storedByName("milk").value();
    QCOMPARE(
        (QList<QVariant>{milk.name, milk.price, milk.costPrice, milk.stock, milk.category, *milk.unit, *milk.barcode}),
        (QList<QVariant>{"milk", 0.0, 3.0, 25.0, "ألبان", "قطعة", "6221000000017"}));
    // The new product opens with 20, and the later row that says 25 is logged as a change of 5, so
    // the movements add up to the stock.
    QCOMPARE(movementsOf(*milk.id), (QStringList{"adjustment 5", "opening_balance 20"}));
    QCOMPARE(stored("salt").name, QStringLiteral("Sea salt"));
    QCOMPARE(stored("salt").stock, -2.0);
    QVERIFY(std::any_of(m_categories->productCategories().begin(), m_categories->productCategories().end(),
                        [](const CategoryModel& category) { return category.name == u"ألبان"; }));
    QCOMPARE(inventory().products().size(), 4);
    QVERIFY(!inventory().isLoading() && !inventory().isImporting());
  }

  // Without a header the export's order applies from row 1; without the export's time the user is asked once, and
  // on no the stored products keep their stock while the rest of the row applies.
  void aFileWithoutItsExportTimeAsksOnceBeforeStock() {
    const QString path = workbook("plain.xlsx");
    {
      FixtureWorkbook book(path);
      // Without a header the columns are read as name, category, cost, price, stock, unit and
      // barcode, the order exportsTheCatalogue() checks.
      book.text(0, 0, "Rice");
      book.text(0, 1, "حبوب");
      book.number(0, 2, 10);
      book.number(0, 3, 20);
      book.number(0, 4, 7);
      book.text(0, 5, "كيس");
      book.text(1, 0, "Tea");
      book.number(1, 4, 1);
      book.text(2, 0, "Coffee");
      book.number(2, 4, 4);
    }
    QVERIFY(awaitTask(inventory().workbooks().importFile(path)));
    QCOMPARE(m_asked, 1);
    // The file says 7, but m_applyStock is false. The new unit is taken over all the same, because
    // the answer concerns the stock alone.
    QCOMPARE(stored("rice").stock, 5.0);
    QCOMPARE(*stored("rice").unit, QStringLiteral("كيس"));
    QCOMPARE(stored("tea").stock, 100.0);
    // A product that was not stored before has no stock to protect, so its quantity applies in
    // spite of the no.
    QCOMPARE(storedByName("Coffee")->stock, 4.0);
    QVERIFY(movementsOf("rice").isEmpty() && movementsOf("tea").isEmpty());
  }

  // The export read back changes nothing and logs no movement; a sale made after the export keeps its stock, and
  // the summary names the product.
  void anExportImportedAgainKeepsStockThatMovedSince() {
    QTemporaryDir shared;
    m_sharing.folder = shared.path();
    const QString path = awaitTask(inventory().workbooks().exportToExcel());
    // Sold after the export was written: the file says 100 and the store 98.
    awaitTask(repo->adjustProductStockAtomic("tea", "sale", "sale", QStringLiteral("w1"), -2, 10));
    // Counted after the sale, so an equal count at the end means the import itself queued nothing.
    const qsizetype operations = queued().size();
    QVERIFY(awaitTask(inventory().workbooks().importFile(path)));
    // The export carries its own time, so stock that moved later can be recognised without asking
    // the user.
    QCOMPARE(m_asked, 0);
    QCOMPARE(m_summaries, QStringList{QStringLiteral(
                              "تم الاستيراد بنجاح: تم إضافة 0 منتج جديد، وتحديث 3 منتج موجود.\nلم تُحدَّث كمية 1 "
                              "منتج لأن مخزونها تغيّر بعد تصدير الملف: Tea.")});
    QCOMPARE(stored("tea").stock, 98.0);
    QCOMPARE(movementsOf("tea"), QStringList{"sale -2"});
    QVERIFY(movementsOf("rice").isEmpty() && movementsOf("salt").isEmpty());
    QCOMPARE(queued().size(), operations);
  }

  void refusesWhatIsNoWorkbook_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("old binary format or encrypted")
        << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(512, '\0');
    // Plain text under an .xlsx name: the file is judged by its content, not by its ending.
    QTest::newRow("text") << QByteArray("الاسم,الكمية\nشاي,5\n");
  }
  void refusesWhatIsNoWorkbook() {
    QFETCH(QByteArray, bytes);
    QFile file(workbook("broken.xlsx"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    QVERIFY(!awaitTask(inventory().workbooks().importFile(file.fileName())));
    QCOMPARE(m_messages, QStringList{"خطأ: فشل استيراد الملف: يرجى التأكد من أن الملف بصيغة Excel صحيحة."});
    QVERIFY(m_summaries.isEmpty());
    QCOMPARE(inventory().products().size(), 3);
    // Both flags must be cleared after a failure too, or the next import would be turned away as
    // already running.
    QVERIFY(!inventory().isLoading() && !inventory().isImporting());
  }

  // One import at a time, by those who may; the menu's import starts with the file-open dialog for workbooks.
  void importsOneAtATimeFromTheChosenFile() {
    const QString path = workbook("one.xlsx");
    {
      FixtureWorkbook book(path);
      book.text(0, 0, "Coffee");
    }
    // The task runs up to its first wait as soon as it is called, so isImporting() is true on the
    // next line although nothing has been awaited.
    QCoro::Task<bool> first = inventory().workbooks().importFile(path);
    QVERIFY(inventory().isImporting());
    QVERIFY(!awaitTask(inventory().workbooks().importFile(path)));
    QVERIFY(awaitTask(std::move(first)));
    QCOMPARE(m_messages, QStringList{"تنبيه: يوجد استيراد قيد التنفيذ، يرجى الانتظار حتى ينتهي."});

    // init() cleared the chooser's file, so this is a dialog closed without a choice: the filter
    // shows that it was opened, and the number of summaries stays at 1.
    awaitTask(inventory().workbooks().importFromExcel());
    QCOMPARE(m_chooser.filters, QStringList{"Excel (*.xlsx)"});
    QCOMPARE(m_summaries.size(), 1);
    m_chooser.file = path;
    awaitTask(inventory().workbooks().importFromExcel());
    QCOMPARE(m_summaries.size(), 2);

    m_rights.clear();
    QVERIFY(!awaitTask(inventory().workbooks().importFile(path)));
    QCOMPARE(m_messages.last(), QStringLiteral("تنبيه: ليس لديك صلاحية إدارة المخزون"));
  }

  // Every live product in name order, numbers as numbers, the export's time recorded, the file shared.
  void exportsTheCatalogue() {
    const QDateTime before = QDateTime::currentDateTimeUtc();
    QTemporaryDir shared;
    // Set before the export, which asks for the folder while it runs.
    m_sharing.folder = shared.path();
    const QString path = awaitTask(inventory().workbooks().exportToExcel());
    QVERIFY(QFileInfo(path).fileName().startsWith("inventory_export_"));
    QVERIFY(QFile::exists(shared.filePath(QFileInfo(path).fileName())));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Read back with the program's own spreadsheet reader, so the check covers what an import
    // would see.
    const SpreadsheetBook book = readSpreadsheet(file.readAll());
    QCOMPARE(book.sheets.size(), 1);
    QCOMPARE(book.sheets[0].name, ProductSpreadsheet::kSheetName);
    // The writer leaves an empty text out: the barcode-less row ends at its unit.
    QList<QStringList> rows;
    for (const auto& row : book.sheets[0].rows) {
      QStringList cells;
      // A cell without a value becomes "-", so a gap inside a row would show in the comparison.
      for (const auto& cell : row) cells << cell.value_or("-");
      rows << cells;
    }
    // The columns after name and category are cost, price, stock, unit and barcode; Rice, for
    // example, costs 10 and sells at 20.
    QCOMPARE(rows, (QList<QStringList>{ProductSpreadsheet::headers(),
                                       {"Rice", "حبوب", "10", "20", "5", "قطعة"},
                                       {"Salt", "حبوب", "2", "4", "-2", "قطعة", "7000"},
                                       {"Tea", "مشروبات", "5", "10", "100", "قطعة", "6221"}}));
    const QDateTime exportedAt =
        QDateTime::fromString(book.properties.value(ProductSpreadsheet::kExportedAtProperty), Qt::ISODateWithMs);
    // A millisecond of slack is allowed at the lower end, since the time was stored as text in
    // milliseconds.
    QVERIFY(exportedAt >= before.addMSecs(-1) && exportedAt <= QDateTime::currentDateTimeUtc());
    QVERIFY(!inventory().isLoading());
  }
};

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(InventoryControllerTest)
#include "tst_inventory_controller.moc"
