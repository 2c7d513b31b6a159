#include "core/clock.h"
#include "data/database/sqlite_connection.h"
#include "presentation/purchases/accounts/supplier_accounts.h"
#include "presentation/purchases/accounts/supplier_details_controller.h"
#include "presentation/purchases/printing/purchase_documents.h"
#include "repository_fixture.h"

namespace {

// What the account hands over to be printed, in place of the documents.
struct RecordedDocuments : PurchaseDocuments {
  QList<AccountStatement> statements;
  QList<QList<InvoiceWithLines>> reports;

  QCoro::Task<> showInvoice(QList<PurchaseItemModel>, std::optional<double>, PurchaseModel,
                            std::optional<PersonModel>) override {
    co_return;
  }
  QCoro::Task<> printReceipt(QList<PurchaseItemModel>, std::optional<double>, PurchaseModel,
                             std::optional<PersonModel>) override {
    co_return;
  }
  QCoro::Task<> shareInvoice(QList<PurchaseItemModel>, std::optional<double>, PurchaseModel,
                             std::optional<PersonModel>) override {
    co_return;
  }
  QCoro::Task<> printVoucher(QString, std::optional<double>, VaultTransactionModel) override { co_return; }
  QCoro::Task<> showStatement(PersonModel, std::optional<Period>, AccountStatement statement) override {
    statements << statement;
    co_return;
  }
  QCoro::Task<> showSelectedInvoices(PersonModel, QList<InvoiceWithLines> invoices) override {
    reports << invoices;
    co_return;
  }
};

QCoro::Task<std::optional<bool>> answer(std::optional<bool> given) {
  co_return given;
}

ProductModel productOf(const QJsonObject& map) {
  return ProductModel::fromMap(map);
}

}  // namespace

// A supplier account on a real store: the purchase cart and its saving, edits, ledger rows, the supplier's
// deletion, the statement handed to the documents, and the accounts shared by the screens of one supplier.
class SupplierDetailsControllerTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  RecordedDocuments m_documents;
  std::unique_ptr<SupplierAccounts> m_accounts;
  SupplierDetailsController* m_account = nullptr;
  QStringList m_messages;
  // The answer the user gives to the account's questions (none: the question is closed), and the questions asked.
  std::optional<bool> m_answer;
  QList<Question> m_questions;

  SupplierDetailsController& account() { return *m_account; }
  SupplierDetailsController* build(PersonModel supplier, std::optional<QString> editId) {
    auto* controller = new SupplierDetailsController(SupplierServices{.repository = *repo,
                                                                      .mayBuy = [] { return true; },
                                                                      .mayManageVault = [] { return true; },
                                                                      .documents = &m_documents,
                                                                      .ask =
                                                                          [this](Question question) {
                                                                            m_questions << question;
                                                                            return answer(m_answer);
                                                                          }},
                                                     std::move(supplier), std::move(editId));
    connect(controller, &SupplierDetailsController::messageShown, this,
            [this](const QString& title, const QString& message) { m_messages << title + ": " + message; });
    return controller;
  }
  PersonModel supplier() { return PersonModel::fromMap(*cached("persons", "s1")); }
  QJsonObject product(const QString& id) { return *cached("products", id); }
  double balance() { return cached("persons", "s1")->value("balance").toDouble(); }
  QList<VaultTransactionModel> liveRows() {
    QList<VaultTransactionModel> rows;
    for (const QJsonObject& row : cachedTable("vault_transactions"))
      if (!row.value("is_deleted").toBool()) rows << VaultTransactionModel::fromMap(row);
    return rows;
  }
  std::optional<PurchaseModel> save(const QString& payment) {
    account().setPaymentType(payment);
    return awaitTask(account().savePurchaseInvoice(DateTime::fromQDateTime(Clock::now())));
  }

 private slots:
  void initTestCase() { setUpRepository(); }
  void init() {
    resetRepository();
    creator = {QStringLiteral("u1"), QStringLiteral("Mona")};
    m_messages.clear();
    m_documents = {};
    m_answer.reset();
    m_questions.clear();
    seed("warehouses", {{{"id", "w1"}, {"name", "main"}, {"is_default", true}}});
    seed("persons", {{{"id", "s1"}, {"name", "Nour"}, {"type", "supplier"}, {"opening_balance", 5}, {"balance", 5}}});
    seed("products",
         {{{"id", "pen"}, {"name", "Pen"}, {"price", 4}, {"cost_price", 2}, {"stock", 12}, {"conversion_factor", 12}},
          {{"id", "ink"}, {"name", "Ink"}, {"price", 9}, {"cost_price", 6}, {"stock", -3}}});
    m_accounts = std::make_unique<SupplierAccounts>(
        [this](PersonModel person, std::optional<QString> editId) { return build(person, editId); }, nullptr);
    m_account = m_accounts->open(supplier());
    awaitTask(account().fetchData());
  }
  // The loads an account starts run on after the test: the worker answers in order, so once it has answered a job
  // of ours a few times over, nothing of this test waits on the repository that the next test replaces.
  void cleanup() {
    m_accounts.reset();
    for (int round = 0; round < 10; ++round) {
      QCoreApplication::processEvents();
      awaitTask(db->database().run([](SqliteConnection&) { return 0; }));
    }
  }

  // 10 pieces at 2.5 with 10 % off: total 22.5 and discount 2.5. Cash writes its row of -22.5 under the purchase's
  // id; credit moves the balance by 22.5; a discount above the subtotal leaves 0 and, in cash, no row.
  void savingANewPurchase_data() {
    QTest::addColumn<QString>("payment");
    QTest::addColumn<double>("discount");
    QTest::addColumn<bool>("percent");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("balanceChange");
    QTest::newRow("cash") << "cash" << 10.0 << true << 22.5 << 0.0;
    QTest::newRow("credit") << "credit" << 10.0 << true << 22.5 << 22.5;
    QTest::newRow("discount above the subtotal") << "cash" << 40.0 << false << 0.0 << 0.0;
  }
  void savingANewPurchase() {
    QFETCH(QString, payment);
    QFETCH(double, discount);
    QFETCH(bool, percent);
    QFETCH(double, total);
    QFETCH(double, balanceChange);
    ProductModel pen = productOf(product("pen"));
    pen.costPrice = 2.5;
    account().addToCart(pen, 10);
    QVERIFY(account().setDiscount(discount, percent));
    const std::optional<PurchaseModel> saved = save(payment);
    QVERIFY(saved);
    const PurchaseModel stored = PurchaseModel::fromMap(*cached("purchases", *saved->id));
    QCOMPARE(stored.total, total);
    QCOMPARE(stored.discount, 25.0 - total);
    QCOMPARE(stored.itemsCount, 1);
    QCOMPARE(stored.createdByName, QStringLiteral("Mona"));
    QCOMPARE(balance(), 5.0 + balanceChange);
    QCOMPARE(account().currentBalance(), balance());
    const QList<VaultTransactionModel> rows = liveRows();
    if (payment == u"cash" && total > 0) {
      QCOMPARE(rows.size(), 1);
      QCOMPARE(rows[0].amount, -22.5);
      QCOMPARE(rows[0].invoiceId, saved->id);
      QCOMPARE(rows[0].title, "فاتورة شراء #" + *saved->id);
      QCOMPARE(rows[0].createdByName, QStringLiteral("Mona"));
    } else {
      QVERIFY(rows.isEmpty());
    }
    QCOMPARE(product("pen").value("stock").toDouble(), 22.0);
    // The line is written in base units: nothing is converted again.
    const QList<PurchaseItemModel> lines = awaitTask(repo->getPurchaseItems(*saved->id));
    QCOMPARE(lines[0].isSubUnit, false);
    QCOMPARE(lines[0].conversionFactor, 1);
    QVERIFY(account().cart().lines.isEmpty());
    QVERIFY(!account().cart().paymentType);
  }

  // 2 cartons of 12 are 24 pieces, averaged with the 12 held at 2; stock at or below 0 takes the line's cost.
  void cartonsAndTheAverageCost() {
    ProductModel pen = productOf(product("pen"));
    pen.costPrice = 3;
    account().addToCart(pen, 2, true);
    ProductModel ink = productOf(product("ink"));
    ink.costPrice = 7;
    account().addToCart(ink, 5);
    QCOMPARE(account().subtotal(), 24 * 3.0 + 35);
    QVERIFY(save("credit"));
    QCOMPARE(product("pen").value("stock").toDouble(), 36.0);
    QCOMPARE(product("pen").value("cost_price").toDouble(), (12 * 2.0 + 24 * 3.0) / 36);
    QCOMPARE(product("ink").value("stock").toDouble(), 2.0);
    QCOMPARE(product("ink").value("cost_price").toDouble(), 7.0);
  }

  // Weighed lines add up as they print: 27.75 at 0.25 and at 0.5 are 6.94 and 13.88, so the purchase is 20.82 (the
  // unrounded sum would give 20.81).
  void weighedLinesAddUpAsPrinted() {
    ProductModel pen = productOf(product("pen"));
    pen.costPrice = 0.25;
    account().addToCart(pen, 27.75);
    ProductModel ink = productOf(product("ink"));
    ink.costPrice = 0.5;
    account().addToCart(ink, 27.75);
    QCOMPARE(account().subtotal(), 20.82);
    const std::optional<PurchaseModel> saved = save("credit");
    QVERIFY(saved);
    QCOMPARE(PurchaseModel::fromMap(*cached("purchases", *saved->id)).total, 20.82);
  }

  // Refused amounts and a failed save keep the cart as it was, with a message.
  void refusalsKeepTheCart() {
    account().addToCart(productOf(product("pen")), 10);
    QVERIFY(!account().setDiscount(120, true));
    QVERIFY(!account().setDiscount(-1, false));
    QVERIFY(!account().setPaidAmount(-5));
    account().setPaidAmount(30);
    QVERIFY(!save("partial"));
    QCOMPARE(m_messages.last(), QStringLiteral("تنبيه: لم تُحفظ الفاتورة: عدّل المبلغ المدفوع ثم احفظها"));
    QVERIFY(cachedTable("purchases").isEmpty());

    // An edit of a purchase that is no longer there.
    m_answer = true;
    const std::optional<PurchaseModel> first = save("partial");
    QVERIFY(first);
    awaitTask(repo->deletePurchase(*first->id));
    PurchaseModel gone = *first;
    gone.isDeleted = false;
    QVERIFY(awaitTask(account().startEditingPurchase(gone)));
    account().setPaidAmount(10);
    QVERIFY(!save("partial"));
    QCOMPARE(m_messages.last(), QStringLiteral("خطأ: فشل في حفظ الفاتورة: الفاتورة غير موجودة"));
    QCOMPARE(account().cart().lines.size(), 1);
    QCOMPARE(account().cart().paidAmount, 10.0);
    QVERIFY(account().isEditing());
  }

  // An edit of a partly returned purchase keeps what was returned: the returned goods stay out of stock and an
  // unchanged edit moves nothing. A purchase returned in full cannot be edited.
  void editsCarryReturnedQuantities() {
    account().addToCart(productOf(product("pen")), 10);
    const std::optional<PurchaseModel> saved = save("credit");
    QVERIFY(saved);
    const QList<PurchaseItemModel> lines = awaitTask(repo->getPurchaseItems(*saved->id));
    awaitTask(repo->returnPurchaseLine(*lines[0].id, 3, "3"));
    QCOMPARE(product("pen").value("stock").toDouble(), 19.0);
    const double balanceBefore = balance();

    const PurchaseModel stored = PurchaseModel::fromMap(*cached("purchases", *saved->id));
    QVERIFY(awaitTask(account().startEditingPurchase(stored)));
    QCOMPARE(account().cart().lines[0].returnedQuantity, 3.0);
    QVERIFY(save("credit"));
    QCOMPARE(product("pen").value("stock").toDouble(), 19.0);
    const QList<PurchaseItemModel> edited = awaitTask(repo->getPurchaseItems(*saved->id));
    QCOMPARE(edited[0].returnedQuantity, 3.0);
    QCOMPARE(PurchaseModel::fromMap(*cached("purchases", *saved->id)).total, 14.0);
    QCOMPARE(balance(), balanceBefore);

    awaitTask(repo->returnPurchase(*saved->id));
    QVERIFY(!awaitTask(account().startEditingPurchase(PurchaseModel::fromMap(*cached("purchases", *saved->id)))));
    QCOMPARE(m_messages.last(), QStringLiteral("تنبيه: لا يمكن تعديل فاتورة مرتجعة بالكامل"));
  }

  // Payments and earned discounts lower the balance; the whole statement handed to the documents ends on it; a
  // supplier is deleted (archived) only with a balance of 0, a live purchase or not.
  void ledgerStatementAndDeletion() {
    account().addToCart(productOf(product("pen")), 10);
    QVERIFY(save("credit"));
    QVERIFY(!awaitTask(account().makePayment(0, "")));
    QVERIFY(awaitTask(account().makePayment(15, "نقداً")));
    QVERIFY(awaitTask(account().addDiscount(2, "")));
    QVERIFY(account().reloadCount() >= 3);  // each write reloaded the account: the purchase and both rows
    QCOMPARE(account().currentBalance(), 5.0 + 20 - 15 - 2);
    QCOMPARE(account().totalPaid(), 17.0);
    QCOMPARE(liveRows().last().title, QStringLiteral("خصم مكتسب (تسوية): Nour"));

    awaitTask(account().printing().printAccountStatement(std::nullopt));
    QCOMPARE(m_documents.statements.size(), 1);
    QCOMPARE(m_documents.statements[0].opening, 5.0);
    QCOMPARE(m_documents.statements[0].final, account().currentBalance());
    QCOMPARE(m_documents.statements[0].items.size(), 3);

    // Deleting is refused with the balance while money is owed; settled, the supplier goes, its purchase stays.
    QVERIFY(!awaitTask(account().deletePerson()));
    QCOMPARE(m_messages.last(), QStringLiteral("تنبيه: لا يمكن حذف المورد: رصيده 8، قم بتسوية الحساب أولاً"));
    QVERIFY(!cached("persons", "s1")->value("is_deleted").toBool());
    QVERIFY(awaitTask(account().makePayment(8, "")));
    QVERIFY(awaitTask(account().deletePerson()));
    QVERIFY(cached("persons", "s1")->value("is_deleted").toBool());
    QCOMPARE(cachedTable("purchases").size(), 1);
    QVERIFY(!cachedTable("purchases").first().value("is_deleted").toBool());
  }

  // A part payment above the invoice's total is saved only when the user says so: each answer does what its button
  // says, with a message; a question closed without an answer saves nothing either. Saved, the difference is the
  // shop's credit with the supplier.
  void anOverpaymentIsAskedFirst_data() {
    QTest::addColumn<std::optional<bool>>("given");
    QTest::addColumn<QString>("message");
    QTest::newRow("save with the amount paid") << std::optional<bool>(true) << QString();
    QTest::newRow("change the amount") << std::optional<bool>(false)
                                       << QStringLiteral("تنبيه: لم تُحفظ الفاتورة: عدّل المبلغ المدفوع ثم احفظها");
    QTest::newRow("closed") << std::optional<bool>()
                            << QStringLiteral("تنبيه: لم تُحفظ الفاتورة: عدّل المبلغ المدفوع ثم احفظها");
  }
  void anOverpaymentIsAskedFirst() {
    QFETCH(std::optional<bool>, given);
    QFETCH(QString, message);
    account().addToCart(productOf(product("pen")), 10);
    account().setPaidAmount(30);
    m_answer = given;
    const std::optional<PurchaseModel> saved = save("partial");
    QCOMPARE(m_questions.size(), 1);
    QCOMPARE(m_questions[0].confirmText, QStringLiteral("حفظ بالمبلغ المدفوع"));
    QCOMPARE(m_questions[0].cancelText, QStringLiteral("تعديل المبلغ"));
    QVERIFY(m_questions[0].message.contains(QStringLiteral("المبلغ المدفوع 30")));
    QVERIFY(m_questions[0].message.contains(QStringLiteral("صافي الفاتورة 20")));
    QCOMPARE(bool(saved), given.value_or(false));
    if (saved) {
      QCOMPARE(saved->amountPaid, 30.0);
      QCOMPARE(balance(), 5.0 + 20 - 30);
      QVERIFY(account().cart().lines.isEmpty());
    } else {
      QCOMPARE(m_messages.last(), message);
      QVERIFY(cachedTable("purchases").isEmpty());
      QCOMPARE(account().cart().paidAmount, 30.0);
      QCOMPARE(account().cart().lines.size(), 1);
    }
    // No question where nothing is overpaid.
    m_questions.clear();
    if (saved) account().addToCart(productOf(product("pen")), 10);
    account().setPaidAmount(5);
    QVERIFY(save("partial"));
    QVERIFY(m_questions.isEmpty());
  }

  // A product typed by hand under an existing name: "تغيير الاسم" writes nothing and says to rename, a closed
  // question writes nothing; "تحديث الموجود" updates that product's descriptive fields (its stock and cost stay),
  // says so, and the purchase brings the quantity in at the cost typed.
  void aProductTypedByHandUnderAnExistingName() {
    ProductModel typed;
    typed.name = QStringLiteral("pen ");
    typed.price = 5;
    typed.costPrice = 9;
    typed.category = QStringLiteral("أقلام");
    QVERIFY(!awaitTask(account().addNewProductManually(typed, 3)));
    QCOMPARE(m_questions.size(), 1);
    QCOMPARE(m_questions[0].title, QStringLiteral("منتج موجود مسبقاً"));
    QCOMPARE(m_questions[0].confirmText, QStringLiteral("تحديث الموجود"));
    QCOMPARE(m_questions[0].cancelText, QStringLiteral("تغيير الاسم"));
    QVERIFY(m_messages.isEmpty());
    m_answer = false;
    QVERIFY(!awaitTask(account().addNewProductManually(typed, 3)));
    QCOMPARE(m_messages.last(), QStringLiteral("تنبيه: غيّر اسم المنتج ليُحفظ منتجاً جديداً"));
    QCOMPARE(product("pen").value("price").toDouble(), 4.0);
    QVERIFY(account().cart().lines.isEmpty());

    m_answer = true;
    QVERIFY(awaitTask(account().addNewProductManually(typed, 3)));
    QCOMPARE(m_messages.last(), QStringLiteral("نجاح: تم تحديث المنتج \"pen\" وإضافته للفاتورة"));
    QCOMPARE(product("pen").value("price").toDouble(), 5.0);
    QCOMPARE(product("pen").value("category").toString(), QStringLiteral("أقلام"));
    QCOMPARE(product("pen").value("stock").toDouble(), 12.0);
    QCOMPARE(product("pen").value("cost_price").toDouble(), 2.0);
    QCOMPARE(account().cart().lines.size(), 1);
    QCOMPARE(account().cart().lines[0].product.id, QStringLiteral("pen"));
    QVERIFY(save("credit"));
    QCOMPARE(product("pen").value("stock").toDouble(), 15.0);
    QCOMPARE(product("pen").value("cost_price").toDouble(), (12 * 2.0 + 3 * 9.0) / 15);
  }

  // Two screens of one supplier share a controller; closing one keeps the other's.
  void screensOfOneSupplierShareTheirController() {
    SupplierDetailsController* second = m_accounts->open(supplier());
    QCOMPARE(second, m_account);
    QCOMPARE(m_accounts->openCount("s1"), 2);
    m_accounts->close("s1");
    QCOMPARE(m_accounts->find("s1"), m_account);
    QPointer<SupplierDetailsController> watched = m_account;
    m_accounts->close("s1");
    QVERIFY(!m_accounts->find("s1"));
    QVERIFY(!watched);
  }
};

QTEST_GUILESS_MAIN(SupplierDetailsControllerTest)
#include "tst_supplier_details_controller.moc"
