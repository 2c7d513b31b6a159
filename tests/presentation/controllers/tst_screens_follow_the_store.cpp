/*
 * Runs a fixed list of writes, one after another, on one local store, and after each compares what
 * the controllers show with the stored rows. A write is a lambda in a table; its neighbours name
 * the controllers that must reload and return a text saying what is stale, empty when nothing is.
 * The loop at the end takes reload counts, listens for the store's change signal, runs the write,
 * waits for the reloads, then checks the screens and counts. The rows share the store, the till's
 * cart and a few local variables, so their order matters: a price set in one row prices a later
 * sale, and the vault's balance adds up from row to row.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "await_task.h"
#include "core/clock.h"
#include "core/service_locator.h"
#include "presentation/dashboard/analytics/analytics_controller.h"
#include "presentation/dashboard/home/dashboard_controller.h"
#include "presentation/finance/finance_controller.h"
#include "presentation/inventory/categories/category_controller.h"
#include "presentation/inventory/products/inventory_controller.h"
#include "presentation/inventory/warehouses/warehouse_controller.h"
#include "presentation/inventory/workbooks/product_spreadsheet.h"
#include "presentation/people/accounts/customer_accounts.h"
#include "presentation/people/accounts/customer_details_controller.h"
#include "presentation/people/lists/people_controller.h"
#include "presentation/purchases/accounts/supplier_accounts.h"
#include "presentation/purchases/accounts/supplier_details_controller.h"
#include "presentation/purchases/register/purchase_details_state.h"
#include "presentation/purchases/register/purchases_controller.h"
#include "presentation/sales/pos/cart_import.h"
#include "presentation/sales/pos/sales_controller.h"
#include "presentation/sales/quotations/quotations_controller.h"
#include "repository_fixture.h"
#include "screen_fixture.h"
#include "services/backup/backup_service.h"
#include "services/backup/spreadsheet_writer.h"
#include "startup/screen_controllers.h"

namespace {

// The result points into the list passed in, or is null when no record has the id. It holds only
// until that list changes, so read it at once or copy the record, and don't keep it over an
// awaited write or a reload.
template <typename Record>
const Record* byId(const QList<Record>& records, const QString& id) {
  // A record that has no id yet matches no text, so it is passed over.
  const auto found =
      std::find_if(records.begin(), records.end(), [&](const Record& record) { return record.id == id; });
  return found != records.end() ? &*found : nullptr;
}

}  // namespace

// Every screen controller registered as the program registers them, over one real store. Each row writes once through
// the controller its screen uses (or as a pull, a reset writes) and then every open screen that shows what the write
// touched shows what the store now holds; each of them reloaded, never more than once per commit of the write.
class ScreensFollowTheStoreTest : public QObject, public RepositoryFixture, public ScreenFixture {
  Q_OBJECT

  struct Row {
    // Opens every failure message of the row, so it has to tell the rows apart.
    const char* name;
    // A failed QVERIFY in here leaves only this lambda, not the test; the loop asks for the
    // failure right after the call.
    std::function<void()> write;
    // The commits the write makes, and the controllers that show what it touched: each reloads at least once and at
    // most once per commit.
    int commits;
    // Called after the write and the reloads. Only the controllers named here have their reloads
    // counted; the others may reload or not.
    std::function<QList<ScreenController*>()> followers;
    // Whether the screens show what the store holds now; an empty text when they do.
    std::function<QString()> shown;
  };

  // These accessors ask the locator at each call and dereference the answer, so the controllers
  // must be registered first.
  SalesController& pos() { return *ServiceLocator::find<SalesController>(); }
  InventoryController& inventory() { return *ServiceLocator::find<InventoryController>(); }
  WarehouseController& warehouses() { return *ServiceLocator::find<WarehouseController>(); }
  CategoryController& categories() { return *ServiceLocator::find<CategoryController>(); }
  PeopleController& people() { return *ServiceLocator::find<PeopleController>(); }
  PurchasesController& purchases() { return *ServiceLocator::find<PurchasesController>(); }
  FinanceController& finance() { return *ServiceLocator::find<FinanceController>(); }
  DashboardController& dashboard() { return *ServiceLocator::find<DashboardController>(); }
  AnalyticsController& analytics() { return *ServiceLocator::find<AnalyticsController>(); }
  QuotationsController& quotations() { return *ServiceLocator::find<QuotationsController>(); }
  // The two accounts are not looked up like the others: they are opened for one person each in
  // initTestCase, and the pointers are null before that.
  CustomerDetailsController& customer() { return *m_customer; }
  SupplierDetailsController& supplier() { return *m_supplier; }

  // Needs both accounts open, since it dereferences them too. The loop uses this list for its
  // reload counts, and settle() for its waiting.
  QList<ScreenController*> everyScreen() {
    return {&pos(),     &inventory(), &warehouses(), &categories(), &people(),   &purchases(),
            &finance(), &dashboard(), &analytics(),  &quotations(), &customer(), &supplier()};
  }
  // Waits until the controllers have no reload under way. Call it before reading a controller's
  // list after a write: the write's own task ends when the store has the data, which says nothing
  // about the screens having read it.
  void settle() {
    for (ScreenController* screen : everyScreen()) awaitTask(screen->reloadsSettled());
  }

  // A row the store lacks comes back as an empty object, so the number helpers below read it as 0
  // and the models built from it have no id.
  QJsonObject stored(const QString& table, const QString& id) { return cached(table, id).value_or(QJsonObject()); }
  double storedStock(const QString& id) { return stored("products", id).value("stock").toDouble(); }
  double storedPrice(const QString& id) { return stored("products", id).value("price").toDouble(); }
  double storedBalance(const QString& id) { return stored("persons", id).value("balance").toDouble(); }

  // What the screens showing a product say of it, against the store.
  QString productShown(const QString& id) {
    // The till and the inventory keep separate lists, so one can be fresh while the other is
    // stale; both must have the product and both must agree with the store.
    const ProductModel* sold = byId(pos().catalogue()->products(), id);
    const ProductModel* counted = byId(inventory().products(), id);
    if (!sold || !counted) return QStringLiteral("%1 missing on a screen").arg(id);
    for (const ProductModel* shown : {sold, counted}) {
      // The numbers are compared exactly, with no tolerance: the screens should hold the very
      // values stored, not ones they worked out themselves.
      if (shown->stock != storedStock(id) || shown->price != storedPrice(id))
        return QStringLiteral("%1 shown at stock %2 price %3, stored %4 and %5")
            .arg(id)
            .arg(shown->stock)
            .arg(shown->price)
            .arg(storedStock(id))
            .arg(storedPrice(id));
    }
    return {};
  }
  QString productGone(const QString& id) {
    // One list still holding the product is enough to fail.
    if (byId(pos().catalogue()->products(), id) || byId(inventory().products(), id))
      return id + QStringLiteral(" still offered");
    return {};
  }
  // What the people screens, the till and the open account say of a person, against the store.
  QString personShown(const QString& id) {
    const QJsonObject person = stored("persons", id);
    // The stored type picks which list and which open account to compare. Whatever is not a
    // customer is treated as a supplier.
    const bool isCustomer = person.value("type").toString() == u"customer";
    const PersonModel* listed = byId(isCustomer ? people().customers() : people().suppliers(), id);
    if (!listed) return id + QStringLiteral(" not listed");
    if (listed->balance != storedBalance(id) || listed->name != person.value("name").toString())
      return QStringLiteral("%1 listed as %2 / %3").arg(id, listed->name).arg(listed->balance);
    // The cast gives both branches one common type, without which the conditional does not
    // compile. The accounts open here are those of c1 and s1, so pass only these two ids.
    const PersonAccountController& account =
        isCustomer ? static_cast<PersonAccountController&>(customer()) : supplier();
    if (account.currentBalance() != storedBalance(id))
      return QStringLiteral("%1's account shows %2, stored %3")
          .arg(id)
          .arg(account.currentBalance())
          .arg(storedBalance(id));
    // Suppliers are not looked for at the till. For a customer only the name is compared there;
    // the balance was checked above in the list and the account.
    if (isCustomer) {
      const PersonModel* atTill = byId(pos().saleCustomers()->customers(), id);
      if (!atTill || atTill->name != person.value("name").toString())
        return id + QStringLiteral(" not offered at the till as stored");
    }
    return {};
  }
  QString personGone(const QString& id) {
    // Looks through the customer lists only, so a supplier's id would pass as gone without being
    // checked.
    if (byId(people().customers(), id) || byId(pos().saleCustomers()->customers(), id))
      return id + QStringLiteral(" still offered");
    return {};
  }
  // Joins two checks into one: the first complaint wins, and the result is empty only when both
  // are. Both checks have already run by then.
  QString both(const QString& first, const QString& second) { return first.isEmpty() ? second : first; }
  // The id of the live product the store holds under `name`.
  QString storedIdOf(const QString& name) {
    // Reads the inventory screen's list, not the store itself, so it finds a new product only once
    // that screen has reloaded. The first product of that name wins, and no match gives an empty
    // text.
    for (const ProductModel& product : inventory().products())
      if (product.name == name) return product.id.value_or(QString());
    return {};
  }

  // Sells one product through the till the way its screen does: cart line, quantity, customer,
  // payment type, then completion. A sale that is refused gives a model without an id, which
  // callers can test.
  SaleModel sell(const QString& productId, double quantity, const QString& type, std::optional<QString> customerId) {
    // The product must be in the till's catalogue, because the lookup is dereferenced unchecked.
    pos().addToCart(*byId(pos().catalogue()->products(), productId));
    // The line just added is taken to be the last of the cart, so its index is the count less one:
    // 0 when the cart was empty.
    pos().setQuantity(pos().totalItems() - 1, quantity);
    // The customer is read from the store at each sale, so the till gets the balance and name as
    // they stand after the earlier rows.
    if (customerId) pos().setSelectedCustomer(PersonModel::fromMap(stored("persons", *customerId)));
    pos().setPaymentType(type);
    const std::optional<SaleModel> saved = awaitTask(pos().completeSale());
    return saved.value_or(SaleModel{});
  }
  // Reads the sale again by its id. The copy kept from the moment of selling goes stale once a
  // return changes the stored one, so returns and edits start from this.
  SaleModel storedSale(const SaleModel& sale) { return SaleModel::fromMap(stored("sales", sale.id.value_or(""))); }

 private slots:
  void initTestCase() {
    // A fixed time keeps the dates of the sales, purchases and expenses the same in each run, with
    // all of them on one day.
    Clock::setFixed(QDateTime(QDate(2026, 3, 20), QTime(11, 0)));
    setUpRepository();
    resetRepository();
    // The seeds go in before the controllers are registered and loaded, so the first load already
    // finds them.
    seed("warehouses", {{{"id", "w1"}, {"name", "الرئيسي"}, {"is_default", true}}});
    seed("categories", {{{"id", "cat1"}, {"name", "مشروبات"}, {"type", "product"}}});
    // Tea at 7 and pens at 4 are the starting prices behind the vault sums checked further down.
    seed("products",
         {{{"id", "tea"}, {"name", "شاي"}, {"price", 7}, {"cost_price", 4}, {"stock", 100}, {"category", "مشروبات"}},
          {{"id", "pen"}, {"name", "قلم"}, {"price", 4}, {"cost_price", 2}, {"stock", 50}, {"category", "مشروبات"}}});
    seed("persons", {{{"id", "c1"}, {"name", "سامي"}, {"type", "customer"}, {"opening_balance", 0}, {"balance", 0}},
                     {{"id", "s1"}, {"name", "نور"}, {"type", "supplier"}, {"opening_balance", 0}, {"balance", 0}}});
    // The repository and the database must be in the locator before the controllers are registered
    // and looked up below.
    setUpServices(this);
    ServiceLocator::put(repo.get());
    ServiceLocator::put(db);
    registerScreenControllers();
    // Has each controller in place before the first write is counted. The list is spelled out
    // because everyScreen() would dereference the two accounts, which are still null here.
    for (ScreenController* screen :
         QList<ScreenController*>{&pos(), &inventory(), &warehouses(), &categories(), &people(), &purchases(),
                                  &finance(), &dashboard(), &analytics(), &quotations()})
      QVERIFY(screen);
    // Both accounts stay open for the whole test, as if their screens were left on show, so they
    // must follow writes made through other controllers. The pointers are not deleted by this
    // class.
    m_customer = ServiceLocator::find<CustomerAccounts>()->open(PersonModel::fromMap(stored("persons", "c1")));
    m_supplier = ServiceLocator::find<SupplierAccounts>()->open(PersonModel::fromMap(stored("persons", "s1")));
    // Fills the lists once by hand; from here on the test makes no fetch of its own, so later
    // changes reach the screens through their reloads. Waiting at the end keeps a leftover reload
    // out of the first row's count.
    awaitTask(pos().loadData());
    awaitTask(inventory().fetchProducts());
    awaitTask(people().fetchPeople());
    awaitTask(customer().fetchData());
    awaitTask(supplier().fetchData());
    settle();
    // The first row dereferences this product, so stop here with a clear failure if the load
    // brought nothing.
    QVERIFY(byId(pos().catalogue()->products(), "tea"));
  }

  // The controllers go before the store they read.
  void cleanupTestCase() {
    renewScreenControllers();
    Clock::reset();
  }

  // All rows run in one test function because they build on each other: the full return needs the
  // credit sale, the expense's edit needs the expense, the restore follows the reset.
  void everyWriteReachesEveryScreenOnce() {
    // These variables hand results from one row to another. The lambdas capture them by reference,
    // so they must be declared before the table and outlive the loop.
    SaleModel creditSale;
    SaleModel partSale;
    std::optional<PurchaseModel> purchase;
    // A purchase's details sheet left open over its return.
    std::unique_ptr<PurchaseDetailsState> purchaseSheet;
    QString addedCustomer;
    // A write of an invoice or a ledger row is one commit, and the person's balance is recalculated in a job of its
    // own after it; the categories screen stores a category that a product names and the store lacks.
    const QList<Row> rows{
        {"a cash sale", [&] { QVERIFY(sell("tea", 3, "cash", std::nullopt).id); }, 1,
         [&] {
           // No customer is part of this sale, so no people screen is named and no balance job
           // follows: one commit. It brings 3 × 7 = 21 into the vault, which the payment row
           // counts on.
           return QList<ScreenController*>{&pos(), &inventory(), &warehouses(), &dashboard(), &analytics()};
         },
         [&] { return productShown("tea"); }},
        {"a credit sale", [&] { creditSale = sell("tea", 2, "credit", QStringLiteral("c1")); }, 2,
         [&] {
           // The second commit is the customer's recalculated balance, which is why the people
           // list and the open account are named here.
           return QList<ScreenController*>{&pos(), &inventory(), &people(), &customer(), &dashboard()};
         },
         [&] { return both(productShown("tea"), personShown("c1")); }},
        {"a partial return",
         [&] {
           // Sells 5 pens and takes 2 back. The sale makes two commits (invoice, balance) and the
           // return two more, hence 4 for the row.
           partSale = sell("pen", 5, "credit", QStringLiteral("c1"));
           // Lets the sale's reloads finish before the return starts, so the two writes reach the
           // screens one after the other.
           settle();
           const QList<SaleItemModel> lines = awaitTask(repo->getSaleItems(*partSale.id));
           QVERIFY(awaitTask(pos().returns()->processItemPartialReturn(lines.first(), QStringLiteral("unit"), 2)));
         },
         4,
         [&] {
           return QList<ScreenController*>{&pos(), &inventory(), &customer()};
         },
         [&] {
           // The sold copy in partSale still has the total from before the return, so the history
           // is compared with the sale read afresh from the store.
           const SaleModel* shown = byId(pos().history()->sales(), *partSale.id);
           if (!shown || shown->total != storedSale(partSale).total) return QStringLiteral("the sale's total is stale");
           return both(productShown("pen"), personShown("c1"));
         }},
        {"a full return", [&] { QVERIFY(awaitTask(pos().returns()->returnSale(storedSale(creditSale)))); }, 2,
         [&] {
           // The sale returned is the credit one made two rows earlier. The customer's balance
           // changes again, so the account and the people list follow.
           return QList<ScreenController*>{&pos(), &inventory(), &people(), &customer()};
         },
         [&] { return both(productShown("tea"), personShown("c1")); }},
        {"a cancellation", [&] { QVERIFY(awaitTask(pos().returns()->deleteSale(storedSale(partSale)))); }, 2,
         [&] {
           return QList<ScreenController*>{&pos(), &inventory(), &people(), &customer()};
         },
         [&] {
           // This sale had already lost 2 of its 5 pens to the partial return, so the stock check
           // covers a cancellation of what was left of it.
           if (byId(pos().history()->sales(), *partSale.id))
             return QStringLiteral("the cancelled sale is still listed");
           return both(productShown("pen"), personShown("c1"));
         }},
        {"a purchase",
         [&] {
           // The purchase is made from the supplier's open account, which has a cart of its own
           // apart from the till's.
           supplier().addToCart(*byId(pos().catalogue()->products(), "pen"), 10);
           supplier().setPaymentType(QStringLiteral("credit"));
           // Kept outside the row, because the next one returns this same purchase.
           purchase = awaitTask(supplier().savePurchaseInvoice(DateTime::fromQDateTime(Clock::now())));
           QVERIFY(purchase);
         },
         2,
         [&] {
           return QList<ScreenController*>{&pos(), &inventory(), &purchases(), &people(), &supplier()};
         },
         [&] {
           // The id is read without a check here; the write has already failed the test if no
           // purchase came back.
           if (!byId(purchases().purchases(), *purchase->id)) return QStringLiteral("the purchase is not listed");
           return both(productShown("pen"), personShown("s1"));
         }},
        {"a purchase return",
         [&] {
           // The local variable hides the member function of the same name, so the call needs
           // this-> in front.
           const PurchaseModel stored = PurchaseModel::fromMap(this->stored("purchases", *purchase->id));
           // The sheet is given the purchase as it was before the return, and lives outside the
           // row so that it is still open when the check runs.
           purchaseSheet =
               std::make_unique<PurchaseDetailsState>(stored, QStringLiteral("نور"), &purchases(), nullptr, nullptr);
           // Shows that the return was possible beforehand; otherwise a sheet that could not
           // return anything would pass the check below.
           QVERIFY(purchaseSheet->canReturn());
           QVERIFY(awaitTask(purchases().returnPurchase(stored)));
         },
         2,
         [&] {
           return QList<ScreenController*>{&pos(), &inventory(), &purchases(), &people(), &supplier()};
         },
         [&] {
           // The sheet is not reopened or handed the new purchase, so it has to learn of the
           // return from the purchases controller it was built with.
           if (!purchaseSheet->returned() || purchaseSheet->canReturn() || purchaseSheet->canEdit())
             return QStringLiteral("the open purchase sheet shows the purchase before its return");
           return both(productShown("pen"), personShown("s1"));
         }},
        {"a purchase cancellation",
         [&] {
           // A second purchase, made only to be cancelled: two commits for it and two for the
           // cancellation give 4.
           supplier().addToCart(*byId(pos().catalogue()->products(), "pen"), 4);
           supplier().setPaymentType(QStringLiteral("credit"));
           const std::optional<PurchaseModel> cancelled =
               awaitTask(supplier().savePurchaseInvoice(DateTime::fromQDateTime(Clock::now())));
           QVERIFY(cancelled);
           // The next line dereferences the purchase from the purchases screen's list, where it
           // appears only after that screen has reloaded.
           settle();
           QVERIFY(awaitTask(purchases().deletePurchase(*byId(purchases().purchases(), *cancelled->id))));
         },
         4,
         [&] {
           return QList<ScreenController*>{&pos(), &inventory(), &purchases(), &people(), &supplier()};
         },
         [&] { return both(productShown("pen"), personShown("s1")); }},
        {"a product's new price",
         [&] {
           // Takes a copy of the whole product and changes one field, so the save carries the
           // other values along unchanged. The new price of 9 stays for the rows below.
           ProductModel tea = *byId(inventory().products(), "tea");
           tea.price = 9;
           QVERIFY(awaitTask(inventory().upsertProduct(tea)));
         },
         1,
         [&] {
           return QList<ScreenController*>{&pos(), &inventory(), &quotations()};
         },
         [&] { return productShown("tea"); }},
        {"a stock adjustment",
         [&] { QVERIFY(awaitTask(inventory().editProduct(QStringLiteral("tea"), ProductChanges{}, 5))); }, 1,
         [&] {
           return QList<ScreenController*>{&pos(), &inventory(), &warehouses()};
         },
         [&] { return productShown("tea"); }},
        {"a sale edit",
         [&] {
           // One commit for the sale and one for its edit; it is paid in cash and has no customer,
           // so no balance job adds to them.
           const SaleModel sale = sell("tea", 4, "cash", std::nullopt);
           settle();
           QVERIFY(awaitTask(pos().cartImport()->loadSaleForEdit(storedSale(sale))));
           // Index 0 is the line of the loaded sale, the cart having been emptied by the sale
           // before. The edited sale is 6 × 9 = 54, and it replaces the 4 × 9 = 36 of the first
           // version instead of adding to it.
           pos().setQuantity(0, 6);
           QVERIFY(awaitTask(pos().completeSale()));
         },
         2,
         [&] {
           return QList<ScreenController*>{&pos(), &inventory(), &dashboard()};
         },
         [&] { return productShown("tea"); }},
        {"a category rename",
         [&] {
           // At this point the only product category is the seeded one, so the first is the one
           // that tea and the pen belong to.
           QVERIFY(awaitTask(
               categories().renameCategory(categories().productCategories().first(), QStringLiteral("مشروبات ساخنة"))));
         },
         1,
         [&] {
           return QList<ScreenController*>{&categories(), &inventory(), &pos()};
         },
         [&] {
           const QStringList names = categories().productCategoryNames();
           // Compares the whole list: the old name left beside the new one would fail as well as
           // the new one missing.
           if (names != QStringList{QStringLiteral("مشروبات ساخنة")})
             return QStringLiteral("categories shown: ") + names.join(u',');
           // A rename has to reach the products too, since each carries its category as a name.
           if (byId(inventory().products(), "tea")->category != u"مشروبات ساخنة")
             return QStringLiteral("the inventory keeps the old name");
           return QString();
         }},
        {"a customer's payment", [&] { QVERIFY(awaitTask(customer().receivePayment(5, QString()))); }, 1,
         [&] {
           return QList<ScreenController*>{&people(), &customer(), &finance(), &pos()};
         },
         [&] {
           // The cash so far: 3 × 7 = 21 from the cash sale, 6 × 9 = 54 from the edited one and
           // this payment of 5, together 80. The credit sales and credit purchases moved no cash.
           if (finance().vaultBalance() != 21 + 54 + 5) return QStringLiteral("vault at %1").arg(finance().vaultBalance());
           return personShown("c1");
         }},
        {"an expense",
         [&] {
           QVERIFY(awaitTask(finance().addExpense(QStringLiteral("كهرباء"), 6, QStringLiteral("فواتير"),
                                                  DateTime::fromQDateTime(Clock::now()))));
         },
         2,
         [&] {
           return QList<ScreenController*>{&finance(), &dashboard(), &analytics()};
         },
         [&] {
           // 80 less the expense of 6 leaves 74. Exactly one expense is expected, and the edit and
           // deletion rows take the first of the list relying on that.
           if (finance().expenses().size() != 1 || finance().vaultBalance() != 74)
             return QStringLiteral("vault at %1").arg(finance().vaultBalance());
           return QString();
         }},
        {"a vault income", [&] { QVERIFY(awaitTask(finance().addIncome(QStringLiteral("إيداع"), 30, QString()))); }, 1,
         [&] {
           return QList<ScreenController*>{&finance(), &dashboard(), &people()};
         },
         [&] {
           // 74 and the income of 30 make 104.
           return finance().vaultBalance() == 104 ? QString()
                                                 : QStringLiteral("vault at %1").arg(finance().vaultBalance());
         }},
        {"an expense's edit",
         [&] {
           // The amount goes from 6 to 8, with the title and category kept.
           QVERIFY(awaitTask(finance().updateExpense(finance().expenses().first(), QStringLiteral("كهرباء"), 8,
                                                     QStringLiteral("فواتير"), DateTime::fromQDateTime(Clock::now()))));
         },
         1,
         [&] {
           return QList<ScreenController*>{&finance(), &dashboard()};
         },
         [&] {
           // Only the difference leaves the vault: 104 less 2 is 102. Charging the new amount on
           // top of the old one would show 96.
           return finance().vaultBalance() == 102 ? QString()
                                                 : QStringLiteral("vault at %1").arg(finance().vaultBalance());
         }},
        {"an expense's deletion",
         [&] { QVERIFY(awaitTask(finance().deleteExpenseWithVaultReversal(finance().expenses().first()))); }, 1,
         [&] {
           return QList<ScreenController*>{&finance(), &dashboard()};
         },
         [&] {
           // The expense must leave the list and its money must come back: 102 and the edited
           // amount of 8 make 110. Giving back the first amount would show 108.
           if (!finance().expenses().isEmpty()) return QStringLiteral("the deleted expense is still listed");
           return finance().vaultBalance() == 110 ? QString()
                                                 : QStringLiteral("vault at %1").arg(finance().vaultBalance());
         }},
        {"a customer's new name",
         [&] { QVERIFY(awaitTask(customer().updatePerson(QStringLiteral("سامي علي"), "01000000000", QString()))); }, 1,
         [&] {
           // The till and the quotations are named because they offer customers by name; the check
           // compares the name in the people list and at the till.
           return QList<ScreenController*>{&people(), &customer(), &pos(), &quotations()};
         },
         [&] { return personShown("c1"); }},
        {"a customer's deletion",
         [&] {
           // The customer is added first so that c1 and its open account stay as they are. Adding
           // and deleting are one commit each.
           const std::optional<PersonModel> added = awaitTask(people().addPerson(
               QStringLiteral("هالة"), QString(), QStringLiteral("customer"), QString(), 0));
           QVERIFY(added);
           settle();
           addedCustomer = added->id.value_or(QString());
           // Proves the till did offer the new customer, so that its absence afterwards comes from
           // the deletion. The settle() above is what makes the till's list ready for this.
           QVERIFY(byId(pos().saleCustomers()->customers(), addedCustomer));
           QVERIFY(awaitTask(ServiceLocator::find<CustomerAccounts>()->open(*added)->deletePerson()));
         },
         2,
         [&] {
           return QList<ScreenController*>{&people(), &pos()};
         },
         [&] { return personGone(addedCustomer); }},
        {"a pull of another device's product",
         [&] {
           // Written straight into the database, with no controller involved. The product names a
           // category the store lacks, so the categories screen stores it in a second commit.
           awaitTask(db->mergeDataCacheRecords(
               "products", {{{"id", "coffee"}, {"name", "قهوة"}, {"price", 15}, {"stock", 8}, {"category", "بن"}}}));
         },
         2,
         [&] {
           return QList<ScreenController*>{&pos(), &inventory(), &quotations(), &categories()};
         },
         [&] {
           // The category came only as a name on the product, so seeing it offered shows that the
           // categories screen picked it up.
           if (!categories().productCategoryNames().contains(QStringLiteral("بن")))
             return QStringLiteral("the pulled product's category is not offered");
           return productShown("coffee");
         }},
        {"a product import",
         [&] {
           // The product has no id here, so the check has to find it by name afterwards.
           ProductModel sugar;
           sugar.name = QStringLiteral("سكر");
           sugar.price = 20;
           sugar.costPrice = 16;
           sugar.stock = 30;
           sugar.category = QStringLiteral("بن");
           // The workbook is made by the program's own sheet layout and writer, then read back by
           // the import, so both ends use the same columns. Its category was stored in the row
           // before, which leaves one commit.
           const QString workbook = m_folder.filePath(QStringLiteral("import.xlsx"));
           QVERIFY(writeSpreadsheet(workbook, {ProductSpreadsheet::sheetOf({sugar})}, m_folder.path()));
           QVERIFY(awaitTask(inventory().workbooks().importFile(workbook)));
         },
         1,
         [&] {
           return QList<ScreenController*>{&pos(), &inventory(), &quotations()};
         },
         [&] {
           // Tells a product that was not listed apart from one listed with the wrong numbers.
           const QString id = storedIdOf(QStringLiteral("سكر"));
           return id.isEmpty() ? QStringLiteral("the imported product is not listed") : productShown(id);
         }},
        {"a product deletion", [&] { QVERIFY(awaitTask(inventory().deleteProduct(QStringLiteral("pen")))); }, 1,
         [&] {
           // The earlier sales and purchases of the pen stay in the store; only its place in the
           // two product lists is checked.
           return QList<ScreenController*>{&pos(), &inventory()};
         },
         [&] { return productGone("pen"); }},
        {"a reset of the products", [&] { awaitTask(repo->clearLocalData(false, true, false)); }, 1,
         [&] {
           return QList<ScreenController*>{&pos(), &inventory(), &categories()};
         },
         [&] { return productGone("tea"); }},
        {"a restore",
         [&] {
           // Brings back the tea that the reset took away, with numbers it did not have before
           // (price 12, stock 40), so an old list still on show would not match.
           const QJsonObject tea{{"id", "tea"},  {"name", "شاي"},     {"price", 12}, {"cost_price", 5},
                                 {"stock", 40},  {"category", "مشروبات ساخنة"}, {"user_id", "me"}};
           const QJsonObject backup{{"version", "1.0"},
                                    {"exported_at", "2026-03-20T10:00:00.000"},
                                    {"shop_name", "متجر"},
                                    {"user_id", "me"},
                                    {"data", QJsonObject{{"products", QJsonArray{tea}}}}};
           const QString file = m_folder.filePath(QStringLiteral("backup.json"));
           QFile out(file);
           QVERIFY(out.open(QIODevice::WriteOnly));
           out.write(QJsonDocument(backup).toJson());
           // Closing writes out what is still buffered; the restore opens the file by its path and
           // must find it whole.
           out.close();
           BackupService restorer(*db, *repo, m_account->auth, nullptr, nullptr,
                                  BackupPlatform{nullptr, nullptr, nullptr, m_folder.path()});
           // No value means the restore went through; anything else fails the comparison.
           QCOMPARE(awaitTask(restorer.performRestoreOperation(file)), std::nullopt);
         },
         1,
         [&] {
           return QList<ScreenController*>{&pos(), &inventory(), &categories()};
         },
         [&] { return productShown("tea"); }},
    };

    // Wrong commit or reload counts are gathered over all the rows and reported together, while a
    // failed write or a stale screen stops the test at once, as later rows build on it.
    QStringList failures;
    for (const Row& row : rows) {
      // Reload counts only grow, so each row is judged by the difference from these.
      QHash<ScreenController*, int> before;
      for (ScreenController* screen : everyScreen()) before.insert(screen, screen->reloadCount());
      // A new spy for each row starts at zero and must exist before the write, or the write's
      // first commits would be missed.
      QSignalSpy announced(&db->changes(), &StoreChanges::tablesChanged);
      row.write();
      // The failed check inside the write returned from the lambda only, so the test has to be
      // ended from here.
      if (QTest::currentTestFailed()) QFAIL(row.name);
      // Without this wait the check below would read lists still being reloaded.
      settle();
      const QString shown = row.shown();
      QVERIFY2(shown.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(row.name, shown)));
      QStringList commits;
      // Names the tables of each commit, joined by a plus sign, so a failure shows what was
      // written and in how many steps.
      for (const QList<QVariant>& tables : announced) commits << tables.first().toStringList().join(u'+');
      const QString written = QStringLiteral("%1 (%2)").arg(row.name, commits.join(QStringLiteral(", ")));
      // The balance-snapshot backfill fills in what an invoice or a ledger row was written without, in a job of its
      // own once a screen has read it: one more commit, during the row or the next.
      const int commitsSeen = int(announced.size());
      // A row with 2 expected commits passes with 2 or 3, and fails with 1 or 4.
      if (commitsSeen < row.commits || commitsSeen > row.commits + 1) failures << written;
      for (ScreenController* screen : row.followers()) {
        const int reloads = screen->reloadCount() - before.value(screen);
        // The upper limit is the number of commits seen, not the number expected. With 2 commits a
        // controller may reload once, both changes taken together, or twice; none means it missed
        // the write, 3 means it reloaded for nothing.
        if (reloads < 1 || reloads > commitsSeen)
          failures << QStringLiteral("%1: %2 reloaded %3 times")
                          .arg(written, screen->metaObject()->className())
                          .arg(reloads);
      }
    }
    // Prints each failure on a line of its own, as the final check gives only a short text.
    for (const QString& failure : failures) qWarning().noquote() << failure;
    QVERIFY2(failures.isEmpty(), "the rows above");
  }

 private:
  // Null until initTestCase opens them, so neither everyScreen() nor settle() can be called
  // earlier.
  CustomerDetailsController* m_customer = nullptr;
  SupplierDetailsController* m_supplier = nullptr;
};

QTEST_MAIN(ScreensFollowTheStoreTest)
#include "tst_screens_follow_the_store.moc"
