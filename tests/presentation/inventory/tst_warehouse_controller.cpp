#include <QJsonArray>

#include "backend_client_fixture.h"
#include "data/database/sqlite_connection.h"
#include "model_rows.h"
#include "presentation/inventory/transfers/transfer_history.h"
#include "presentation/inventory/warehouses/warehouse_controller.h"
#include "recorded_stock_documents.h"
#include "repository_fixture.h"
#include "services/remote/stock_transfer_service.h"
#include "services/remote/warehouse_service.h"

// The warehouse controller on a real store and the real local backend: what a warehouse holds (its row, else its
// share), transfers that move stock once even when sent again and that the source must cover, and deletes refused
// while a warehouse holds stock.
class WarehouseControllerTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  BackendClientFixture m_server;
  std::unique_ptr<BackendClient> m_owner;
  QString m_storeId;
  std::unique_ptr<WarehouseService> m_remoteWarehouses;
  std::unique_ptr<StockTransferService> m_remoteTransfers;
  RecordedStockDocuments m_documents;
  std::unique_ptr<WarehouseController> m_controller;
  QStringList m_messages;

  WarehouseController& warehouses() { return *m_controller; }

  void insert(const char* table, const QList<QJsonObject>& records) {
    QJsonArray array;
    for (const QJsonObject& record : records) array.append(record);
    awaitTask(m_owner->from(table).insert(array).execute());
  }
  double backendStock(const char* warehouse, const char* product) {
    const QJsonArray found = awaitTask(
        m_owner->from("warehouse_stocks").select().eq("warehouse_id", warehouse).eq("product_id", product).execute());
    return found.isEmpty() ? -1 : found.first()["stock"].toDouble();
  }
  // The same shop on the backend and in the store: a default warehouse A and a branch B, tea with 10 in all.
  void seedShop(double teaInA) {
    const QList<QJsonObject> shops{{{"id", "wa"}, {"name", "A"}, {"is_default", true}},
                                   {{"id", "wb"}, {"name", "B"}, {"is_default", false}}};
    insert("warehouses", shops);
    insert("products", {{{"id", "tea"}, {"name", "شاي"}, {"stock", 10}}});
    insert("warehouse_stocks", {{{"warehouse_id", "wa"}, {"product_id", "tea"}, {"stock", teaInA}}});
    seed("warehouses", shops);
    seed("products", {{{"id", "tea"}, {"name", "شاي"}, {"stock", 10}}});
    seed("warehouse_stocks", {{{"id", "r1"}, {"warehouse_id", "wa"}, {"product_id", "tea"}, {"stock", 10}}});
  }

 private slots:
  void initTestCase() {
    QVERIFY2(m_server.start(), qPrintable(m_server.backend.error()));
    m_owner = m_server.ownerClient(QStringLiteral("warehouses@shop.example"));
    m_storeId = m_owner->auth()->currentUser()->id;
    // A transfer names its creator's profile.
    const QJsonObject profile{{"id", m_storeId}, {"email", "warehouses@shop.example"}, {"shop_name", "متجر"}};
    awaitTask(m_owner->from("profiles").insert(profile).execute());
    setUpRepository(m_owner.get());
  }

  void init() {
    // Transfers name their warehouses, so the backend's tables go before the fixture replaces the warehouses.
    m_server.backend.sql(
        QStringLiteral("truncate public.warehouses, public.products, public.item_movements, public.warehouse_stocks, "
                       "public.stock_transfers, public.applied_stock_operations cascade"));
    resetRepository();
    m_remoteWarehouses = std::make_unique<WarehouseService>(
        m_owner.get(), [this] { return m_storeId; }, db);
    m_remoteTransfers = std::make_unique<StockTransferService>(m_owner.get(), db);
    m_documents = {};
    m_messages.clear();
    m_controller = std::make_unique<WarehouseController>(
        WarehouseServices{.repository = *repo,
                          .warehouses = m_remoteWarehouses.get(),
                          .transfers = m_remoteTransfers.get(),
                          .may = [](const QString& right) { return right == u"inventory"; },
                          .documents = &m_documents});
    connect(m_controller.get(), &WarehouseController::messageShown, this,
            [this](const QString& title, const QString& message) { m_messages << title + ": " + message; });
  }

  void cleanup() {
    m_controller.reset();
    m_remoteTransfers.reset();
    m_remoteWarehouses.reset();
    awaitTask(db->database().run([](SqliteConnection&) { return 0; }));
  }

  // A warehouse without a row holds its share: the default the total less the other rows, any other nothing.
  void aWarehouseWithoutARowHoldsItsShare_data() {
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QList<QJsonObject>>("rows");
    QTest::addColumn<double>("stock");
    const auto row = [](const QString& warehouse, double stock) {
      return QJsonObject{{"id", warehouse}, {"warehouse_id", warehouse}, {"product_id", "tea"}, {"stock", stock}};
    };
    QTest::newRow("the default, no rows") << "wa" << QList<QJsonObject>{} << 10.0;
    QTest::newRow("the default beside a branch's row") << "wa" << QList{row("wb", 4)} << 6.0;
    QTest::newRow("the default, its own row") << "wa" << QList{row("wa", 2)} << 2.0;
    QTest::newRow("a branch, no rows") << "wb" << QList<QJsonObject>{} << 0.0;
    QTest::newRow("the default, branches over the total") << "wa" << QList{row("wb", 12)} << 0.0;
  }

  void aWarehouseWithoutARowHoldsItsShare() {
    QFETCH(QString, selected);
    QFETCH(QList<QJsonObject>, rows);
    QFETCH(double, stock);
    seed("warehouses", {{{"id", "wa"}, {"name", "A"}, {"is_default", true}}, {{"id", "wb"}, {"name", "B"}}});
    seed("warehouse_stocks", rows);
    seed("products", {{{"id", "tea"}, {"name", "شاي"}, {"stock", 10}}});
    awaitTask(warehouses().loadWarehouses());
    QCOMPARE(warehouses().selectedWarehouse()->id, std::optional<QString>("wa"));
    for (const WarehouseModel& each : warehouses().warehouses())
      if (each.id == selected) warehouses().selectWarehouse(each);
    awaitTask(warehouses().loadSelectedWarehouseStocks());
    const ProductModel tea = awaitTask(repo->getProduct("tea")).value();
    QCOMPARE(warehouses().getProductStockForSelectedWarehouse(tea), stock);
    QCOMPARE(awaitTask(warehouses().stockInWarehouse("tea", selected)), stock);
  }

  // The store thinks A holds 10; the backend's A holds 3: the backend refuses under its lock, nothing moves, and
  // the form's transfer keeps its id. Once A holds enough, the same transfer goes through, once, and the history
  // shows it.
  void aTransferTheSourceNoLongerCoversIsRefusedThenMovesOnce() {
    seedShop(3);
    awaitTask(warehouses().loadWarehouses());
    const QList<StockTransferItemModel> lines{{.productId = "tea", .quantity = 5}};
    QVERIFY(!awaitTask(warehouses().executeStockTransfer("wa", "wb", lines, "")));
    QCOMPARE(m_messages.last(), QStringLiteral("خطأ: الكمية المطلوبة أكبر من الرصيد المتاح في المخزن المصدر (3)"));
    QCOMPARE(backendStock("wa", "tea"), 3.0);
    QCOMPARE(backendStock("wb", "tea"), -1.0);
    const std::optional<QString> pending = warehouses().pendingTransferId();
    QVERIFY(pending);

    m_server.backend.sql("update public.warehouse_stocks set stock = 8 where warehouse_id = 'wa'");
    QVERIFY(awaitTask(warehouses().executeStockTransfer("wa", "wb", lines, "")));
    QCOMPARE(backendStock("wa", "tea"), 3.0);
    QCOMPARE(backendStock("wb", "tea"), 5.0);
    QVERIFY(!warehouses().pendingTransferId());
    QCOMPARE(warehouses().transfers().size(), 1);
    QCOMPARE(warehouses().transfers().first().id, pending);
    // The history's card of it.
    TransferHistory history(&warehouses());
    const QList<QVariantMap> cards = rowsOf(history.transfers());
    QCOMPARE(cards.size(), 1);
    const QVariantMap card = cards.first();
    QCOMPARE(card.value("from").toString(), QStringLiteral("A"));
    QCOMPARE(card.value("to").toString(), QStringLiteral("B"));
    QCOMPARE(card.value("count").toString(), QStringLiteral("الأصناف المحولة (1):"));
    const QVariantMap line = card.value("lines").toList().value(0).toMap();
    QCOMPARE(line.value("name").toString(), QStringLiteral("شاي"));
    QCOMPARE(line.value("quantityText").toString(), QStringLiteral("الكمية: 5"));

    // The same transfer sent again under its id (an answer that was lost) moves nothing more.
    StockTransferModel again{.fromWarehouseId = "wa", .toWarehouseId = "wb"};
    again.id = pending;
    again.items = lines;
    QCOMPARE(awaitTask(m_remoteTransfers->createStockTransfer(again)), std::nullopt);
    QCOMPARE(backendStock("wa", "tea"), 3.0);
    QCOMPARE(backendStock("wb", "tea"), 5.0);
  }

  // The form's first try is refused (A holds 3) and keeps its id; its answer then gets lost after the backend took
  // it under that id (A 8 left, B 5). A retry that sends the same is that transfer: it moves nothing more. A retry
  // that sends anything else (another target, line or notes) is another transfer under a new id and moves its own.
  void aRetryIsTheSameTransferOnlyWhenItSendsTheSame_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<bool>("same");
    QTest::newRow("the same again") << "wb" << 5.0 << "" << true;
    QTest::newRow("another target") << "wc" << 5.0 << "" << false;
    QTest::newRow("another quantity") << "wb" << 4.0 << "" << false;
    QTest::newRow("notes added") << "wb" << 5.0 << "للفرع" << false;
  }
  void aRetryIsTheSameTransferOnlyWhenItSendsTheSame() {
    QFETCH(QString, target);
    QFETCH(double, quantity);
    QFETCH(QString, notes);
    QFETCH(bool, same);
    seedShop(3);
    insert("warehouses", {{{"id", "wc"}, {"name", "C"}, {"is_default", false}}});
    seed("warehouses", {{{"id", "wc"}, {"name", "C"}, {"is_default", false}}});
    awaitTask(warehouses().loadWarehouses());
    const QList<StockTransferItemModel> first{{.productId = "tea", .quantity = 5}};
    QVERIFY(!awaitTask(warehouses().executeStockTransfer("wa", "wb", first, "")));
    const std::optional<QString> pending = warehouses().pendingTransferId();
    QVERIFY(pending);
    m_server.backend.sql("update public.warehouse_stocks set stock = 13 where warehouse_id = 'wa'");
    StockTransferModel lost{.fromWarehouseId = "wa", .toWarehouseId = "wb"};
    lost.id = pending;
    lost.items = first;
    QCOMPARE(awaitTask(m_remoteTransfers->createStockTransfer(lost)), std::nullopt);
    QCOMPARE(backendStock("wa", "tea"), 8.0);

    QVERIFY(awaitTask(
        warehouses().executeStockTransfer("wa", target, {{.productId = "tea", .quantity = quantity}}, notes)));
    QCOMPARE(m_messages.last(), QStringLiteral("تم بنجاح: تم تنفيذ التحويل المخزني بنجاح"));
    const QStringList ids = [this] {
      QStringList found;
      for (const StockTransferModel& transfer : warehouses().transfers()) found << transfer.id.value_or(QString());
      return found;
    }();
    QCOMPARE(ids.size(), same ? 1 : 2);
    QVERIFY(ids.contains(*pending));
    QCOMPARE(backendStock("wa", "tea"), same ? 8.0 : 8.0 - quantity);
    QCOMPARE(backendStock(qPrintable(target), "tea"), same ? 5.0 : (target == u"wb" ? 5.0 : 0.0) + quantity);
  }

  // The backend knows a transfer id by its contents: the same id sent with other lines is refused, and nothing
  // moves; the device is never told that a transfer it did not make went through.
  void aTransferIdUsedForOtherContentsIsRefused() {
    seedShop(10);
    awaitTask(warehouses().loadWarehouses());
    QVERIFY(awaitTask(warehouses().executeStockTransfer("wa", "wb", {{.productId = "tea", .quantity = 2}}, "")));
    StockTransferModel other{.fromWarehouseId = "wa", .toWarehouseId = "wb"};
    other.id = warehouses().transfers().first().id;
    other.items = {{.productId = "tea", .quantity = 3}};
    QCOMPARE(awaitTask(m_remoteTransfers->createStockTransfer(other)),
             std::optional<QString>(QStringLiteral("رقم التحويل مستخدم لتحويل آخر، أعد المحاولة")));
    QCOMPARE(backendStock("wa", "tea"), 8.0);
    QCOMPARE(backendStock("wb", "tea"), 2.0);
  }

  // Checked before anything is sent: lines of one product are summed against what the source holds.
  void linesAreCheckedBeforeSending_data() {
    QTest::addColumn<QList<double>>("quantities");
    QTest::addColumn<QString>("message");
    QTest::newRow("none") << QList<double>{} << "تنبيه: يرجى إضافة صنف واحد على الأقل للتحويل";
    QTest::newRow("zero") << QList<double>{0} << "تنبيه: يرجى إدخال كمية صحيحة أكبر من صفر";
    QTest::newRow("not a number") << QList<double>{qQNaN()} << "تنبيه: يرجى إدخال كمية صحيحة أكبر من صفر";
    QTest::newRow("summed over") << QList<double>{6, 5}
                                 << "تنبيه: إجمالي الكمية للتحويل تتجاوز المتاح في المخزن المصدر";
  }

  void linesAreCheckedBeforeSending() {
    QFETCH(QList<double>, quantities);
    QFETCH(QString, message);
    seedShop(10);
    awaitTask(warehouses().loadWarehouses());
    QList<StockTransferItemModel> lines;
    for (double quantity : quantities) lines << StockTransferItemModel{.productId = "tea", .quantity = quantity};
    QVERIFY(!awaitTask(warehouses().executeStockTransfer("wa", "wb", lines, "")));
    QCOMPARE(m_messages.last(), message);
    QCOMPARE(backendStock("wa", "tea"), 10.0);
    QVERIFY(!warehouses().pendingTransferId());
  }

  void aWarehouseHoldingStockIsNotDeleted() {
    seedShop(10);
    seed("warehouse_stocks", {{{"id", "r2"}, {"warehouse_id", "wb"}, {"product_id", "tea"}, {"stock", 2}}});
    awaitTask(warehouses().loadWarehouses());
    QVERIFY(!awaitTask(warehouses().deleteWarehouse("wb")));
    QCOMPARE(m_messages.last(), QStringLiteral("تنبيه: لا يمكن حذف مخزن يحتوي على مخزون، يرجى تحويل المخزون منه أولاً"));
    seed("warehouse_stocks", {{{"id", "r2"}, {"warehouse_id", "wb"}, {"product_id", "tea"}, {"stock", 0}}});
    QVERIFY(awaitTask(warehouses().deleteWarehouse("wb")));
    QCOMPARE(warehouses().warehouses().size(), 1);
  }

  void printingHandsOverTheHistory() {
    QVERIFY(!awaitTask(warehouses().printTransfersHistory()));
    QCOMPARE(m_messages.last(), QStringLiteral("تنبيه: لا توجد تحويلات مخزنية للطباعة"));
    seedShop(10);
    awaitTask(warehouses().loadWarehouses());
    QVERIFY(awaitTask(warehouses().executeStockTransfer("wa", "wb", {{.productId = "tea", .quantity = 1}}, "")));
    QVERIFY(awaitTask(warehouses().printTransfersHistory()));
    QCOMPARE(m_documents.transfers.value(0).size(), 1);
  }
};

QTEST_GUILESS_MAIN(WarehouseControllerTest)
#include "tst_warehouse_controller.moc"
