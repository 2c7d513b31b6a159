#include <QMap>
#include <QRandomGenerator>
#include <cmath>

#include "core/clock.h"
#include "core/errors.h"
#include "core/utils/money.h"
#include "presentation/dashboard/home/dashboard_figures.h"
#include "repository_fixture.h"
#include "sale_lines.h"
#include "services/invoices/invoice_returns.h"
#include "services/repository/figure_reads.h"

namespace {

QJsonObject product(const QString& id, double stock, int factor = 1) {
  return {{"id", id}, {"name", id}, {"price", 7}, {"cost_price", 4}, {"stock", stock}, {"conversion_factor", factor}};
}

QJsonObject stockRow(const QString& warehouse, const QString& productId, double stock) {
  return {{"id", warehouse + productId}, {"warehouse_id", warehouse}, {"product_id", productId}, {"stock", stock}};
}

// A sale line in the product's cartons, written with the factor it was sold with.
SaleItemModel cartonLine(const QString& productId, double cartons, int factor) {
  SaleItemModel line = saleLine(productId, cartons, true);
  line.conversionFactor = factor;
  return line;
}

using Lines = QList<SaleItemModel>;
using ProductId = std::optional<QString>;

}  // namespace

Q_DECLARE_METATYPE(Lines)
Q_DECLARE_METATYPE(ProductId)

// A sale's stock as its write sees it, inside the store's transaction: the "no sale below stock" check against the
// selling warehouse's own stock, quantities kept exact to the thousandth, lines found by their product's id.
class CheckedSalesTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  SaleInvoice sell(const QList<SaleItemModel>& lines, std::optional<QString> warehouse = std::nullopt,
                   StockLimit limit = StockLimit::WarehouseStock) {
    SaleModel sale;
    sale.devicePrefix = QStringLiteral("A");
    sale.paymentType = QStringLiteral("cash");
    for (const SaleItemModel& line : lines) sale.total += Money::lineTotal(line.quantity, line.price);
    return awaitTask(repo->performAtomicSaleInsertion(std::move(warehouse), lines, sale, std::nullopt, limit));
  }
  double stock(const QString& id) { return cached("products", id)->value("stock").toDouble(); }
  // The warehouse's row of the product; -1 without one.
  double rowStock(const QString& warehouse, const QString& productId) {
    for (const QJsonObject& row : cachedTable("warehouse_stocks"))
      if (row.value("warehouse_id").toString() == warehouse && row.value("product_id").toString() == productId)
        return row.value("stock").toDouble();
    return -1;
  }
  // The refusal a sale's write gave, empty when it wrote.
  QString refusalOf(const std::exception_ptr& failure) {
    if (!failure) return {};
    try {
      std::rethrow_exception(failure);
    } catch (const StockShortageError& shortage) {
      return shortage.message();
    }
    return {};
  }

 private slots:
  void initTestCase() { setUpRepository(); }
  void init() {
    resetRepository();
    seed("warehouses", {{{"id", "wa"}, {"name", "A"}, {"is_default", true}}, {{"id", "wb"}, {"name", "B"}}});
  }

  // The selling warehouse's own stock bounds a sale: the default one's (its row, else its share of the total) when
  // none is chosen, never the product's total over all warehouses; pieces and cartons of a product count together.
  void aSaleIsCheckedAgainstItsWarehouse_data() {
    QTest::addColumn<QList<QJsonObject>>("rows");
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QString>("refusal");
    const QList<QJsonObject> split{stockRow("wa", "tea", 410), stockRow("wb", "tea", 90)};
    const QString shortOfA = QStringLiteral("المنتج tea غير متوفر بالكمية المطلوبة (المتوفر: 410.0)");
    QTest::newRow("no warehouse chosen: the default's 410 of 500")
        << split << QString() << Lines{saleLine("tea", 411)} << shortOfA;
    QTest::newRow("all the default holds") << split << QString() << Lines{saleLine("tea", 410)} << QString();
    QTest::newRow("the default chosen") << split << "wa" << Lines{saleLine("tea", 411)} << shortOfA;
    QTest::newRow("a branch's row") << split << "wb" << Lines{saleLine("tea", 91)}
                                    << QStringLiteral("المنتج tea غير متوفر بالكمية المطلوبة (المتوفر: 90.0)");
    QTest::newRow("the default's share without rows")
        << QList<QJsonObject>{} << QString() << Lines{saleLine("tea", 500)} << QString();
    QTest::newRow("a branch without a row holds nothing")
        << QList<QJsonObject>{} << "wb" << Lines{saleLine("tea", 1)}
        << QStringLiteral("المنتج tea غير متوفر بالكمية المطلوبة (المتوفر: 0.0)");
    QTest::newRow("cartons and pieces together")
        << split << "wb" << Lines{cartonLine("tea", 7, 12), saleLine("tea", 7)}
        << QStringLiteral("المنتج tea غير متوفر بالكمية المطلوبة (المتوفر: 90.0)");
  }
  void aSaleIsCheckedAgainstItsWarehouse() {
    QFETCH(QList<QJsonObject>, rows);
    QFETCH(QString, warehouse);
    QFETCH(Lines, lines);
    QFETCH(QString, refusal);
    seed("products", {product("tea", 500, 12)});
    seed("warehouse_stocks", rows);
    SaleModel sale;
    sale.paymentType = QStringLiteral("cash");
    const std::optional<QString> chosen = warehouse.isEmpty() ? std::nullopt : std::optional(warehouse);
    const std::exception_ptr failure =
        failureOf(repo->performAtomicSaleInsertion(chosen, lines, sale, std::nullopt, StockLimit::WarehouseStock));
    QCOMPARE(refusalOf(failure), refusal);
    QCOMPARE(cachedTable("sales").size(), refusal.isEmpty() ? 1 : 0);
    if (!refusal.isEmpty()) {
      QCOMPARE(stock("tea"), 500.0);
      QVERIFY(queued().isEmpty());
    }
  }

  // Two confirms of the same cart (a double tap, two windows) are checked one after the other inside the write: the
  // second finds what the first left, whatever the screen had read before either.
  void aSecondConfirmFindsWhatTheFirstTook() {
    seed("products", {product("tea", 10)});
    sell({saleLine("tea", 6)});
    QCOMPARE(refusalOf(failureOf(repo->performAtomicSaleInsertion(std::nullopt, {saleLine("tea", 6)}, SaleModel{},
                                                                  std::nullopt, StockLimit::WarehouseStock))),
             QStringLiteral("المنتج tea غير متوفر بالكمية المطلوبة (المتوفر: 4.0)"));
    QCOMPARE(stock("tea"), 4.0);
    // Without the limit the shop sells below stock.
    sell({saleLine("tea", 6)}, std::nullopt, StockLimit::None);
    QCOMPARE(stock("tea"), -2.0);
  }

  // An edit gives its own quantities back to the warehouse they came from only: kept in A, its 8 count again there;
  // moved to B, B's own 3 bound it.
  void anEditCountsItsOwnQuantitiesWhereTheyCameFrom_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("kept in A, all it took") << "wa" << 8.0 << QString();
    QTest::newRow("kept in A, one more than there is")
        << "wa" << 11.0 << "المنتج tea غير متوفر بالكمية المطلوبة (المتوفر: 10.0)";
    QTest::newRow("moved to B") << "wb" << 8.0 << "المنتج tea غير متوفر بالكمية المطلوبة (المتوفر: 3.0)";
    QTest::newRow("moved to B, within it") << "wb" << 3.0 << QString();
  }
  void anEditCountsItsOwnQuantitiesWhereTheyCameFrom() {
    QFETCH(QString, target);
    QFETCH(double, quantity);
    QFETCH(QString, refusal);
    seed("products", {product("tea", 13)});
    seed("warehouse_stocks", {stockRow("wa", "tea", 10), stockRow("wb", "tea", 3)});
    const SaleInvoice sold = sell({saleLine("tea", 8)}, QStringLiteral("wa"));
    QCOMPARE(rowStock("wa", "tea"), 2.0);
    SaleModel edited = sold.sale;
    edited.warehouseId = target;
    SaleItemModel line = sold.items[0];
    line.quantity = quantity;
    const std::exception_ptr failure =
        failureOf(repo->performAtomicSaleUpdate({line}, edited, sold.sale, StockLimit::WarehouseStock));
    QCOMPARE(refusalOf(failure), refusal);
    if (!refusal.isEmpty()) {
      QCOMPARE(rowStock("wa", "tea"), 2.0);
      QCOMPARE(rowStock("wb", "tea"), 3.0);
    }
  }

  // 15 pieces of a line sold in cartons of 11 come back as 15 pieces, not 14.999999999999998: the stock, the
  // warehouse row and the deltas sent are exact, and the till sells those 15 pieces again.
  void aReturnInPiecesOfACartonIsExact_data() {
    QTest::addColumn<int>("factor");
    QTest::addColumn<double>("pieces");
    QTest::newRow("15 of cartons of 11") << 11 << 15.0;
    QTest::newRow("5 of cartons of 3") << 3 << 5.0;
    QTest::newRow("1 of cartons of 49") << 49 << 1.0;
    QTest::newRow("29 of cartons of 30") << 30 << 29.0;
  }
  void aReturnInPiecesOfACartonIsExact() {
    QFETCH(int, factor);
    QFETCH(double, pieces);
    seed("products", {product("tea", 2.0 * factor, factor)});
    const SaleInvoice sold = sell({cartonLine("tea", 2, factor)});
    QCOMPARE(stock("tea"), 0.0);
    awaitTask(repo->returnSaleLine(*sold.items[0].id, pieces / factor, QString()));
    // Compared exactly: QCOMPARE's fuzzy comparison of doubles would take 14.999999999999998 for 15.
    QVERIFY(stock("tea") == pieces);
    QVERIFY(rowStock("wa", "tea") == pieces);
    for (const QueuedOperation& operation : queued())
      if (operation.operation == u"stock_delta") {
        const double delta = operation.payload.value("delta").toDouble();
        QVERIFY2(delta == std::round(delta), qPrintable(operation.text()));
      }
    sell({saleLine("tea", pieces)});
    QCOMPARE(stock("tea"), 0.0);
  }

  // A line names its product by id: renamed since, it is still that product, and another product that took its old
  // name is never taken for it; only a line without an id is found by name.
  void aLineFindsItsProductById_data() {
    QTest::addColumn<ProductId>("productId");
    QTest::addColumn<double>("teaStock");
    QTest::addColumn<double>("otherStock");
    QTest::newRow("by id, renamed") << ProductId("tea") << 6.0 << 10.0;
    QTest::newRow("by id, gone: nothing moves") << ProductId("gone") << 10.0 << 10.0;
    QTest::newRow("without an id, by name") << ProductId() << 10.0 << 6.0;
  }
  void aLineFindsItsProductById() {
    QFETCH(ProductId, productId);
    QFETCH(double, teaStock);
    QFETCH(double, otherStock);
    QJsonObject renamed = product("tea", 10);
    renamed.insert("name", "Tea Gold");
    QJsonObject other = product("other", 10);
    other.insert("name", "tea");  // the old name of tea, taken by another product
    seed("products", {renamed, other, {{"id", "gone"}, {"name", "tea"}, {"is_deleted", true}}});
    SaleItemModel line = saleLine("tea", 4);
    line.productId = productId;
    sell({line}, std::nullopt, StockLimit::None);
    QCOMPARE(stock("tea"), teaStock);
    QCOMPARE(stock("other"), otherStock);
  }

  // A purchase returned in full takes its cost back out of the average, and that cost travels as a product update:
  // the next pull cannot put the cost after the purchase back, and other devices see it.
  void aCostTakenBackIsQueued() {
    seed("products", {{{"id", "tea"}, {"name", "tea"}, {"stock", 10}, {"cost_price", 20}}});
    seed("persons", {{{"id", "s1"}, {"name", "s1"}, {"type", "supplier"}}});
    PurchaseModel purchase;
    purchase.supplierId = QStringLiteral("s1");
    purchase.total = 300;
    purchase.paymentType = QStringLiteral("credit");
    PurchaseItemModel line;
    line.productId = QStringLiteral("tea");
    line.productName = QStringLiteral("tea");
    line.quantity = 10;
    line.costPrice = 30;
    const PurchaseInvoice bought =
        awaitTask(repo->performAtomicPurchaseInsertion(std::nullopt, {line}, purchase, std::nullopt));
    QCOMPARE(cached("products", "tea")->value("cost_price").toDouble(), 25.0);
    const qsizetype before = queued().size();
    awaitTask(repo->returnPurchase(*bought.purchase.id));
    QCOMPARE(cached("products", "tea")->value("cost_price").toDouble(), 20.0);
    const QList<QueuedOperation> updates = ofTable(queued().mid(before), "products");
    const auto update = std::find_if(updates.begin(), updates.end(),
                                     [](const QueuedOperation& operation) { return operation.operation == u"update"; });
    QVERIFY(update != updates.end());
    QCOMPARE(update->payload.value("cost_price").toDouble(), 20.0);
    QVERIFY(!update->payload.contains("stock"));
  }

  // Random days of trade in cartons and pieces (sales, partial and full returns, edits, cancellations), one step a
  // day: after every step each product's stored stock is its opening stock plus the signed quantities of its live
  // movements, exactly; and each day's net sales are the sum of that day's events, the sales made on it less the
  // returns made on it, of sales not cancelled since, however their sales were returned later.
  void stockIsAlwaysItsMovements() {
    const QMap<QString, int> factors{{"tea", 11}, {"rice", 3}, {"salt", 1}};
    QList<QJsonObject> products;
    for (auto it = factors.cbegin(); it != factors.cend(); ++it) products << product(it.key(), 1000, it.value());
    seed("products", products);
    QRandomGenerator random(57);
    QList<SaleInvoice> sales;
    const QStringList ids = factors.keys();
    // The day's events by sale id: what was sold (+) and what went back (-) on it.
    const QDate firstDay(2024, 5, 1);
    QMap<int, QMultiMap<QString, double>> events;
    const auto dayFigureIsItsEvents = [&](int step) {
      const Period period = Periods::day(firstDay.addDays(step));
      double expected = 0;
      for (auto it = events[step].cbegin(); it != events[step].cend(); ++it) expected += it.value();
      const QList<SaleModel> stored = awaitTask(repo->getSales(std::nullopt, std::nullopt, false));
      QStringList saleIds;
      for (const SaleModel& sale : stored) saleIds << *sale.id;
      const double fromRecords = PeriodTrade::of(stored, awaitTask(repo->getMultiSaleItems(saleIds)), period).netSales;
      const double fromStore = PeriodTrade::of(awaitTask(FigureReads(*db).getSaleSums(period)), period).netSales;
      if (Money::round(fromRecords) != Money::round(expected) || Money::round(fromStore) != Money::round(expected))
        return QStringLiteral("day %1: %2 from the records, %3 from the store, %4 by its events")
            .arg(step)
            .arg(fromRecords)
            .arg(fromStore)
            .arg(expected);
      return QString();
    };
    const auto eachStockIsItsMovements = [&](int step) {
      for (const QString& id : ids) {
        double moved = 0;
        for (const QJsonObject& movement : cachedTable("item_movements"))
          if (movement.value("product_id").toString() == id && !movement.value("is_deleted").toBool())
            moved += movement.value("quantity").toDouble();
        if (stock(id) != Money::roundQuantity(1000 + moved))
          return QStringLiteral("step %1, %2: stock %3, movements %4").arg(step).arg(id).arg(stock(id)).arg(moved);
      }
      return QString();
    };
    for (int step = 0; step < 120; ++step) {
      Clock::setFixed(QDateTime(firstDay.addDays(step), QTime(9, 0)));
      const int action = random.bounded(sales.isEmpty() ? 1 : 5);
      if (action == 0) {
        QList<SaleItemModel> lines;
        for (int i = 0, count = 1 + random.bounded(3); i < count; ++i) {
          const QString id = ids.at(random.bounded(int(ids.size())));
          const bool cartons = factors.value(id) > 1 && random.bounded(2) == 1;
          lines << (cartons ? cartonLine(id, 1 + random.bounded(3), factors.value(id))
                            : saleLine(id, 1 + random.bounded(20)));
        }
        sales << sell(lines, std::nullopt, StockLimit::None);
        events[step].insert(*sales.last().sale.id, sales.last().sale.total);
      } else {
        const SaleInvoice& chosen = sales.at(random.bounded(int(sales.size())));
        const SaleModel stored = SaleModel::fromMap(*cached("sales", *chosen.sale.id));
        const QList<SaleItemModel> lines = awaitTask(repo->getSaleItems(*chosen.sale.id));
        const bool settled = stored.isDeleted || stored.isReturn;
        if (action == 1 && !settled) {
          const SaleItemModel& line = lines.at(random.bounded(int(lines.size())));
          const int factor = line.isSubUnit ? line.conversionFactor : 1;
          const int pieces = int(std::floor(Money::roundQuantity((line.quantity - line.returnedQuantity) * factor)));
          if (pieces >= 1) {
            const double refund =
                awaitTask(repo->returnSaleLine(*line.id, (1 + random.bounded(pieces)) / double(factor), QString()))
                    .refund;
            events[step].insert(*stored.id, -refund);
          }
        } else if (action == 2 && !settled) {
          awaitTask(repo->returnSale(*chosen.sale.id));
          events[step].insert(*stored.id, -stored.total);
        } else if (action == 3 && !settled) {
          awaitTask(repo->cancelSale(*chosen.sale.id));
          for (auto& day : events) day.remove(*stored.id);
        } else if (action == 4 && !settled) {
          QList<SaleItemModel> edited = lines;
          for (SaleItemModel& line : edited) line.quantity = line.returnedQuantity + 1 + random.bounded(5);
          awaitTask(repo->performAtomicSaleUpdate(edited, stored, stored));
        }
      }
      const QString drift = eachStockIsItsMovements(step);
      QVERIFY2(drift.isEmpty(), qPrintable(drift));
      const QString figure = dayFigureIsItsEvents(step);
      QVERIFY2(figure.isEmpty(), qPrintable(figure));
    }
    Clock::reset();
    for (int step = 0; step < 120; ++step) {
      const QString figure = dayFigureIsItsEvents(step);
      QVERIFY2(figure.isEmpty(), qPrintable(figure));
    }
  }
};

QTEST_GUILESS_MAIN(CheckedSalesTest)
#include "tst_checked_sales.moc"
