#include <QtTest>

#include "await_task.h"
#include "core/service_locator.h"
#include "pdf_probe.h"
#include "presentation/sales/pos/sales_controller.h"
#include "presentation/sales/quotations/quotation_documents.h"
#include "presentation/sales/quotations/quotations_controller.h"
#include "repository_fixture.h"
#include "sale_lines.h"
#include "services/documents/pdf_service.h"

namespace {

QJsonObject product(const QString& id, const QString& name, double stock, double price, const QString& category) {
  return {{"id", id},       {"name", name},         {"price", price}, {"cost_price", price / 2},
          {"stock", stock}, {"category", category}, {"unit", "علبة"}};
}

// The roll receipt laid out by the real document service without an account or a backend, kept in place of the
// printer.
struct LaidOutReceipts : QuotationDocuments {
  PdfService pdf{nullptr, nullptr, nullptr};
  QByteArray lastReceipt;
  std::optional<PersonModel> lastCustomer;
  QCoro::Task<> showQuotation(std::optional<PersonModel>, QList<SaleItemModel>, SaleModel) override { co_return; }
  QCoro::Task<> printReceipt(std::optional<PersonModel> customer, QList<SaleItemModel> lines,
                             SaleModel quotation) override {
    lastCustomer = customer;
    lastReceipt = co_await pdf.generateThermalQuotationReceipt(customer, lines, quotation);
  }
};

}  // namespace

// Quotations on a real store: numbering apart from sales, the cart's rules, one transaction for the header and its
// lines with no stock or money moving, a double save refused, conversion into the point of sale, and the roll
// receipt printed from the store alone.
class QuotationsControllerTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  LaidOutReceipts m_documents;
  std::unique_ptr<SalesController> m_sales;
  std::unique_ptr<QuotationsController> m_quotations;
  QStringList m_messages;
  bool m_maySell = true;

  QuotationsController& offers() { return *m_quotations; }
  ProductModel productOf(const QString& id) { return ProductModel::fromMap(*cached("products", id)); }
  // Saves, and waits for the list's reload that the save starts, so no read outlives the test's store.
  std::optional<SaleModel> save() {
    std::optional<SaleModel> saved = awaitTask(offers().saveQuotation());
    if (saved) waitForListed(*saved->id);
    return saved;
  }
  void waitForListed(const QString& id) {
    const auto listed = [&] {
      const QList<SaleModel>& list = offers().savedQuotations();
      return std::any_of(list.begin(), list.end(), [&](const SaleModel& sale) { return sale.id == id; });
    };
    QTRY_VERIFY(listed());
  }

 private slots:
  void initTestCase() { setUpRepository(); }

  void init() {
    resetRepository();
    seed("products", {product("p1", "شاي العروسة", 20, 10, "مشروبات"), product("p2", "سكر الأسرة", 0, 25, "بقالة"),
                      product("p3", "بن محوج", 5, 80, "مشروبات")});
    seed("persons", {{{"id", "c1"}, {"name", "سامي حداد"}, {"type", "customer"}, {"balance", 40}}});
    m_sales = std::make_unique<SalesController>(SalesServices{.repository = *repo, .maySell = [] { return true; }});
    awaitTask(m_sales->loadData());
    m_quotations = std::make_unique<QuotationsController>(QuotationsServices{.repository = *repo,
                                                                             .maySell = [this] { return m_maySell; },
                                                                             .documents = &m_documents,
                                                                             .sales = m_sales.get()});
    m_messages.clear();
    connect(m_quotations.get(), &QuotationsController::messageShown, this,
            [this](const QString& title, const QString& message) { m_messages << title + ": " + message; });
    awaitTask(offers().loadInitialData());
  }
  void cleanup() {
    m_quotations.reset();
    m_sales.reset();
    m_maySell = true;
  }

  // Products without stock are not offered for picking; the search and category narrow the rest.
  void picking() {
    QCOMPARE(offers().categories(), QStringList({"الكل", "مشروبات", "بقالة"}));
    QCOMPARE(offers().filteredProducts().size(), 2);
    offers().setSearchQuery("بن");
    QCOMPARE(offers().filteredProducts().size(), 1);
    offers().setSearchQuery("");
    offers().setSelectedCategory("بقالة");
    QVERIFY(offers().filteredProducts().isEmpty());
  }

  void theCartsRules() {
    offers().addToCart(productOf("p1"));
    QVERIFY(offers().setPrice(0, 9.5));
    offers().addToCart(productOf("p1"));
    QCOMPARE(offers().totalItems(), 1);
    QCOMPARE(offers().cart()->at(0).quantity, 2.0);
    QCOMPARE(offers().cart()->at(0).price, 9.5);
    QVERIFY(!offers().setPrice(0, -1));
    QCOMPARE(offers().cart()->at(0).price, 9.5);
    QVERIFY(!offers().setValidityDays(-3));
    QVERIFY(offers().setValidityDays(0));
    offers().addToCart(productOf("p3"));
    QCOMPARE(offers().cartTotal(), 99.0);
    offers().updateQuantity(1, -1);
    QCOMPARE(offers().totalItems(), 1);
  }

  // The first quotation is number 1 whatever sales exist; nothing but the quotation and its lines is written.
  void savingWritesTheQuotationAndItsLinesAlone() {
    seed("sales", {{{"id", "s1"}, {"serial_number", 7}, {"total", 10}, {"is_quotation", false}}});
    offers().addToCart(productOf("p1"));
    offers().addToCart(productOf("p1"));
    offers().addToCart(productOf("p3"));
    offers().selectCustomer(PersonModel::fromMap(*cached("persons", "c1")));
    QVERIFY(offers().setValidityDays(15));
    const std::optional<SaleModel> saved = save();
    QVERIFY(saved);
    QCOMPARE(saved->serialNumber, 1);
    QVERIFY(saved->isQuotation);
    QCOMPARE(saved->total, 100.0);
    QCOMPARE(saved->itemsCount, 2);
    QCOMPARE(saved->validityDays, 15);
    QCOMPARE(saved->amountPaid, 0.0);
    QCOMPARE(awaitTask(offers().getSaleItems(*saved->id)).size(), 2);
    QCOMPARE(cached("products", "p1")->value("stock").toDouble(), 20.0);
    QCOMPARE(cached("persons", "c1")->value("balance").toDouble(), 40.0);
    QVERIFY(cachedTable("vault_transactions").isEmpty());
    QCOMPARE(offers().totalItems(), 0);
    QCOMPARE(offers().customerName(), QString());
    QCOMPARE(offers().savedQuotations().size(), 1);

    offers().addToCart(productOf("p3"));
    QCOMPARE(save()->serialNumber, 2);
  }

  // A quotation is a sale document: without "sales" it is neither saved nor deleted, and the refusal is told.
  void quotationsNeedTheRightToSell() {
    offers().addToCart(productOf("p1"));
    const std::optional<SaleModel> kept = save();
    QVERIFY(kept);
    m_maySell = false;
    offers().addToCart(productOf("p3"));
    QVERIFY(!save());
    awaitTask(offers().deleteQuotation(*kept->id));
    const QString refusal = QStringLiteral("خطأ: ليس لديك صلاحية المبيعات");
    QCOMPARE(m_messages, (QStringList{refusal, refusal}));
    const QList<SaleModel> stored = awaitTask(repo->getSales(std::nullopt, true));
    QCOMPARE(stored.size(), 1);
    QVERIFY(!stored.first().isDeleted);
    QCOMPARE(offers().totalItems(), 1);  // the cart waits for someone who may save it
  }

  // A second save while the first runs is refused: one quotation is stored.
  void aDoubleSaveIsRefused() {
    offers().addToCart(productOf("p1"));
    QCoro::Task<std::optional<SaleModel>> first = offers().saveQuotation();
    QVERIFY(offers().isSaving());
    QVERIFY(!awaitTask(offers().saveQuotation()));
    const std::optional<SaleModel> saved = awaitTask(std::move(first));
    QVERIFY(saved);
    waitForListed(*saved->id);
    QCOMPARE(awaitTask(repo->getSales(std::nullopt, true)).size(), 1);
    QVERIFY(!awaitTask(offers().saveQuotation()));  // the cart is empty now
  }

  // The quotation's lines and customer fill the point of sale's cart, and an edit under way there ends.
  void convertingFillsTheCartAndEndsAnEdit() {
    const SaleModel sold =
        awaitTask(repo->performAtomicSaleInsertion(std::nullopt, {saleLine("p3", 1)}, SaleModel{}, std::nullopt)).sale;
    awaitTask(m_sales->cartImport()->loadSaleForEdit(sold));
    QVERIFY(m_sales->isEditMode());

    offers().addToCart(productOf("p1"));
    offers().addToCart(productOf("p1"));
    offers().selectCustomer(PersonModel::fromMap(*cached("persons", "c1")));
    const SaleModel quotation = *save();
    awaitTask(m_sales->loadData());
    awaitTask(offers().convertToSale(quotation));
    QVERIFY(!m_sales->isEditMode());
    QCOMPARE(m_sales->totalItems(), 1);
    QCOMPARE(m_sales->cart()->at(0).product.name, QStringLiteral("شاي العروسة"));
    QCOMPARE(m_sales->cart()->at(0).quantity, 2.0);
  }

  // Without a customer and with no backend to reach, the roll receipt is still laid out from the store.
  void printingWithoutACustomerOffline() {
    offers().addToCart(productOf("p3"));
    const SaleModel quotation = *save();
    awaitTask(offers().printThermalQuotation(quotation));
    QVERIFY(m_messages.isEmpty());
    QVERIFY(!m_documents.lastCustomer);
    QVERIFY(m_documents.lastReceipt.startsWith("%PDF"));
    QVERIFY(PdfProbe::containsWords(PdfProbe(m_documents.lastReceipt).text(), QStringLiteral("بن محوج")));
  }
};

QTEST_MAIN(QuotationsControllerTest)
#include "tst_quotations_controller.moc"
