#include <QSemaphore>
#include <QtTest>

#include "presentation/inventory/products/inventory_controller.h"
#include "presentation/inventory/transfers/stock_transfer_form.h"
#include "presentation/inventory/warehouses/warehouse_controller.h"
#include "repository_fixture.h"

// The transfer form's rules on a real store: each line no more than the source holds, a product's lines merged,
// the typed quantity read by the money module, the target moved off a source chosen from it, the lines cleared by a
// new source, and an availability answer for a former choice dropped.
class StockTransferFormTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  std::unique_ptr<WarehouseController> m_warehouses;
  std::unique_ptr<InventoryController> m_inventory;

  // A form with the branch, which holds 4 of the tea, as its source and the tea chosen.
  std::unique_ptr<StockTransferForm> formFromTheBranch() {
    auto form = std::make_unique<StockTransferForm>(m_warehouses.get(), m_inventory.get(), nullptr);
    form->chooseSource("branch");
    form->chooseProduct("tea");
    awaitTask(form->refreshAvailable());
    return form;
  }

 private slots:
  void initTestCase() { setUpRepository(); }

  void init() {
    resetRepository();
    seed("warehouses", {{{"id", "main"}, {"name", "الرئيسي"}, {"is_default", true}},
                        {{"id", "branch"}, {"name", "الفرع"}},
                        {{"id", "store"}, {"name", "المخزن الخلفي"}}});
    seed("products", {{{"id", "tea"}, {"name", "شاي"}, {"stock", 10}, {"price", 5}},
                      {{"id", "sugar"}, {"name", "سكر"}, {"stock", 7}, {"price", 3}}});
    seed("warehouse_stocks", {{{"id", "r1"}, {"warehouse_id", "branch"}, {"product_id", "tea"}, {"stock", 4}}});
    const auto may = [](const QString&) { return true; };
    m_warehouses = std::make_unique<WarehouseController>(WarehouseServices{.repository = *repo, .may = may});
    m_inventory = std::make_unique<InventoryController>(InventoryServices{.repository = *repo, .may = may});
    awaitTask(m_warehouses->loadWarehouses());
    awaitTask(m_inventory->fetchProducts());
  }

  void cleanup() {
    m_inventory.reset();
    m_warehouses.reset();
  }

  void lines_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<double>("line");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("3 then 2 is past the 4 held")
        << "3"
        << "2" << 3.0 << "إجمالي الكمية للتحويل تتجاوز المتاح في المخزن المصدر";
    QTest::newRow("3 then 1 merges into 4") << "3"
                                            << "1" << 4.0 << "";
    QTest::newRow("blanks around and Arabic-Indic digits") << " 2 "
                                                           << "٢" << 4.0 << "";
    QTest::newRow("letters are no quantity") << "1"
                                             << "abc" << 1.0 << "يرجى إدخال كمية صحيحة أكبر من صفر";
    QTest::newRow("zero is no quantity") << "1"
                                         << "0" << 1.0 << "يرجى إدخال كمية صحيحة أكبر من صفر";
  }
  void lines() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(double, line);
    QFETCH(QString, refusal);
    auto form = formFromTheBranch();
    QCOMPARE(form->availableText(), QStringLiteral("المتاح: 4"));
    QVERIFY(form->addLine(first));
    // Each add leaves no product chosen, as the form shows it.
    QVERIFY(form->productId().isEmpty());
    form->chooseProduct("tea");
    awaitTask(form->refreshAvailable());
    QCOMPARE(form->addLine(second), refusal.isEmpty());
    QCOMPARE(form->message(), refusal);
    QCOMPARE(form->lines().size(), 1);
    QCOMPARE(form->lines()[0].quantity, line);
    QCOMPARE(form->heading(), QStringLiteral("الأصناف المحددة للتحويل (1)"));
  }

  void moreThanTheSourceHoldsIsRefusedWithTheFigure() {
    auto form = formFromTheBranch();
    QVERIFY(!form->addLine("5"));
    QCOMPARE(form->message(), QStringLiteral("الكمية المطلوبة أكبر من الرصيد المتاح في المخزن المصدر (4)"));
    form->chooseProduct({});
    QVERIFY(!form->addLine("1"));
    QCOMPARE(form->message(), QStringLiteral("يرجى اختيار المنتج المراد تحويله"));
  }

  // Choosing the target as the source moves the target to the first other warehouse, and the lines checked
  // against the old source are cleared.
  void aNewSourceMovesTheTargetAndClearsTheLines() {
    auto form = formFromTheBranch();
    form->chooseTarget("store");
    QVERIFY(form->addLine("2"));
    form->chooseSource("store");
    QCOMPARE(form->targetId(), QStringLiteral("main"));
    QVERIFY(form->lines().isEmpty());
    QCOMPARE(form->targets()->rowCount(), 2);
  }

  // The branch's 4 of the tea, asked for again, answers only after the choice has changed: the form never shows
  // that figure for the new choice, nor checks a line against it, and ends on the new choice's own.
  void aLateAvailabilityAnswerIsDropped_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("available");
    QTest::newRow("another source holding none") << "store"
                                                 << "tea"
                                                 << "المتاح: 0";
    QTest::newRow("another source holding more") << "main"
                                                 << "tea"
                                                 << "المتاح: 6";
    QTest::newRow("another product the branch lacks") << "branch"
                                                      << "sugar"
                                                      << "المتاح: 0";
    QTest::newRow("no product") << "branch"
                                << ""
                                << "";
  }
  void aLateAvailabilityAnswerIsDropped() {
    QFETCH(QString, source);
    QFETCH(QString, product);
    QFETCH(QString, available);
    QStringList shown;
    auto form = formFromTheBranch();
    // The worker is held, so the branch's answer, asked first, comes after the change below.
    QSemaphore gate;
    QCoro::Task<> held = db->runInTransaction([&gate](LocalStore&) { gate.acquire(); });
    QCoro::Task<> late = form->refreshAvailable();
    connect(form.get(), &StockTransferForm::changed, this, [&shown, &form] { shown << form->availableText(); });
    form->chooseSource(source);
    form->chooseProduct(product);
    const bool addedMeanwhile = form->addLine("1");
    gate.release();
    awaitTask(std::move(held));
    awaitTask(std::move(late));
    // Until the new choice's answer, nothing was available.
    QVERIFY(!addedMeanwhile);
    QTRY_COMPARE(form->availableText(), available);
    QVERIFY2(!shown.contains(QStringLiteral("المتاح: 4")), qPrintable(shown.join(" | ")));
  }

  // The default warehouse holds the product's total less the other rows, without a row of its own.
  void theDefaultWarehouseOffersItsShare() {
    auto form = std::make_unique<StockTransferForm>(m_warehouses.get(), m_inventory.get(), nullptr);
    form->chooseSource("main");
    form->chooseProduct("tea");
    awaitTask(form->refreshAvailable());
    QCOMPARE(form->available(), 6.0);
  }
};

QTEST_MAIN(StockTransferFormTest)
#include "tst_stock_transfer_form.moc"
