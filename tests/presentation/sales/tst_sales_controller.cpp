#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <numeric>

#include "core/clock.h"
#include "core/utils/money.h"
#include "data/database/sqlite_connection.h"
#include "platform/key_value_store.h"
#include "presentation/sales/catalogue/warehouse_selection.h"
#include "presentation/sales/pos/sales_controller.h"
#include "presentation/sales/printing/sale_documents.h"
#include "repository_fixture.h"
#include "services/remote/shared_settings_service.h"
#include "services/settings/settings_service.h"
#include "test_account.h"

namespace {

QJsonObject product(const QString& id, double stock, double price = 5, int factor = 1, double wholesale = 0) {
  return {{"id", id},
          {"name", id},
          {"price", price},
          {"cost_price", 1},
          {"stock", stock},
          {"conversion_factor", factor},
          {"category", "عام"},
          {"price_wholesale", wholesale},
          {"barcode", "622" + id}};
}

// The documents a printing operation hands over, in place of the printer.
struct RecordedDocuments : SaleDocuments {
  struct Handed {
    std::optional<PersonModel> customer;
    QList<SaleItemModel> lines;
    SaleModel sale;
    std::optional<double> previousBalance;
  };
  QList<Handed> invoices;
  QList<Handed> receipts;

  QCoro::Task<> showInvoice(std::optional<PersonModel> customer, QList<SaleItemModel> lines, SaleModel sale,
                            std::optional<double> previousBalance) override {
    invoices << Handed{customer, lines, sale, previousBalance};
    co_return;
  }
  QCoro::Task<> printReceipt(std::optional<PersonModel> customer, QList<SaleItemModel> lines,
                             std::optional<double> previousBalance, SaleModel sale) override {
    receipts << Handed{customer, lines, sale, previousBalance};
    co_return;
  }
};

struct FixedWarehouse : WarehouseSelection {
  std::optional<QString> id;
  std::optional<QString> selectedWarehouseId() const override { return id; }
};

// The store's worker held at a job of the test's, so that the jobs sent meanwhile wait: answer() lets them all run
// and returns once they have (their answers posted, none taken yet), then holds the worker again. Which answers each
// turn of the event loop takes is then the test's to choose, however loaded the machine.
class HeldWorker {
 public:
  explicit HeldWorker(DatabaseWorker& worker) : m_worker(worker) { hold(); }
  ~HeldWorker() { m_gate->release(); }
  HeldWorker(const HeldWorker&) = delete;
  HeldWorker& operator=(const HeldWorker&) = delete;

  void answer() {
    m_gate->release();
    m_worker.submit([](SqliteConnection&) {}).waitForFinished();
    hold();
  }

 private:
  void hold() {
    m_gate = std::make_shared<QSemaphore>();
    m_worker.submit([gate = m_gate](SqliteConnection&) { gate->acquire(); });
  }

  DatabaseWorker& m_worker;
  std::shared_ptr<QSemaphore> m_gate;
};

}  // namespace

// The point of sale's controller on a real store: the cart's rules, completing a sale, the sales list's filters and
// figures, edits, returns, cancellation, printing and the rights each operation checks.
class SalesControllerTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> m_folder;
  std::unique_ptr<KeyValueStore> m_preferences;
  std::unique_ptr<TestAccount> m_account;
  std::unique_ptr<SharedSettingsService> m_shared;
  std::unique_ptr<SettingsService> m_settings;
  RecordedDocuments m_documents;
  FixedWarehouse m_warehouse;
  std::unique_ptr<SalesController> m_controller;
  QStringList m_messages;

  SalesController& pos() { return *m_controller; }
  void start() {
    m_controller = std::make_unique<SalesController>(SalesServices{
        .repository = *repo,
        .settings = m_settings.get(),
        .maySell = [this] { return m_account->auth.hasPermission(QStringLiteral("sales")); },
        .documents = &m_documents,
        .warehouse = &m_warehouse,
    });
    connect(m_controller.get(), &SalesController::messageShown, this,
            [this](const QString& title, const QString& message) { m_messages << title + ": " + message; });
    awaitTask(m_controller->loadData());
  }
  ProductModel productOf(const QString& id) {
    const auto& products = pos().catalogue()->products();
    return *std::find_if(products.begin(), products.end(), [&](const ProductModel& p) { return p.id == id; });
  }
  PersonModel customerOf(const QString& id) { return PersonModel::fromMap(*cached("persons", id)); }
  double stock(const QString& id) { return cached("products", id)->value("stock").toDouble(); }
  double balance(const QString& id) { return cached("persons", id)->value("balance").toDouble(); }
  double vaultSum() {
    double sum = 0;
    for (const QJsonObject& row : cachedTable("vault_transactions"))
      if (!row.value("is_deleted").toBool()) sum += row.value("amount").toDouble();
    return sum;
  }
  SaleModel sell(const QList<std::pair<QString, double>>& lines, const QString& type, std::optional<QString> customer,
                 double paid = 0) {
    for (const auto& [id, quantity] : lines) {
      pos().addToCart(productOf(id));
      pos().setQuantity(pos().totalItems() - 1, quantity);
    }
    if (customer) pos().setSelectedCustomer(customerOf(*customer));
    pos().setPaymentType(type);
    pos().setAmountPaid(paid);
    const std::optional<SaleModel> saved = awaitTask(pos().completeSale());
    if (!saved) return {};
    return *saved;
  }
  // Until nothing more is queued: the reloads the last writes started have run and the store answers at once.
  void drainStore() {
    for (int round = 0; round < 40; ++round) {
      QCoreApplication::processEvents();
      awaitTask(db->database().run([](SqliteConnection&) { return 0; }));
    }
  }
  void signInAs(const QJsonObject& profile) {
    if (m_account->auth.currentUser())
      m_account->setProfile(profile);
    else
      m_account->signIn(BackendUser{"me", "me@shop.example"}, profile);
  }

 private slots:
  void initTestCase() { setUpRepository(); }

  void init() {
    resetRepository();
    Clock::reset();
    // What the last test's services hold goes before what they hold on to.
    m_settings.reset();
    m_shared.reset();
    m_account.reset();
    m_folder = std::make_unique<QTemporaryDir>();
    m_preferences = std::make_unique<KeyValueStore>(m_folder->filePath("preferences.ini"));
    m_account = std::make_unique<TestAccount>(m_preferences.get());
    m_shared =
        std::make_unique<SharedSettingsService>(&m_account->backend, [this] { return m_account->auth.activeUserId(); });
    m_settings = std::make_unique<SettingsService>(*m_preferences, *m_shared, m_account->auth);
    awaitTask(m_settings->init());
    m_documents = {};
    m_warehouse.id.reset();
    m_messages.clear();
    signInAs({{"id", "me"}});
    seed("warehouses", {{{"id", "w1"}, {"name", "main"}, {"is_default", true}}});
    seed("persons", {{{"id", "c1"}, {"name", "Sami"}, {"type", "customer"}, {"opening_balance", 50}, {"balance", 50}}});
    seed("products", {product("tea", 30, 5, 12, 4), product("mint", 30, 5, 12), product("rice", 0)});
    start();
  }

  // The reloads a sale starts run on after the test, and a read of sales may start the repository's snapshot
  // backfill, a chain of store jobs: the worker answers in order, so once it has answered a job of ours several
  // times over with nothing else queued, nothing of this test waits on the repository that the next test replaces.
  void cleanup() {
    m_controller.reset();
    drainStore();
    Clock::reset();
  }

  // The cashier's cards come first: the catalogue, with its warehouse figures, is read before the sales and the
  // customers, which would otherwise hold it on the store's worker.
  void theCardsComeBeforeTheLists() {
    sell({{"tea", 1}}, "cash", std::nullopt);
    drainStore();
    SalesController opened(SalesServices{.repository = *repo,
                                         .settings = m_settings.get(),
                                         .maySell = [] { return true; },
                                         .warehouse = &m_warehouse});
    QStringList shown;
    const auto note = [&shown](const QString& what) {
      if (!shown.contains(what)) shown << what;
    };
    connect(opened.catalogue(), &SaleCatalogue::catalogueChanged, this, [&] {
      if (!opened.catalogue()->products().isEmpty()) note("cards");
    });
    connect(opened.history(), &SalesHistoryList::salesChanged, this, [&] { note("sales"); });
    connect(opened.saleCustomers(), &SaleCustomers::customersChanged, this, [&] { note("customers"); });
    awaitTask(opened.loadData());
    // The two lists come after the cards in either order: the sales' read may take a repair step first.
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.first(), QStringLiteral("cards"));
    QVERIFY(shown.contains(QStringLiteral("sales")) && shown.contains(QStringLiteral("customers")));
    QCOMPARE(opened.catalogue()->products().size(), 3);
  }

  // Two loads of the catalogue at once, the older answering last: it reads the figures of the warehouse chosen when
  // its warehouses came, one read more than the newer one, which finds none chosen and none in the store. The newer
  // read, made after the restock, stays shown with its figures.
  void anOlderLoadAnsweringLastLeavesTheNewerOne() {
    awaitTask(db->clearTableCache("warehouses"));
    SaleCatalogue till(*repo, m_settings.get(), &m_warehouse);
    m_warehouse.id = QStringLiteral("w2");
    {
      HeldWorker worker(db->database());
      QCoro::Task<> older = till.loadProducts();
      worker.answer();  // its products: rice at 0
      QCoro::Task<> restock = db->cacheRecords("products", {product("rice", 5)});
      QCoro::Task<> newer = till.loadProducts();
      QCoreApplication::sendPostedEvents();  // the older one asks for the warehouses
      worker.answer();                       // the restock; the newer one's products: rice at 5
      QCoreApplication::sendPostedEvents();  // the newer one asks for the warehouses; the older one, w2 chosen, for
                                             // the figures
      m_warehouse.id.reset();
      worker.answer();
      QCoreApplication::sendPostedEvents();  // the newer one lands, then the older one answers
      QVERIFY(newer.isReady() && older.isReady());
    }
    const std::optional<ProductModel> rice = till.productOfLine(QStringLiteral("rice"), QStringLiteral("rice"));
    QVERIFY(rice);
    QCOMPARE(rice->stock, 5.0);
    QCOMPARE(till.sellingStock(*rice), 5.0);
    QVERIFY(!till.stock().isStale());
  }

  // A carton line starts at the wholesale price of a carton, else the retail one, and its tier is read from its
  // price when the sale is saved.
  void cartonLinesTakeTheirPriceAndTier_data() {
    QTest::addColumn<QString>("productId");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("tier");
    QTest::newRow("with a wholesale price") << "tea" << 48.0 << "wholesale";
    QTest::newRow("without one") << "mint" << 60.0 << "retail";
  }

  void cartonLinesTakeTheirPriceAndTier() {
    QFETCH(QString, productId);
    QFETCH(double, price);
    QFETCH(QString, tier);
    pos().addToCart(productOf(productId), true);
    QCOMPARE(pos().cart()->at(0).price, price);
    QCOMPARE(pos().cart()->at(0).priceType, QStringLiteral("retail"));
    pos().setPaymentType("cash");
    const std::optional<SaleModel> saved = awaitTask(pos().completeSale());
    QVERIFY(saved);
    const QList<SaleItemModel> lines = awaitTask(repo->getSaleItems(*saved->id));
    QCOMPARE(lines[0].priceType, tier);
    QCOMPARE(lines[0].conversionFactor, 12);
  }

  // 30 pieces make 2 whole cartons of 12: the third is refused, naming them.
  void raisingACartonLineStopsAtTheWholeCartons() {
    pos().addToCart(productOf("tea"), true);
    pos().addToCart(productOf("tea"), true);
    QCOMPARE(pos().cart()->at(0).quantity, 2.0);
    pos().addToCart(productOf("tea"), true);
    QCOMPARE(pos().cart()->at(0).quantity, 2.0);
    QCOMPARE(m_messages.last(), QStringLiteral("تنبيه: الكمية تتجاوز المتوفر (2 كرتونة)"));
  }

  // Pieces and cartons of one product are checked together when the sale is saved: 12 + 20 of 30.
  void piecesAndCartonsTogetherCannotOversell() {
    pos().addToCart(productOf("tea"), true);
    pos().addToCart(productOf("tea"));
    QVERIFY(pos().setQuantity(1, 20));
    pos().setPaymentType("cash");
    QVERIFY(!awaitTask(pos().completeSale()));
    QCOMPARE(m_messages.last(),
             QStringLiteral("خطأ في المخزون: المنتج tea غير متوفر بالكمية المطلوبة (المتوفر: 30.0)"));
    QCOMPARE(stock("tea"), 30.0);
    QVERIFY(pos().setQuantity(1, 18));
    QVERIFY(awaitTask(pos().completeSale()));
    QCOMPARE(stock("tea"), 0.0);
  }

  // A scanner typing into the search box: the settled text is a barcode, the product goes in, the box empties.
  void aScanThroughTheSearchAddsAndClears() {
    Clock::setFixed(QDateTime::currentDateTime());
    pos().catalogue()->setProductSearch("622tea");
    QCOMPARE(pos().totalItems(), 0);
    Clock::advance(SalesController::kSearchDebounce.count());
    QTRY_COMPARE(pos().totalItems(), 1);
    QCOMPARE(pos().catalogue()->productSearch(), QString());
    QCOMPARE(pos().catalogue()->filteredCount(), 2);  // rice is out of stock
  }

  void quickSaleLinesNeverMerge() {
    pos().addCustomProductToCart("خدمة", "قطعة", 1, 10, 1);
    pos().addCustomProductToCart("خدمة", "قطعة", 1, 10, 1);
    QCOMPARE(pos().totalItems(), 2);
    QVERIFY(pos().setQuantity(0, 5000));
  }

  // The edited sale's own quantity counts as available: its 5 pieces may be sold again though the stock is 0.
  void anEditMayKeepWhatTheSaleTook() {
    seed("products", {product("rice", 5)});
    awaitTask(pos().catalogue()->loadProducts());
    const SaleModel sold = sell({{"rice", 5}}, "cash", std::nullopt);
    QCOMPARE(stock("rice"), 0.0);
    awaitTask(pos().catalogue()->loadProducts());
    awaitTask(pos().cartImport()->loadSaleForEdit(sold));
    QVERIFY(pos().isEditMode());
    QCOMPARE(pos().editedSaleQuantities().value("rice"), 5.0);
    QVERIFY(pos().setQuantity(0, 4));
    pos().addToCart(productOf("rice"));  // raised back to 5
    QCOMPARE(pos().cart()->at(0).quantity, 5.0);
    QVERIFY(!pos().setQuantity(0, 6));
  }

  void percentDiscount() {
    seed("products", {product("tea", 30, 100)});
    awaitTask(pos().catalogue()->loadProducts());
    pos().addToCart(productOf("tea"));
    pos().setDiscountType("percent");
    pos().setDiscount(12.5);
    pos().setPaymentType("cash");
    const std::optional<SaleModel> saved = awaitTask(pos().completeSale());
    QCOMPARE(saved->discount, 12.5);
    QCOMPARE(saved->total, 87.5);
    QCOMPARE(saved->amountPaid, 87.5);
  }

  // 100 sold, 30 paid by a customer owing 50: 50 before, 120 after, and a vault row of 30 naming the sale.
  void partialSaleStoresTheBalanceSnapshot() {
    seed("products", {product("tea", 30, 100)});
    awaitTask(pos().catalogue()->loadProducts());
    const SaleModel saved = sell({{"tea", 1}}, "partial", QStringLiteral("c1"), 30);
    QCOMPARE(saved.previousBalance, 50.0);
    QCOMPARE(saved.balanceAfter, 120.0);
    const QList<VaultTransactionModel> rows = awaitTask(repo->getTransactions(QStringLiteral("c1")));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].amount, 30.0);
    QCOMPARE(rows[0].invoiceId, saved.id);
    QCOMPARE(rows[0].notes, QStringLiteral("طريقة الدفع: نقداً"));
    QCOMPARE(balance("c1"), 120.0);
    // The point of sale is empty again and the payment type must be chosen anew.
    QCOMPARE(pos().totalItems(), 0);
    QVERIFY(!pos().selectedCustomer());
    QVERIFY(!pos().paymentType());
  }

  void checkoutRefusals_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("paid");
    QTest::addColumn<QString>("message");
    QTest::newRow("credit without a customer")
        << "credit" << 0.0 << 0.0 << "تنبيه: يجب اختيار عميل لعمليات البيع الآجل أو الجزئي";
    QTest::newRow("no payment type") << "" << 0.0 << 0.0 << "تنبيه: يرجى اختيار نوع الدفع لإتمام العملية";
    QTest::newRow("negative discount") << "cash" << -1.0 << 0.0 << "تنبيه: لا يمكن أن يكون الخصم سالباً";
  }

  void checkoutRefusals() {
    QFETCH(QString, type);
    QFETCH(double, discount);
    QFETCH(double, paid);
    QFETCH(QString, message);
    pos().addToCart(productOf("tea"));
    pos().setPaymentType(type);
    pos().setDiscount(discount);
    pos().setAmountPaid(paid);
    QVERIFY(!awaitTask(pos().completeSale()));
    QCOMPARE(m_messages.last(), message);
    QCOMPARE(cachedTable("sales").size(), 0);
    QCOMPARE(pos().totalItems(), 1);
  }

  void twoQuickConfirmsSaveOneSale() {
    pos().addToCart(productOf("tea"));
    pos().setPaymentType("cash");
    QCoro::Task<std::optional<SaleModel>> first = pos().completeSale();
    QCoro::Task<std::optional<SaleModel>> second = pos().completeSale();
    QVERIFY(awaitTask(std::move(first)));
    QVERIFY(!awaitTask(std::move(second)));
    QCOMPARE(cachedTable("sales").size(), 1);
  }

  // Saved unchanged, an edit of a partly returned sale leaves stock, vault and balance exactly as they were.
  void anUnchangedEditChangesNothing() {
    seed("products", {product("tea", 30, 25)});
    awaitTask(pos().catalogue()->loadProducts());
    pos().addToCart(productOf("tea"));
    QVERIFY(pos().setQuantity(0, 4));
    pos().setSelectedCustomer(customerOf("c1"));
    pos().setDiscount(10);
    pos().setPaymentType("partial");
    pos().setAmountPaid(50);
    const SaleModel sold = *awaitTask(pos().completeSale());
    const QList<SaleItemModel> lines = awaitTask(repo->getSaleItems(*sold.id));
    awaitTask(pos().returns()->processItemPartialReturn(lines[0], "baseUnit", 2));
    QCOMPARE(m_messages.last(), QStringLiteral("نجاح: تم إرجاع 2 قطعة من tea بنجاح"));
    const double stockBefore = stock("tea");
    const double vaultBefore = vaultSum();
    const double balanceBefore = balance("c1");
    QCOMPARE(balanceBefore, 50.0);

    awaitTask(pos().saleCustomers()->loadCustomers());
    awaitTask(pos().cartImport()->loadSaleForEdit(*awaitTask(repo->getSale(*sold.id))));
    QCOMPARE(pos().cart()->at(0).quantity, 2.0);
    const std::optional<SaleModel> saved = awaitTask(pos().completeSale());
    QVERIFY(saved);
    QCOMPARE(saved->total, 45.0);
    QCOMPARE(stock("tea"), stockBefore);
    QCOMPARE(vaultSum(), vaultBefore);
    QCOMPARE(balance("c1"), balanceBefore);
    QCOMPARE(awaitTask(repo->getSaleItems(*sold.id))[0].returnedQuantity, 2.0);
  }

  void editsEndCleanly() {
    const SaleModel sold = sell({{"tea", 1}}, "cash", std::nullopt);
    awaitTask(pos().cartImport()->loadSaleForEdit(sold));
    QVERIFY(!pos().clearCart());  // the screen asks first
    QVERIFY(pos().isEditMode());
    QCOMPARE(pos().totalItems(), 1);
    SaleModel quotation;
    quotation.isQuotation = true;
    SaleItemModel line;
    line.productName = QStringLiteral("mint");
    line.quantity = 2;
    line.price = 5;
    pos().cartImport()->importQuotation(quotation, {line});
    QVERIFY(!pos().isEditMode());
    QCOMPARE(pos().cart()->at(0).product.id, QStringLiteral("mint"));

    awaitTask(pos().cartImport()->loadSaleForEdit(sold));
    QVERIFY(pos().clearCart(true));
    QVERIFY(!pos().isEditMode());

    QJsonObject returned = sold.toMap();
    returned.insert("is_return", true);
    awaitTask(pos().cartImport()->loadSaleForEdit(SaleModel::fromMap(returned)));
    QVERIFY(!pos().isEditMode());
  }

  // Weeks start on Saturday; a range keeps its last day to the last millisecond; the figures leave out returns,
  // quotations and deleted sales.
  void filtersAndFigures() {
    const auto at = [](const char* text) { return *DateTime::parse(QString::fromLatin1(text)); };
    const auto saleOn = [](const QString& id, const DateTime& date, double total) {
      SaleModel sale;
      sale.id = id;
      sale.serialNumber = 1;
      sale.date = date;
      sale.total = total;
      sale.amountPaid = total;
      return sale.toMap();
    };
    QJsonObject returned = saleOn("returned", at("2024-03-09T10:00:00"), 7);
    returned.insert("is_return", true);
    QJsonObject quotation = saleOn("quotation", at("2024-03-09T10:00:00"), 11);
    quotation.insert("is_quotation", true);
    seed("sales",
         {saleOn("friday", at("2024-03-08T23:59:59.999"), 100), saleOn("saturday", at("2024-03-09T00:00:00"), 40),
          saleOn("sunday", at("2024-03-10T12:00:00"), 2), returned, quotation});
    Clock::setFixed(at("2024-03-10T12:00:00").toQDateTime());
    awaitTask(pos().history()->loadSales());

    pos().history()->filterSalesByDate("week", std::nullopt);
    QCOMPARE(pos().history()->filteredSales().size(), 4);
    QCOMPARE(pos().history()->statCount(), 2);
    QCOMPARE(pos().history()->statTotal(), 42.0);

    pos().history()->filterSalesByDateRange(QDate(2024, 3, 8), QDate(2024, 3, 8));
    QCOMPARE(pos().history()->filteredSales().size(), 1);
    QCOMPARE(pos().history()->filteredSales()[0].id, QStringLiteral("friday"));

    pos().history()->clearSaleDateFilter();
    QCOMPARE(pos().history()->statCount(), 3);
    QCOMPARE(pos().history()->statTotal(), 142.0);
    // Kept whole, the list shown is the list read, not a second copy of every sale.
    QVERIFY(pos().history()->filteredSales().isSharedWith(pos().history()->sales()));
  }

  // Cancelling takes back the open stock and this sale's rows only; the same sale is then refused again.
  void cancellationThroughTheController() {
    const SaleModel sold = sell({{"tea", 2}}, "partial", QStringLiteral("c1"), 4);
    QCOMPARE(balance("c1"), 56.0);
    awaitTask(pos().returns()->deleteSale(sold));
    QCOMPARE(m_messages.last(), "نجاح: تم حذف الفاتورة رقم " + sold.displayInvoiceNumber() + " بنجاح");
    QCOMPARE(stock("tea"), 30.0);
    QCOMPARE(vaultSum(), 0.0);
    QCOMPARE(balance("c1"), 50.0);
    awaitTask(pos().returns()->returnSale(sold));
    QCOMPARE(m_messages.last(), QStringLiteral("خطأ: لا يمكن إجراء مرتجع على هذه الفاتورة"));
  }

  // The documents print the sale's stored balance before it, never one worked out from today's balance.
  void printingHandsTheStoredSnapshot() {
    const SaleModel sold = sell({{"tea", 2}}, "credit", QStringLiteral("c1"));
    awaitTask(pos().printing()->printSaleInvoice(sold));
    awaitTask(pos().printing()->printThermalInvoice(sold));
    QCOMPARE(m_documents.invoices.size(), 1);
    QCOMPARE(m_documents.invoices[0].previousBalance, 50.0);
    QCOMPARE(m_documents.invoices[0].lines.size(), 1);
    QCOMPARE(m_documents.receipts[0].customer->id, QStringLiteral("c1"));
    QCOMPARE(m_documents.receipts[0].previousBalance, 50.0);
    m_settings->toggleShowCurrentBalanceInInvoice(false);
    awaitTask(pos().printing()->printSaleInvoice(sold));
    QVERIFY(!m_documents.invoices[1].previousBalance);
  }

  // Weighed lines: 27.75 at 0.25 is 6.9375 and at 0.5 is 13.875, printed 6.94 and 13.88. The sale stores what
  // those add up to (20.82, where the unrounded sum would give 20.81), and hands the printer the same figures.
  void weighedLinesAddUpAsPrinted() {
    seed("products", {product("cheese", 100, 0.25), product("olives", 100, 0.5)});
    awaitTask(pos().loadData());
    const SaleModel sold = sell({{"cheese", 27.75}, {"olives", 27.75}}, "cash", std::nullopt);
    QCOMPARE(sold.total, 20.82);
    QCOMPARE(SaleModel::fromMap(*cached("sales", *sold.id)).total, 20.82);
    awaitTask(pos().printing()->printSaleInvoice(sold));
    QCOMPARE(m_documents.invoices.size(), 1);
    double printed = 0;
    for (const SaleItemModel& line : m_documents.invoices[0].lines)
      printed += Money::lineTotal(line.quantity, line.price);
    QCOMPARE(Money::round(printed), m_documents.invoices[0].sale.total);
  }

  // A sale whose product was renamed since (here, or by a pull) is edited by its product's id: saved unchanged it
  // moves nothing (26 stays 26), and its line keeps the id.
  void anEditKeepsItsLinesProducts() {
    const SaleModel sold = sell({{"tea", 4}}, "cash", std::nullopt);
    QCOMPARE(stock("tea"), 26.0);
    QJsonObject renamed = *cached("products", "tea");
    renamed.insert("name", QStringLiteral("شاي ذهبي"));
    seed("products", {renamed});
    awaitTask(pos().catalogue()->loadProducts());
    QVERIFY(awaitTask(pos().cartImport()->loadSaleForEdit(sold)));
    QCOMPARE(pos().cart()->at(0).product.id, QStringLiteral("tea"));
    pos().setPaymentType("cash");
    QVERIFY(awaitTask(pos().completeSale()));
    QCOMPARE(stock("tea"), 26.0);
    QCOMPARE(awaitTask(repo->getSaleItems(*sold.id)).value(0).productId, QStringLiteral("tea"));
  }

  // A quotation's lines come into the cart by their product's id, renamed or not; a line whose product is gone is
  // named to the cashier; when none is left, nothing is imported and it says so.
  void aQuotationsLinesComeInById_data() {
    QTest::addColumn<QStringList>("products");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("message");
    QTest::newRow("renamed") << QStringList{"tea"} << 1 << QString();
    QTest::newRow("one gone") << QStringList{"tea", "gone"} << 1
                              << "تنبيه: لم تُضف المنتجات التالية إلى السلة لأنها غير موجودة في المخزون: قديم";
    QTest::newRow("all gone") << QStringList{"gone"} << 0
                              << "تنبيه: لم يُضف أي منتج إلى السلة: منتجات عرض السعر غير موجودة في المخزون";
  }
  void aQuotationsLinesComeInById() {
    QFETCH(QStringList, products);
    QFETCH(int, lines);
    QFETCH(QString, message);
    QJsonObject renamed = *cached("products", "tea");
    renamed.insert("name", QStringLiteral("شاي ذهبي"));
    seed("products", {renamed});
    awaitTask(pos().catalogue()->loadProducts());
    QList<SaleItemModel> quoted;
    for (const QString& id : products) {
      SaleItemModel line;
      line.productId = id;
      line.productName = id == u"tea" ? QStringLiteral("tea") : QStringLiteral("قديم");
      line.quantity = 2;
      line.price = 5;
      quoted << line;
    }
    m_messages.clear();
    QCOMPARE(pos().cartImport()->importQuotation(SaleModel{}, quoted), lines > 0);
    QCOMPARE(pos().totalItems(), lines);
    if (lines > 0) QCOMPARE(pos().cart()->at(0).product.id, QStringLiteral("tea"));
    QCOMPARE(m_messages.value(0), message);
  }

  // With no warehouse chosen the cart and the sale are bounded by the default warehouse's own stock (10), not by
  // the product's total over all warehouses (30).
  void withoutAChosenWarehouseTheDefaultsStockBounds() {
    seed("warehouses", {{{"id", "w2"}, {"name", "branch"}}});
    seed("warehouse_stocks", {{{"id", "r1"}, {"warehouse_id", "w1"}, {"product_id", "tea"}, {"stock", 10}},
                              {{"id", "r2"}, {"warehouse_id", "w2"}, {"product_id", "tea"}, {"stock", 20}}});
    awaitTask(pos().catalogue()->loadProducts());
    pos().addToCart(productOf("tea"));
    QVERIFY(!pos().setQuantity(0, 11));
    QVERIFY(pos().setQuantity(0, 10));
    pos().addToCart(productOf("tea"));
    QCOMPARE(pos().cart()->at(0).quantity, 10.0);
    QVERIFY(awaitTask(pos().completeSale()) == std::nullopt);  // no payment type yet
    pos().setPaymentType("cash");
    QVERIFY(awaitTask(pos().completeSale()));
    QCOMPARE(stock("tea"), 20.0);
  }

  // A sale being edited counts its own quantities only in the warehouse it took them from: moved to the branch,
  // which holds none, its 5 are not there to sell again.
  void anEditMovedToAnotherWarehouseDoesNotCountItsOwn() {
    seed("warehouses", {{{"id", "w2"}, {"name", "branch"}}});
    seed("products", {product("rice", 5)});
    awaitTask(pos().catalogue()->loadProducts());
    const SaleModel sold = sell({{"rice", 5}}, "cash", std::nullopt);
    m_warehouse.id = QStringLiteral("w2");
    awaitTask(pos().catalogue()->loadProducts());
    QVERIFY(awaitTask(pos().cartImport()->loadSaleForEdit(sold)));
    QVERIFY(!pos().setQuantity(0, 5));
    pos().setPaymentType("cash");
    QVERIFY(!awaitTask(pos().completeSale()));
    QCOMPARE(m_messages.last(),
             QStringLiteral("خطأ في المخزون: المنتج rice غير متوفر بالكمية المطلوبة (المتوفر: 0.0)"));
    QCOMPARE(stock("rice"), 0.0);
  }

  // 15 pieces returned off a line of cartons of 11 are 15 exactly: the message names 15 pieces, the stock is 15, and
  // the till sells those 15 pieces again.
  void aReturnInPiecesIsExact() {
    seed("products", {product("box", 22, 5, 11)});
    awaitTask(pos().catalogue()->loadProducts());
    pos().addToCart(productOf("box"), true);
    pos().addToCart(productOf("box"), true);
    pos().setPaymentType("cash");
    const SaleModel sold = *awaitTask(pos().completeSale());
    QCOMPARE(stock("box"), 0.0);
    const QList<SaleItemModel> lines = awaitTask(repo->getSaleItems(*sold.id));
    QVERIFY(awaitTask(pos().returns()->processItemPartialReturn(lines[0], "baseUnit", 15.0 / 11)));
    QCOMPARE(m_messages.last(), QStringLiteral("نجاح: تم إرجاع 15 قطعة من box بنجاح"));
    QVERIFY(stock("box") == 15.0);  // exactly: a fuzzy comparison would take 14.999999999999998 for 15
    awaitTask(pos().catalogue()->loadProducts());
    const SaleModel again = sell({{"box", 15}}, "cash", std::nullopt);
    QVERIFY(again.id);
    QCOMPARE(stock("box"), 0.0);
  }

  // A typed amount the money module refuses holds the sale back: it is never saved with the last amount that read.
  void aRefusedTypedAmountBlocksTheSale_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("amount paid") << "paid";
    QTest::newRow("discount") << "discount";
  }
  void aRefusedTypedAmountBlocksTheSale() {
    QFETCH(QString, field);
    pos().addToCart(productOf("tea"));
    pos().setSelectedCustomer(customerOf("c1"));
    pos().setPaymentType("partial");
    const auto type = [&](const QString& text) {
      if (field == u"paid")
        pos().setPaidAmountText(text);
      else
        pos().setDiscountText(text);
    };
    type("1");
    type("1,000");
    QVERIFY(!awaitTask(pos().completeSale()));
    QCOMPARE(m_messages.last(), "تنبيه: " + Money::messageFor(Money::ParseError::AmbiguousGrouping));
    QCOMPARE(cachedTable("sales").size(), 0);
    type("1");
    QVERIFY(awaitTask(pos().completeSale()));
  }

  // A staff member without "sales" is refused in each operation, whatever the screens offer.
  void staffWithoutTheRightIsRefused() {
    const SaleModel sold = sell({{"tea", 1}}, "cash", std::nullopt);
    signInAs(
        {{"id", "me"}, {"role", "employee"}, {"owner_id", "boss"}, {"permissions", QJsonObject{{"sales", false}}}});
    const qsizetype before = queued().size();
    pos().addToCart(productOf("tea"));
    pos().setPaymentType("cash");
    QVERIFY(!awaitTask(pos().completeSale()));
    awaitTask(pos().cartImport()->loadSaleForEdit(sold));
    QVERIFY(!pos().isEditMode());
    awaitTask(pos().returns()->returnSale(sold));
    awaitTask(pos().returns()->processItemPartialReturn(awaitTask(repo->getSaleItems(*sold.id))[0], "baseUnit", 1));
    awaitTask(pos().returns()->deleteSale(sold));
    QCOMPARE(queued().size(), before);
    QCOMPARE(m_messages.filter("ليس لديك صلاحية").size(), 5);
  }
};

QTEST_GUILESS_MAIN(SalesControllerTest)
#include "tst_sales_controller.moc"
