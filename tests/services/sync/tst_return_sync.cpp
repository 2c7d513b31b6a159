#include <QtTest>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "core/clock.h"
#include "sale_lines.h"
#include "services/rules/sale_profit.h"
#include "sync_device.h"

// A return made on one device of a store reaches the other with its next pull: the sale's new amounts and return
// stamp, the line's returned quantity, the refund row naming its sale and the stock, on the real local backend.
class ReturnSyncTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error())); }

  void init() {
    static int stores = 0;
    m_email = QStringLiteral("returns-%1@shop.example").arg(++stores);
    m_a = std::make_unique<SyncDevice>(m_fixture.ownerClient(m_email));
    auto second = m_fixture.client();
    awaitTask(second->auth()->signInWithPassword(m_email, QStringLiteral("secret-pass")));
    m_b = std::make_unique<SyncDevice>(std::move(second));
    m_fixture.backend.sql(
        QStringLiteral("insert into public.warehouses (id, user_id, name, is_default) values ('w1', '%1', 'الرئيسي', "
                       "true);"
                       "insert into public.products (id, user_id, name, price, cost_price, stock, conversion_factor) "
                       "values ('tea', '%1', 'شاي', 25, 10, 100, 12);"
                       "insert into public.persons (id, user_id, name, type, opening_balance, balance) "
                       "values ('c1', '%1', 'سامي', 'customer', 0, 0);"
                       "insert into public.profiles (id) values ('%1');")
            .arg(m_a->storeId()));
  }

  void cleanup() {
    m_a.reset();
    m_b.reset();
    Clock::reset();
  }

  void aPartialReturnReachesTheOtherDevice() {
    m_a->runCycle();
    SaleModel sale;
    sale.devicePrefix = QStringLiteral("A");
    sale.total = 90;
    sale.discount = 10;
    sale.amountPaid = 50;
    sale.paymentType = QStringLiteral("partial");
    sale.customerId = QStringLiteral("c1");
    SaleItemModel line = saleLine("tea", 4);
    line.price = 25;
    VaultTransactionModel payment;
    payment.amount = 50;
    payment.type = QStringLiteral("sale");
    payment.personId = QStringLiteral("c1");
    const auto written = awaitTask(m_a->repository().performAtomicSaleInsertion(std::nullopt, {line}, sale, payment));
    m_a->runCycle();
    m_b->runCycle();
    const QString saleId = *written.sale.id;
    QCOMPARE(m_b->cached("sales", saleId).value("total").toDouble(), 90.0);

    const auto returned = awaitTask(m_a->repository().returnSaleLine(*written.items[0].id, 2, "2.0 قطعة"));
    m_a->runCycle();
    m_b->runCycle();
    const QJsonObject pulled = m_b->cached("sales", saleId);
    QCOMPARE(pulled.value("total").toDouble(), 45.0);
    QCOMPARE(pulled.value("amount_paid").toDouble(), 45.0);
    QCOMPARE(pulled.value("discount").toDouble(), 5.0);
    QVERIFY(!pulled.value("returned_at").toString().isEmpty());
    QCOMPARE(m_b->cached("sale_items", *written.items[0].id).value("returned_quantity").toDouble(), 2.0);
    QCOMPARE(m_b->cached("products", "tea").value("stock").toDouble(), 98.0);
    QCOMPARE(m_b->cached("persons", "c1").value("balance").toDouble(), 0.0);
    const QList<VaultTransactionModel> rows = awaitTask(m_b->repository().getTransactions(QStringLiteral("c1")));
    const auto refund = std::find_if(rows.begin(), rows.end(),
                                     [](const VaultTransactionModel& row) { return row.type == u"sale_return"; });
    QVERIFY(refund != rows.end());
    QCOMPARE(refund->amount, -returned.cashRefund);
    QCOMPARE(refund->invoiceId, saleId);

    // The return's record travels with the sale, its time as the same instant.
    const QList<InvoiceReturn> recorded = SaleModel::fromMap(m_a->cached("sales", saleId)).returns;
    QCOMPARE(recorded.size(), 1);
    QCOMPARE(SaleModel::fromMap(pulled).returns, recorded);

    // An older build returns the rest in full: it sends the flag and the stamp, and its row keeps the record it
    // never read. The full return counts at its stamp with the total it took back.
    m_fixture.backend.sql(QStringLiteral("update public.sales set is_return = true, returned_at = now() + interval "
                                         "'1 day', updated_at = now() + interval '1 day' where id = '%1';")
                              .arg(saleId));
    m_b->runCycle();
    const SaleModel older = SaleModel::fromMap(m_b->cached("sales", saleId));
    QVERIFY(older.isReturn);
    QCOMPARE(older.returns, recorded);
    const SaleProfit::Figures figures = SaleProfit::of(older, awaitTask(m_b->repository().getSaleItems(saleId)));
    QCOMPARE(figures.returns.size(), 2);
    QCOMPARE(figures.returns[1].value, 45.0);
    QCOMPARE(figures.returns[1].at, *older.returnedAt);
    QCOMPARE(figures.soldValue, 90.0);
  }

 private:
  BackendClientFixture m_fixture;
  QString m_email;
  std::unique_ptr<SyncDevice> m_a;
  std::unique_ptr<SyncDevice> m_b;
};

QTEST_GUILESS_MAIN(ReturnSyncTest)
#include "tst_return_sync.moc"
