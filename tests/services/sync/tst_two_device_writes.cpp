#include <QtTest>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "core/clock.h"
#include "sync_device.h"

// Writes that two devices of one store make of the same records, on the real local backend: an expense deleted on
// both (one with a stale copy) gives its money back once, and the cost a purchase return takes back reaches the other
// device and survives the next pull on its own.
class TwoDeviceWritesTest : public QObject {
  Q_OBJECT

  // The live vault rows the device holds, summed.
  static double vaultSum(SyncDevice& device) {
    double sum = 0;
    for (const VaultTransactionModel& row : awaitTask(device.repository().getTransactions())) sum += row.amount;
    return sum;
  }

 private slots:
  void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error())); }

  void init() {
    static int stores = 0;
    m_email = QStringLiteral("two-devices-%1@shop.example").arg(++stores);
    m_a = std::make_unique<SyncDevice>(m_fixture.ownerClient(m_email));
    auto second = m_fixture.client();
    awaitTask(second->auth()->signInWithPassword(m_email, QStringLiteral("secret-pass")));
    m_b = std::make_unique<SyncDevice>(std::move(second));
    // Each test's store names its records with the same ids: the last test's rows go first.
    m_fixture.backend.sql(
        QStringLiteral("truncate public.warehouses, public.products, public.persons, public.expenses, "
                       "public.vault_transactions, public.purchases, public.purchase_items, public.item_movements, "
                       "public.warehouse_stocks, public.applied_stock_operations cascade"));
    m_fixture.backend.sql(
        QStringLiteral("insert into public.warehouses (id, user_id, name, is_default) values ('w1', '%1', 'الرئيسي', "
                       "true);"
                       "insert into public.products (id, user_id, name, price, cost_price, stock) "
                       "values ('tea', '%1', 'شاي', 30, 20, 10);"
                       "insert into public.persons (id, user_id, name, type, opening_balance, balance) "
                       "values ('s1', '%1', 'المورد', 'supplier', 0, 0);"
                       "insert into public.vault_transactions (id, user_id, title, amount, type, date) "
                       "values ('open', '%1', 'رصيد', 1000, 'add_cash', now());"
                       "insert into public.profiles (id) values ('%1');")
            .arg(m_a->storeId()));
  }

  void cleanup() {
    m_a.reset();
    m_b.reset();
    Clock::reset();
  }

  // Both devices hold the rent of 100 (vault 900). A deletes it and sends; B, not having pulled, deletes its own
  // copy too. Each wrote the reversal under the expense's own id, so the backend keeps one: 1,000 on both devices.
  void anExpenseDeletedOnBothDevicesComesBackOnce() {
    m_a->runCycle();
    ExpenseModel rent;
    rent.title = QStringLiteral("إيجار");
    rent.amount = 100;
    awaitTask(m_a->repository().addExpense(rent));
    m_a->runCycle();
    m_b->runCycle();
    const QList<ExpenseModel> onB = awaitTask(m_b->repository().getExpenses());
    QCOMPARE(onB.size(), 1);
    QCOMPARE(vaultSum(*m_b), 900.0);

    awaitTask(m_a->repository().deleteExpense(*onB.first().id));
    m_a->runCycle(false, false);
    awaitTask(m_b->repository().deleteExpense(*onB.first().id));
    m_b->runCycle();
    m_a->runCycle();
    QCOMPARE(vaultSum(*m_a), 1000.0);
    QCOMPARE(vaultSum(*m_b), 1000.0);
    QCOMPARE(m_fixture.backend
                 .sql(QStringLiteral("select count(*) from public.vault_transactions where user_id = '%1' and type = "
                                     "'expense_reversal' and not is_deleted")
                          .arg(m_a->storeId()))
                 .trimmed(),
             QStringLiteral("1"));
  }

  // A buys 10 tea at 30 over 10 at 20 (cost 25) and returns the purchase in full: the cost goes back to 20 on A,
  // stays 20 after A's next pull, and B reads 20 too.
  void aCostTakenBackReachesTheOtherDevice() {
    m_a->runCycle();
    PurchaseModel purchase;
    purchase.supplierId = QStringLiteral("s1");
    purchase.total = 300;
    purchase.paymentType = QStringLiteral("credit");
    PurchaseItemModel line;
    line.productId = QStringLiteral("tea");
    line.productName = QStringLiteral("شاي");
    line.quantity = 10;
    line.costPrice = 30;
    const auto bought =
        awaitTask(m_a->repository().performAtomicPurchaseInsertion(std::nullopt, {line}, purchase, std::nullopt));
    m_a->runCycle();
    QCOMPARE(m_a->cached("products", "tea").value("cost_price").toDouble(), 25.0);
    awaitTask(m_a->repository().returnPurchase(*bought.purchase.id));
    m_a->runCycle();
    m_a->runCycle(true);
    m_b->runCycle();
    QCOMPARE(m_a->cached("products", "tea").value("cost_price").toDouble(), 20.0);
    QCOMPARE(m_b->cached("products", "tea").value("cost_price").toDouble(), 20.0);
    QCOMPARE(m_b->cached("products", "tea").value("stock").toDouble(), 10.0);
  }

 private:
  BackendClientFixture m_fixture;
  QString m_email;
  std::unique_ptr<SyncDevice> m_a;
  std::unique_ptr<SyncDevice> m_b;
};

QTEST_GUILESS_MAIN(TwoDeviceWritesTest)
#include "tst_two_device_writes.moc"
