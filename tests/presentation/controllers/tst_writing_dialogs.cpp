/*
 * Builds each writing form by name, taps its confirming action and counts the records in the local
 * table where the write lands. One test taps twice before the first task is awaited, another
 * deletes the form between tap and end, and both expect exactly one new record. A third saves a
 * warehouse form whose values were overtaken by a change on the backend, and compares the
 * backend's row and the local copy. The tests share one store, one till cart and one supplier
 * cart, so new names come from a counter and carts are filled just before use.
 */
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "core/clock.h"
#include "core/service_locator.h"
#include "presentation/finance/expense_form.h"
#include "presentation/finance/finance_controller.h"
#include "presentation/finance/income_form.h"
#include "presentation/inventory/categories/category_controller.h"
#include "presentation/inventory/categories/category_form.h"
#include "presentation/inventory/products/inventory_controller.h"
#include "presentation/inventory/products/product_form.h"
#include "presentation/inventory/warehouses/warehouse_controller.h"
#include "presentation/inventory/warehouses/warehouse_form.h"
#include "presentation/people/accounts/ledger_entry_form.h"
#include "presentation/people/lists/people_controller.h"
#include "presentation/purchases/accounts/supplier_accounts.h"
#include "presentation/purchases/accounts/supplier_details_controller.h"
#include "presentation/purchases/cart/purchase_product_form.h"
#include "presentation/purchases/cart/purchase_sheet_state.h"
#include "presentation/sales/pos/checkout_state.h"
#include "presentation/sales/pos/sales_controller.h"
#include "presentation/widgets/dialogs/person_entry_form.h"
#include "repository_fixture.h"
#include "screen_fixture.h"
#include "services/remote/warehouse_service.h"
#include "startup/screen_controllers.h"

namespace {

// Turns the answer of adding a person into the yes or no that the entry form's write function
// returns. The task is taken by value, so it lives in this coroutine until the adding ends.
QCoro::Task<bool> added(QCoro::Task<std::optional<PersonModel>> adding) {
  co_return (co_await std::move(adding)).has_value();
}

// A form's tap, its answer not needed: what the test counts is what reached the store.
template <typename Result>
QCoro::Task<> tapOf(QCoro::Task<Result> task) {
  // Gives forms with different result types one common task type, so they fit in the same table.
  // The inner task is owned here and not by the form, so it can be awaited after the form is gone.
  co_await std::move(task);
}

}  // namespace

// Every dialog and sheet that writes, over the controllers as the program registers them, one real store and the
// real local backend (warehouses are written there): a second tap while the first one's write runs writes nothing,
// and a sheet closed (its form deleted) while its write runs lets the write end without touching the form.
class WritingDialogsTest : public QObject, public RepositoryFixture, public ScreenFixture {
  Q_OBJECT

  BackendClientFixture m_server;
  // Declared after the server it talks to and before the service that uses it, because members are
  // destroyed in reverse order.
  std::unique_ptr<BackendClient> m_owner;
  std::unique_ptr<WarehouseService> m_remoteWarehouses;
  SupplierDetailsController* m_supplier = nullptr;
  // Each dialog's product is a new one (a stored name would be a top-up or a question).
  int m_made = 0;

  // One writing dialog: its form (deleted with the dialog), what a tap on its confirming button starts, and the
  // table where what it writes lands.
  struct Dialog {
    // The sole owner of the form. The tap below holds a plain pointer to it, so no new tap may
    // start once this is reset.
    std::unique_ptr<QObject> form;
    // Each call starts a new write on the same form. It is left empty when the dialog could not be
    // built.
    std::function<QCoro::Task<>()> tap;
    // Counted in the local store, also for warehouses, which must therefore arrive there as well
    // as on the backend.
    QString table;
  };

  SalesController& pos() { return *ServiceLocator::find<SalesController>(); }
  // Usable only once initTestCase has opened the account.
  SupplierDetailsController& supplier() { return *m_supplier; }
  qsizetype count(const QString& table) { return cachedTable(table).size(); }
  // The product must be stored; a missing one would dereference an empty optional.
  ProductModel product(const QString& id) { return ProductModel::fromMap(*cached("products", id)); }

  // Builds and fills the named dialog without tapping it, so a caller can count the table first. A
  // name with no branch gives a Dialog without form or tap.
  Dialog dialog(const QString& name) {
    Dialog made;
    if (name == u"warehouse") {
      // The values hold no id, unlike those of the edit sheet in the last test, so this form makes
      // a new warehouse.
      auto* form = new WarehouseForm(ServiceLocator::find<WarehouseController>(), nullptr, {{"isActive", true}});
      made = {std::unique_ptr<QObject>(form),
              [form] {
                return tapOf(form->submit({{"name", "فرع الهرم"}}));
              },
              "warehouses"};
    } else if (name == u"product") {
      auto* form = new ProductForm(*ServiceLocator::find<InventoryController>(), nullptr);
      // The number is taken once per dialog, so two taps on one form send the same name while the
      // next dialog gets another.
      form->setField("name", QStringLiteral("سكر %1").arg(++m_made));
      for (const auto& [key, text] : {std::pair("category", "بقالة"), {"quantity", "4"}}) form->setField(key, text);
      made = {std::unique_ptr<QObject>(form), [form] { return tapOf(form->submit()); }, "products"};
    } else if (name == u"product typed in a purchase") {
      auto* form = new PurchaseProductForm(supplier(), nullptr, QStringLiteral("حبر %1").arg(++m_made));
      for (const auto& [key, text] :
           {std::pair("category", "أدوات"), {"unit", "قطعة"}, {"cost", "3"}, {"price", "5"}, {"quantity", "2"}})
        form->setField(key, text);
      made = {std::unique_ptr<QObject>(form), [form] { return tapOf(form->submit()); }, "products"};
    } else if (name == u"expense") {
      // No expense is handed over, so the form adds one instead of editing.
      auto* form = new ExpenseForm(ServiceLocator::find<FinanceController>(), nullptr, std::nullopt, {});
      made = {std::unique_ptr<QObject>(form), [form] { return tapOf(form->submit("15", "كهرباء", "فاتورة")); },
              "expenses"};
    } else if (name == u"vault income") {
      auto* form = new IncomeForm(ServiceLocator::find<FinanceController>(), nullptr);
      made = {std::unique_ptr<QObject>(form), [form] { return tapOf(form->submit("40", "إيداع", "")); },
              "vault_transactions"};
    } else if (name == u"category") {
      auto* form = new CategoryForm(ServiceLocator::find<CategoryController>(), nullptr, "product", std::nullopt);
      // The name is fixed when the lambda is made. Counting inside the tap would give the second
      // tap a different name, and the test would no longer repeat the same write.
      made = {std::unique_ptr<QObject>(form),
              [form, name = QStringLiteral("أدوات %1").arg(++m_made)] { return tapOf(form->submit(name)); },
              "categories"};
    } else if (name == u"supplier") {
      // This form doesn't know the people controller; it calls whatever write function it is
      // given. The controller is captured and the form is not, so the write can go on without the
      // form.
      PersonEntryForm::Write write = [people = ServiceLocator::find<PeopleController>()](PersonEntryForm::Entry entry) {
        return added(people->addPerson(entry.name, entry.phone, "supplier", entry.address, 0));
      };
      auto* form = new PersonEntryForm(QStringLiteral("supplier"), std::move(write), nullptr);
      made = {std::unique_ptr<QObject>(form), [form] { return tapOf(form->save("مورد الورق", "", "", "")); },
              "persons"};
    } else if (name == u"supplier's payment") {
      // The payment is counted where its cash movement lands, in the vault's table.
      auto* form = new LedgerEntryForm(LedgerEntryForm::Holder::Supplier, "payment", &supplier(), nullptr);
      made = {std::unique_ptr<QObject>(form), [form] { return tapOf(form->submit("5", "")); }, "vault_transactions"};
    } else if (name == u"purchase") {
      // The cart belongs to the supplier's account, not to the sheet, so it is filled before the
      // sheet is made. A purchase with an empty cart would have nothing to save.
      supplier().addToCart(product("pen"), 2);
      supplier().setPaymentType(QStringLiteral("credit"));
      auto* sheet = new PurchaseSheetState(nullptr, nullptr);
      // The sheet gets its account separately from its construction and needs it before the tap.
      sheet->setAccount(&supplier());
      made = {std::unique_ptr<QObject>(sheet), [sheet] { return tapOf(sheet->saveInvoice()); }, "purchases"};
    } else if (name == u"checkout") {
      const auto tea = std::find_if(pos().catalogue()->products().begin(), pos().catalogue()->products().end(),
                                    [](const ProductModel& each) { return each.id == u"tea"; });
      // Without the tea there is nothing to sell; the empty tap then fails the caller's check.
      if (tea == pos().catalogue()->products().end()) return made;
      pos().addToCart(*tea);
      pos().setPaymentType(QStringLiteral("cash"));
      auto* checkout = new CheckoutState(pos(), nullptr, nullptr);
      // This action already returns a task without a result, so it needs no wrapping.
      made = {std::unique_ptr<QObject>(checkout), [checkout] { return checkout->handleConfirm(); }, "sales"};
    }
    return made;
  }

 private slots:
  void initTestCase() {
    // Comes first: the owner's client, the repository and the warehouse service below all depend
    // on the running backend.
    QVERIFY2(m_server.start(), qPrintable(m_server.backend.error()));
    m_owner = m_server.ownerClient(QStringLiteral("dialogs@shop.example"));
    const QString store = m_owner->auth()->currentUser()->id;
    setUpRepository(m_owner.get());
    resetRepository();
    const QJsonObject main{{"id", "w1"}, {"name", "الرئيسي"}, {"is_default", true}};
    // The default warehouse goes to the backend and into the local store, so both sides know the
    // same one when the warehouse dialog writes.
    awaitTask(m_owner->from("warehouses").insert(QJsonArray{main}).execute());
    seed("warehouses", {main});
    seed("products", {{{"id", "tea"}, {"name", "شاي"}, {"price", 7}, {"cost_price", 4}, {"stock", 1000}},
                      {{"id", "pen"}, {"name", "قلم"}, {"price", 4}, {"cost_price", 2}, {"stock", 50}}});
    seed("persons", {{{"id", "s1"}, {"name", "نور"}, {"type", "supplier"}, {"opening_balance", 0}, {"balance", 0}}});
    setUpServices(this);
    ServiceLocator::put(repo.get());
    ServiceLocator::put(db);
    // The service gets the store's id through a function, which keeps its own copy of the text and
    // doesn't depend on this method's local variable.
    m_remoteWarehouses = std::make_unique<WarehouseService>(
        m_owner.get(), [store] { return store; }, db);
    // Registered before the controllers, so that the warehouse controller can find it.
    ServiceLocator::put(m_remoteWarehouses.get());
    registerScreenControllers();
    m_supplier = ServiceLocator::find<SupplierAccounts>()->open(PersonModel::fromMap(*cached("persons", "s1")));
    awaitTask(pos().loadData());
    awaitTask(ServiceLocator::find<InventoryController>()->fetchProducts());
    awaitTask(supplier().fetchData());
  }

  // The controllers go before the store they read.
  void cleanupTestCase() {
    renewScreenControllers();
    // Goes after the controllers that may still use it, and before the client it was built on.
    m_remoteWarehouses.reset();
  }

  void aDoubleTapWritesOnce_data() {
    QTest::addColumn<QString>("name");
    // The names must match the branches of dialog() letter for letter.
    for (const char* name : {"warehouse", "product", "product typed in a purchase", "expense", "vault income",
                             "category", "supplier", "supplier's payment", "purchase", "checkout"})
      QTest::newRow(name) << QString::fromUtf8(name);
  }
  // Both taps land before the first write ends, as a double click's do.
  void aDoubleTapWritesOnce() {
    QFETCH(QString, name);
    Dialog tapped = dialog(name);
    // Catches a name without a branch and a catalogue without the tea, before an empty function is
    // called.
    QVERIFY(tapped.tap);
    const qsizetype before = count(tapped.table);
    // A task starts running when it is called and goes on to its first wait, so the first write is
    // under way when the second tap comes. Awaiting between these two lines would turn the test
    // into two separate writes.
    QCoro::Task<> first = tapped.tap();
    QCoro::Task<> second = tapped.tap();
    // Both tasks are awaited, whatever their order, so a second write would be finished and
    // counted: it would show as two more records, and a form that refused both taps as none.
    awaitTask(std::move(second));
    awaitTask(std::move(first));
    QCOMPARE(count(tapped.table), before + 1);
  }

  void aDialogClosedWhileItWritesIsLeftAlone_data() { aDoubleTapWritesOnce_data(); }
  // The dialog goes (its form deleted) right after the tap; the write ends in the store all the same, and nothing
  // of the deleted form is touched after it (AddressSanitizer would stop the test).
  void aDialogClosedWhileItWritesIsLeftAlone() {
    QFETCH(QString, name);
    Dialog closed = dialog(name);
    const qsizetype before = count(closed.table);
    // The task is held here, apart from the form, so it can be awaited after the form is deleted.
    QCoro::Task<> writing = closed.tap();
    // Deletes the form while its coroutine is waiting; what runs after that wait may use only what
    // the coroutine itself holds or what outlives the form.
    closed.form.reset();
    awaitTask(std::move(writing));
    QCOMPARE(count(closed.table), before + 1);
  }

  // A warehouse's edit sheet opened before another device changed the warehouse: its save writes only the fields
  // typed in it, onto the warehouse as stored now, and a warehouse deleted meanwhile is refused and stays deleted.
  void aWarehouseSheetFromAStaleCopy_data() {
    QTest::addColumn<QJsonObject>("meanwhile");  // written by another device after the sheet opened
    QTest::addColumn<QVariantMap>("typed");      // the sheet's fields at its save
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QJsonObject>("stored");  // the backend's row afterwards, these columns
    // Against the copy the sheet opened with, only the name differs; code F-1 and address are the
    // old values, sent back as they were.
    const QVariantMap renamed{{"name", "فرع الهرم"}, {"code", "F-1"}, {"address", "شارع 1"}, {"isDefault", false}};
    // The typed code F-1 equals the opened copy, so it counts as untouched and the F-9 written
    // meanwhile stays.
    QTest::newRow("a rename keeps the code and address changed meanwhile")
        << QJsonObject{{"code", "F-9"}, {"address", "شارع 9"}} << renamed << true
        << QJsonObject{{"name", "فرع الهرم"}, {"code", "F-9"}, {"address", "شارع 9"}, {"is_active", true}};
    QTest::newRow("a rename keeps a warehouse stopped meanwhile")
        << QJsonObject{{"is_active", false}} << renamed << true
        << QJsonObject{{"name", "فرع الهرم"}, {"is_active", false}};
    // An address of one space counts as emptied and is stored as null, not as a space. It differs
    // from the opened copy, so it is written, while the code keeps F-9.
    QTest::newRow("a cleared address is cleared")
        << QJsonObject{{"code", "F-9"}}
        << QVariantMap{{"name", "فرع"}, {"code", "F-1"}, {"address", " "}, {"isDefault", false}} << true
        << QJsonObject{{"name", "فرع"}, {"code", "F-9"}, {"address", QJsonValue::Null}};
    // The save must answer false, and the row must keep its old name as well as its deletion mark.
    QTest::newRow("a warehouse deleted meanwhile is not brought back")
        << QJsonObject{{"is_deleted", true}} << renamed << false << QJsonObject{{"name", "فرع"}, {"is_deleted", true}};
  }
  void aWarehouseSheetFromAStaleCopy() {
    QFETCH(QJsonObject, meanwhile);
    QFETCH(QVariantMap, typed);
    QFETCH(QJsonObject, stored);
    // The rows of this test share one backend, so each needs a warehouse with an id of its own.
    const QString id = QStringLiteral("stale-%1").arg(++m_made);
    const QJsonObject start{{"id", id},
                            {"name", "فرع"},
                            {"code", "F-1"},
                            {"address", "شارع 1"},
                            {"is_default", false},
                            {"is_active", true},
                            {"created_at", "2026-01-02T03:04:05+00:00"}};
    awaitTask(m_owner->from("warehouses").insert(start).execute());
    seed("warehouses", {start});
    // The sheet's values use the form's own key names (isDefault), while the stored rows use
    // column names (is_default). They describe the same warehouse as the row inserted above.
    WarehouseForm form(ServiceLocator::find<WarehouseController>(), nullptr,
                       {{"id", id},
                        {"name", "فرع"},
                        {"code", "F-1"},
                        {"address", "شارع 1"},
                        {"isDefault", false},
                        {"isActive", true}});
    // Changes the backend only, after the form was built, so both the form and the local copy are
    // out of date at the save.
    awaitTask(m_owner->from("warehouses").update(meanwhile).eq("id", id).execute());

    // Compares the answer with the "saved" column of the data row.
    QTEST(awaitTask(form.submit(typed)), "saved");
    const QJsonObject row = awaitTask(m_owner->from("warehouses").select().eq("id", id).single());
    // Only the columns named in the data row are compared, so each case lists just what it is
    // about.
    for (auto it = stored.begin(); it != stored.end(); ++it)
      QVERIFY2(row[it.key()] == *it, qPrintable(it.key() + ": " + row[it.key()].toVariant().toString()));
    const std::optional<DateTime> created = DateTime::parse(row["created_at"].toString());
    QVERIFY(created);
    // The creation time must survive the save. Both sides are parsed first, since the backend may
    // write the same moment in another form than the one sent.
    QCOMPARE(created->toIsoString(), DateTime::parse(start["created_at"].toString())->toIsoString());
    // A refused save writes nothing, so there is no new local copy to compare.
    if (row["is_deleted"].toBool()) return;
    // After a save the local copy must match the backend's row, an address cleared to null
    // included; otherwise the screens would go on showing the old one.
    QCOMPARE(cached("warehouses", id)->value("name"), row["name"]);
    QCOMPARE(cached("warehouses", id)->value("address"), row["address"]);
  }
};

QTEST_MAIN(WritingDialogsTest)
#include "tst_writing_dialogs.moc"
