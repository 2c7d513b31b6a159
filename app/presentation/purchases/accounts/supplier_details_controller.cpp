/*
 * Runs one supplier's account between the screens and the repository. A load first gathers
 * purchases and products and then shows them in one step, from which the total, the suggestions
 * and the statement are worked out. The cart is the draft of an invoice, and the id of the
 * purchase being edited decides whether saving it updates that purchase or inserts a new one.
 * Coroutines that use members after a wait take an alive guard first and test it when they resume,
 * since the account may close meanwhile. Purchase and product writes end in afterWrite(), so that
 * the lists follow the store.
 */
#include "presentation/purchases/accounts/supplier_details_controller.h"

#include <algorithm>
#include <utility>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "presentation/frame/navigator.h"
#include "presentation/inventory/categories/category_controller.h"
#include "presentation/purchases/register/purchases_controller.h"
#include "services/invoices/invoice_returns.h"
#include "services/localdb/cache_tables.h"
#include "services/repository/local_repository.h"
#include "services/rules/supplier_statement.h"
#include "services/settings/currency_service.h"

namespace {

const QString kError = QStringLiteral("خطأ");
const QString kAlert = QStringLiteral("تنبيه");
const QString kSuccess = QStringLiteral("نجاح");
const QString kNoRight = QStringLiteral("ليس لديك صلاحية تنفيذ عمليات المشتريات");

// The comparison is exact, so "Box" and "box" both stay in the list; an empty text, such as a
// missing unit, adds nothing.
void appendDistinct(QStringList& list, const QString& text) {
  if (!text.isEmpty() && !list.contains(text)) list << text;
}

// Takes the services by reference because it moves the two permission callbacks out of them; after
// this call mayBuy and mayManageVault must not be read from the caller's struct, while its other
// fields are intact.
AccountServices accountServices(SupplierServices& services) {
  return AccountServices{
      .repository = services.repository,
      .settings = services.settings,
      .may =
          [mayBuy = std::move(services.mayBuy),
           mayManageVault = std::move(services.mayManageVault)](const QString& permission) {
            // Every right other than "vault" is answered by mayBuy, and a callback that was not
            // set refuses.
            const auto& may = permission == u"vault" ? mayManageVault : mayBuy;
            return may && may();
          },
      .navigator = services.navigator,
  };
}

// The trade right named here reaches mayBuy through accountServices(), as it is not "vault".
PersonAccountController::Kind supplierKind() {
  return {.isCustomer = false,
          .component = QStringLiteral("SupplierDetailsController"),
          .tables = {CacheTable::kPurchases, CacheTable::kPurchaseItems, CacheTable::kVault, CacheTable::kPersons,
                     CacheTable::kProducts},
          .tradeRight = QStringLiteral("purchases"),
          .tradeRefusal = kNoRight,
          .vaultRefusal = QStringLiteral("ليس لديك صلاحية إدارة الخزينة"),
          .updated = QStringLiteral("تم تحديث بيانات المورد بنجاح"),
          .deleted = QStringLiteral("تم حذف المورد بنجاح")};
}

// Asked before a part payment above the invoice's net total is saved so.
Question overpaymentQuestion(double paid, double net, const CurrencyService* currency) {
  // Without a currency service the amount still carries a symbol, the fixed one given here.
  const auto money = [currency](double value) {
    return SmartFormatter::format(value) + u' ' + (currency ? currency->currencySymbol() : QStringLiteral("ج.م"));
  };
  // With 120 paid on a net total of 100 the message names 120, 100 and the difference of 20, so it
  // suits only a paid amount above the net.
  return Question{.title = QStringLiteral("المبلغ المدفوع أكبر من الفاتورة"),
                  .message = QStringLiteral("المبلغ المدفوع ") + money(paid) +
                             QStringLiteral(" أكبر من صافي الفاتورة ") + money(net) + QStringLiteral(".\nيُسجَّل الفرق ") +
                             money(paid - net) +
                             QStringLiteral(" لصالحك في حساب المورد. هل تريد حفظ الفاتورة بهذا المبلغ؟"),
                  .confirmText = QStringLiteral("حفظ بالمبلغ المدفوع"),
                  .cancelText = QStringLiteral("تعديل المبلغ")};
}

// The store's return, its answer not needed: the account reloads.
QCoro::Task<> returnPurchase(LocalRepository& repository, QString id) {
  // The id is taken by value so that the coroutine owns it; a reference could dangle once the
  // caller's string is gone.
  co_await repository.returnPurchase(std::move(id));
}

}  // namespace

// The base is built first, and accountServices() empties only the permission callbacks, so the
// members below can still read the remaining services. m_printing is declared last and therefore
// receives a controller whose other members already exist.
SupplierDetailsController::SupplierDetailsController(SupplierServices services, PersonModel supplier,
                                                     std::optional<QString> initialEditPurchaseId, QObject* parent)
    : PersonAccountController(accountServices(services), std::move(supplier), supplierKind(), parent),
      m_purchases(services.purchases),
      m_ask(std::move(services.ask)),
      m_categories(services.categories),
      m_currency(services.currency),
      m_initialEditPurchaseId(std::move(initialEditPurchaseId)),
      m_printing(*this, services.settings, services.documents, services.navigator) {
  // A fresh cart does not know the currency; decimals() reads m_currency, which is set by now.
  m_cart.decimals = decimals();
  // Screens listen to this controller alone and so hear the messages of the documents too.
  connect(&m_printing, &ScreenController::messageShown, this, &ScreenController::messageShown);
  // The suggestions are rebuilt before the signal, so whoever reads them on accountChanged gets
  // the new categories. With this as the context object, the connection ends with the controller.
  if (m_categories)
    connect(m_categories, &CategoryController::categoriesChanged, this, [this] {
      updateSuggestions();
      emit accountChanged();
    });
}

SupplierDetailsController::~SupplierDetailsController() = default;

// The base starts the load first; the edit asked for at construction then waits for it in the
// background.
void SupplierDetailsController::onInit() {
  PersonAccountController::onInit();
  if (m_initialEditPurchaseId) editWhenLoaded(*m_initialEditPurchaseId);
}

// Returns at once: the waiting and the edit go on in a detached coroutine, which nobody awaits.
void SupplierDetailsController::editWhenLoaded(QString purchaseId) {
  detach(triggerInitialEdit(std::move(purchaseId)), lcUi(), QStringLiteral("SupplierDetailsController edit"));
}

// Polls m_loaded up to 10 times at 200 ms, 2 s in all, and does not wait at all when the lists are
// already there. If the time runs out the list is still empty, so the search finds nothing and the
// edit is dropped quietly, as it is for an unknown id.
QCoro::Task<> SupplierDetailsController::triggerInitialEdit(QString purchaseId) {
  const AliveGuard self = alive();
  for (int wait = 0; wait < kEditWaits && !m_loaded; ++wait) {
    co_await Clock::sleep(kEditWait);
    // The account may have closed during the sleep, and the loop condition reads a member, so the
    // guard comes first.
    if (!self) co_return;
  }
  const auto found = std::find_if(m_purchasesList.begin(), m_purchasesList.end(),
                                  [&purchaseId](const PurchaseModel& purchase) { return purchase.id == purchaseId; });
  if (found == m_purchasesList.end()) co_return;
  // Copied out of the list, since a reload during the await below replaces the list and would
  // leave the iterator dangling.
  const PurchaseModel purchase = *found;
  co_await startEditingPurchase(purchase);
}

// Passes on the task of whichever asker is set, so callers await the answer in the same way for
// both.
QCoro::Task<std::optional<bool>> SupplierDetailsController::askUser(Question question) {
  return m_ask ? m_ask(std::move(question)) : ask(m_navigator, std::move(question));
}

// Changes no member itself: the three reads finish first and the returned function puts their
// results in place together. A read that throws therefore leaves the lists on screen as they were,
// never half old and half new.
QCoro::Task<std::function<void()>> SupplierDetailsController::readInvoices(QString personId, bool includeDeleted) {
  // The repository outlives the account's screen, which may close between the reads.
  LocalRepository& repository = m_repository;
  QList<PurchaseModel> purchases = co_await repository.getPurchases(personId, includeDeleted);
  QList<ProductModel> supplierProducts = co_await repository.getProducts(personId);
  QList<ProductModel> allProducts = co_await repository.getProducts();
  co_return showing(std::move(purchases), std::move(supplierProducts), std::move(allProducts));
}

// The function made here holds a plain this, so it may run only while the controller is alive.
std::function<void()> SupplierDetailsController::showing(QList<PurchaseModel> purchases,
                                                         QList<ProductModel> supplierProducts,
                                                         QList<ProductModel> allProducts) {
  return [this, purchases = std::move(purchases), supplierProducts = std::move(supplierProducts),
          allProducts = std::move(allProducts)] {
    m_purchasesList = purchases;
    m_supplierProducts = supplierProducts;
    m_allProducts = ProductIndex(allProducts);
    // Releases an edit waiting in triggerInitialEdit(), which by then must find the purchases in
    // place.
    m_loaded = true;
    // The sum starts anew because this runs again on each reload. Deleted and returned purchases
    // do not count: with 500 standing, 200 returned and 300 deleted the total is 500.
    m_totalPurchases = 0;
    for (const PurchaseModel& purchase : std::as_const(m_purchasesList))
      if (!purchase.isDeleted && !purchase.isReturn) m_totalPurchases += purchase.total;
    // Comes after the catalogue is replaced, since the suggestions are read from it.
    updateSuggestions();
  };
}

// An empty invoice id counts as none, so such a row is treated as one entered by hand.
bool SupplierDetailsController::ownedByInvoice(const VaultTransactionModel& row) const {
  return row.invoiceId && !row.invoiceId->isEmpty();
}

// Rebuilds the three lists from scratch out of the catalogue and, for the categories, the store's
// own list too. Whatever addToCart() had appended goes, unless the catalogue or that list now
// holds it.
void SupplierDetailsController::updateSuggestions() {
  m_nameSuggestions.clear();
  m_unitSuggestions.clear();
  QStringList categories;
  if (m_categories)
    for (const CategoryModel& category : m_categories->productCategories()) appendDistinct(categories, category.name);
  for (const ProductModel& product : m_allProducts.products()) {
    appendDistinct(m_nameSuggestions, product.name);
    appendDistinct(m_unitSuggestions, product.unit.value_or(QString()));
    appendDistinct(categories, product.category);
  }
  // Sorted because the names come from two sources; product names and units keep the catalogue's
  // order.
  categories.sort();
  m_categorySuggestions = categories;
}

// Money paid to the supplier lowers what the shop owes: the row is negative.
QCoro::Task<bool> SupplierDetailsController::addLedgerRow(QString type, QString titlePrefix, double amount,
                                                          QString notes, DateTime date, QString done, QString failure) {
  // A supplier without an id has no account to write to, so nothing is written.
  if (!m_person.id || !mayTrade()) co_return false;
  // None means the amount was refused; from here on the checked value is used, not the one passed
  // in.
  const std::optional<double> checked = checkedAmount(amount);
  if (!checked) co_return false;
  const AliveGuard self = alive();
  // Blank notes leave out the dash: the title is the prefix and the supplier's name, followed by "
  // - " and the notes only when there are some.
  const QString title =
      titlePrefix + m_person.name + (notes.trimmed().isEmpty() ? QString() : QStringLiteral(" - ") + notes);
  try {
    // A payment of 50 is written as -50, and an earned discount takes the same sign because it
    // lowers the debt as well.
    co_await writeLedgerRow(type, title, -*checked, date);
    // The guard covers only the message: the row is written by now, so the answer is true even
    // when the account has closed.
    if (self) show(kSuccess, done, Tone::Success);
    co_return true;
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText{failure}, error);
  }
  co_return false;
}

// Without a date the payment is booked at the current time of Clock.
QCoro::Task<bool> SupplierDetailsController::makePayment(double amount, QString notes, std::optional<DateTime> date) {
  return addLedgerRow(QStringLiteral("payment"), QStringLiteral("تسديد للمورد: "), amount, std::move(notes),
                      date.value_or(DateTime::fromQDateTime(Clock::now())), QStringLiteral("تم تسجيل الدفعة بنجاح"),
                      QStringLiteral("فشل في تسجيل الدفعة: "));
}

// Goes the same way as a payment and differs in the row's type and its texts.
QCoro::Task<bool> SupplierDetailsController::addDiscount(double amount, QString notes) {
  return addLedgerRow(QStringLiteral("discount"), QStringLiteral("خصم مكتسب (تسوية): "), amount, std::move(notes),
                      DateTime::fromQDateTime(Clock::now()), QStringLiteral("تم تسجيل الخصم المكتسب بنجاح"),
                      QStringLiteral("فشل في تسجيل الخصم: "));
}

// Any kind other than "discount" is booked as a payment.
QCoro::Task<bool> SupplierDetailsController::writeEntry(QString kind, double amount, QString notes, DateTime date) {
  if (kind == u"discount") return addDiscount(amount, std::move(notes));
  return makePayment(amount, std::move(notes), date);
}

// The callback captures the repository and not this controller, so the return does not depend on
// the account staying open.
QCoro::Task<bool> SupplierDetailsController::processReturn(PurchaseModel purchase) {
  return returnWhole(purchase.id,
                     [repository = &m_repository](QString id) { return returnPurchase(*repository, std::move(id)); });
}

// Cancels through the register when there is one. Without it the repository is called directly,
// and then the trade right and the id are checked here and a failure is shown here.
QCoro::Task<bool> SupplierDetailsController::deletePurchase(PurchaseModel purchase) {
  const AliveGuard self = alive();
  bool cancelled = false;
  if (m_purchases) {
    cancelled = co_await m_purchases->deletePurchase(purchase);
  } else if (purchase.id && mayTrade()) {
    try {
      co_await m_repository.cancelPurchase(*purchase.id);
      cancelled = true;
    } catch (const std::exception& error) {
      if (self) showFailure(FailureText{QStringLiteral("حدث خطأ أثناء حذف الفاتورة: ")}, error);
    }
  }
  // With the account gone there is nothing to reload, but the caller still learns whether the
  // purchase was cancelled.
  if (!self) co_return cancelled;
  // Reloads after a failed attempt as well, so the list shows what the store really holds.
  co_await afterWrite();
  co_return cancelled;
}

// In a cart line the product's stock field holds the quantity bought, not the stock on the shelf.
// Adding the same product twice gives two lines.
void SupplierDetailsController::addToCart(const ProductModel& product, double quantity, bool inCartons) {
  PurchaseCartLine line{product};
  // 3 cartons with a factor of 12 become 36 base units; a factor of 0 or below counts as 1, so the
  // quantity is never wiped out.
  line.product.stock = inCartons ? quantity * std::max(product.conversionFactor, 1) : quantity;
  line.product.supplierId = m_person.id;
  line.product.updatedAt = DateTime::fromQDateTime(Clock::now());
  line.product.isDeleted = false;
  // A unit, category or name new to the catalogue is offered from now on, until the next rebuild
  // of the suggestions.
  appendDistinct(m_unitSuggestions, product.unit.value_or(QString()));
  appendDistinct(m_categorySuggestions, product.category);
  appendDistinct(m_nameSuggestions, product.name);
  m_cart.lines << line;
  emit cartChanged();
}

// An index outside the cart is ignored without a signal, as in the setters below.
void SupplierDetailsController::removeFromCart(int index) {
  if (index < 0 || index >= m_cart.lines.size()) return;
  m_cart.lines.removeAt(index);
  emit cartChanged();
}

// A cost of 0 is accepted, for goods received free; a negative one leaves the line as it was.
void SupplierDetailsController::setLineCost(int index, double cost) {
  if (index < 0 || index >= m_cart.lines.size() || cost < 0) return;
  m_cart.lines[index].product.costPrice = cost;
  emit cartChanged();
}

// The quantity is in base units and goes into the stock field, as in addToCart(). With 4 of 10
// already returned, 4 is still accepted and 3 is ignored.
void SupplierDetailsController::setLineQuantity(int index, double quantity) {
  // An edited line never drops below what was already returned of it.
  if (index < 0 || index >= m_cart.lines.size() || quantity <= 0 || quantity < m_cart.lines[index].returnedQuantity)
    return;
  m_cart.lines[index].product.stock = quantity;
  emit cartChanged();
}

// Changes the selling price carried by the line and leaves its cost alone; 0 is accepted.
void SupplierDetailsController::setLineSalePrice(int index, double price) {
  if (index < 0 || index >= m_cart.lines.size() || price < 0) return;
  m_cart.lines[index].product.price = price;
  emit cartChanged();
}

int SupplierDetailsController::decimals() const {
  return m_currency ? Money::decimalsFor(m_currency->currencyCode()) : Money::kDefaultDecimals;
}

// The whole cart is replaced, so the discount, payment type, paid amount and reference go with the
// lines. The decimals must be set again, because the new cart starts with its defaults.
void SupplierDetailsController::clearCart() {
  m_cart = PurchaseCart();
  m_cart.decimals = decimals();
  // Without this the next save would overwrite the purchase edited before. It precedes the signal
  // because isEditing is announced through cartChanged.
  m_editingPurchaseId.reset();
  emit cartChanged();
}

// Both fields are checked before either is stored, so a refusal keeps the earlier discount. 150 is
// refused as a percentage but accepted as an amount, and 100 percent is allowed.
bool SupplierDetailsController::setDiscount(double value, bool isPercent) {
  if (value < 0 || (isPercent && value > 100)) {
    show(kAlert,
         isPercent ? QStringLiteral("نسبة الخصم يجب أن تكون بين 0 و 100") : QStringLiteral("قيمة الخصم غير صحيحة"),
         Tone::Warning);
    return false;
  }
  m_cart.discountValue = value;
  m_cart.isPercentDiscount = isPercent;
  emit cartChanged();
  return true;
}

void SupplierDetailsController::setPaymentType(const QString& type) {
  m_cart.paymentType = type;
  emit cartChanged();
}

// An amount above the net total is not refused here; savePurchaseInvoice() asks about it, since
// the lines may still change.
bool SupplierDetailsController::setPaidAmount(double amount) {
  if (amount < 0) {
    show(kAlert, QStringLiteral("المبلغ المدفوع غير صحيح"), Tone::Warning);
    return false;
  }
  m_cart.paidAmount = amount;
  emit cartChanged();
  return true;
}

void SupplierDetailsController::setReference(const QString& reference) {
  m_cart.reference = reference;
  emit cartChanged();
}

// Checks the cart, then the payment type, then the supplier and the right, and stops at the first
// that fails. The id check also covers storePurchase(), which dereferences the supplier's id
// without testing it.
bool SupplierDetailsController::readyToSave() {
  if (m_cart.lines.isEmpty()) {
    show(kError, QStringLiteral("السلة فارغة"), Tone::Error);
    return false;
  }
  if (!m_cart.paymentType) {
    show(kAlert, QStringLiteral("يرجى اختيار نوع الدفع لإتمام العملية"), Tone::Warning);
    return false;
  }
  return m_person.id && mayTrade();
}

// Checks the cart, has an overpayment confirmed, stores the invoice and reloads the account.
// Errors thrown by storePurchase() are shown here, and the cart then keeps its lines for another
// try.
QCoro::Task<std::optional<PurchaseModel>> SupplierDetailsController::savePurchaseInvoice(DateTime date) {
  if (isSaving() || !readyToSave()) co_return std::nullopt;
  const AliveGuard self = alive();
  // Saving from here on, the question included: a second tap meanwhile saves nothing.
  const auto saving = busyWhile(Work::Writing);
  // The cart as it is now: what the user changes while the write runs belongs to the next save.
  const PurchaseCart cart = m_cart;
  // Taken together with the cart, so that the lines and the purchase they belong to stay a pair
  // across the waits.
  const std::optional<QString> editingId = m_editingPurchaseId;
  // Paying 120 on a net total of 100 asks first; paying exactly 100 does not.
  if (cart.paidNow() > cart.netTotal()) {
    Question question = overpaymentQuestion(cart.paidNow(), cart.netTotal(), m_currency);
    // GCC 12: named first.
    QCoro::Task<std::optional<bool>> asking = askUser(std::move(question));
    const std::optional<bool> confirmed = co_await std::move(asking);
    if (!self) co_return std::nullopt;
    // Closing the question without an answer counts as a no.
    if (!confirmed.value_or(false)) {
      show(kAlert, QStringLiteral("لم تُحفظ الفاتورة: عدّل المبلغ المدفوع ثم احفظها"), Tone::Warning);
      co_return std::nullopt;
    }
  }
  try {
    // GCC 12: named first.
    QCoro::Task<std::optional<PurchaseModel>> storing = storePurchase(cart, editingId, date);
    const std::optional<PurchaseModel> saved = co_await std::move(storing);
    // With the account closed, the result is returned without touching members; with none stored,
    // the cart is kept.
    if (!self || !saved) co_return saved;
    // Reached only after the write has succeeded, and done before the reload so that the cart
    // shown meanwhile no longer holds the saved invoice.
    clearCart();
    co_await afterWrite();
    if (!self) co_return saved;
    if (editingId) show(kSuccess, QStringLiteral("تم تحديث فاتورة الشراء بنجاح"), Tone::Success);
    co_return saved;
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText::orRefusal(QStringLiteral("فشل في حفظ الفاتورة: ")), error);
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<PurchaseModel>> SupplierDetailsController::storePurchase(PurchaseCart cart,
                                                                                   std::optional<QString> editingId,
                                                                                   DateTime date) {
  const AliveGuard self = alive();
  // The balance is read afresh, as the one in memory may be older than the last write; it serves
  // only when the store has no such supplier.
  const std::optional<PersonModel> stored = co_await m_repository.getPerson(*m_person.id);
  if (!self) co_return std::nullopt;
  const PurchaseTerms terms{
      .date = date, .supplierId = m_person.id, .balanceBefore = stored ? stored->balance : m_person.balance};
  if (editingId) {
    const std::optional<PurchaseModel> old = co_await m_repository.getPurchase(*editingId);
    if (!self) co_return std::nullopt;
    // Caught in savePurchaseInvoice(), so the cart and the edit remain as they were.
    if (!old) throw AppError(QStringLiteral("الفاتورة غير موجودة"));
    // The edit is built on the version just read, and the same version goes to the store beside
    // the new one.
    const PurchaseModel purchase = cart.editedPurchase(*old, terms);
    const QList<PurchaseItemModel> items = cart.items(*purchase.id);
    const auto written = co_await m_repository.performAtomicPurchaseUpdate(items, purchase, *old);
    co_return written.purchase;
  }
  // Must come first: the lines need the id of the new purchase, and the payment is derived from
  // it.
  PurchaseModel purchase = cart.newPurchase(terms);
  const QList<PurchaseItemModel> items = cart.items(*purchase.id);
  // GCC 12: the payment named before the await.
  const std::optional<VaultTransactionModel> payment = cart.payment(purchase);
  // Lines, purchase and payment go to the store in one call, not one after another.
  const auto written = co_await m_repository.performAtomicPurchaseInsertion(std::nullopt, items, purchase, payment);
  // The purchase is saved even so; the warning names the products whose stock did not rise.
  if (self && !written.unresolvedProducts.isEmpty())
    show(kAlert,
         QStringLiteral("لم يُعثر على المنتجات التالية فلم تُضف كمياتها إلى المخزون: ") +
             written.unresolvedProducts.join(QStringLiteral("، ")),
         Tone::Warning);
  co_return written.purchase;
}

// Loads a stored purchase into the cart in place of whatever was there. The cart changes only
// after the lines have been read, so a refusal leaves the current draft alone.
QCoro::Task<bool> SupplierDetailsController::startEditingPurchase(PurchaseModel purchase) {
  if (!purchase.id) co_return false;
  if (purchase.isReturn) {
    show(kAlert, QStringLiteral("لا يمكن تعديل فاتورة مرتجعة بالكامل"), Tone::Warning);
    co_return false;
  }
  const AliveGuard self = alive();
  const QList<PurchaseItemModel> lines = co_await getInvoiceItems(*purchase.id);
  if (!self) co_return false;
  m_cart = PurchaseCart::ofPurchase(purchase, lines, m_allProducts, m_person.id, decimals());
  m_editingPurchaseId = purchase.id;
  emit cartChanged();
  // Sent after the cart and its id are set, so the sheet opens over the purchase being edited.
  emit editStarted();
  co_return true;
}

// Returns a copy, because the pointer leads into the index, which the next reload replaces.
std::optional<ProductModel> SupplierDetailsController::findProductByName(const QString& name) const {
  const ProductModel* product = m_allProducts.byNameKey(name);
  return product ? std::optional<ProductModel>(*product) : std::nullopt;
}

// Writes the product, adds its category if the store lacks it, reloads the account and then puts
// the product in the cart. Each wait is followed by a guard test, so a closed account stops the
// remaining steps, though what was written stays.
QCoro::Task<std::optional<ProductModel>> SupplierDetailsController::addNewProductManually(ProductModel product,
                                                                                          double quantity) {
  if (!mayTrade()) co_return std::nullopt;
  const AliveGuard self = alive();
  try {
    ProductModel written = product;
    written.name = product.name.trimmed();
    written.supplierId = m_person.id;
    const std::optional<ProductModel> existing = findProductByName(product.name);
    if (existing) {
      Question question{
          .title = QStringLiteral("منتج موجود مسبقاً"),
          .message = QStringLiteral("المنتج \"") + product.name +
                     QStringLiteral("\" موجود بالفعل في النظام.\nهل تريد تحديث بياناته وإضافته للفاتورة، أم "
                                    "تريد تغيير الاسم ليكون منتجاً جديداً؟"),
          .confirmText = QStringLiteral("تحديث الموجود"),
          .cancelText = QStringLiteral("تغيير الاسم")};
      // GCC 12: named first.
      QCoro::Task<std::optional<bool>> asking = askUser(std::move(question));
      const std::optional<bool> update = co_await std::move(asking);
      // Closed without an answer: nothing happens, the form stays as it was.
      if (!self || !update) co_return std::nullopt;
      // A clear no asks for another name, unlike a question closed without an answer, which passes
      // without a message.
      if (!*update) {
        show(kAlert, QStringLiteral("غيّر اسم المنتج ليُحفظ منتجاً جديداً"), Tone::Info);
        co_return std::nullopt;
      }
      // Read again: a sale or a purchase since the list was loaded has moved its stock and cost, which stay.
      const std::optional<ProductModel> fresh = co_await m_repository.getProduct(existing->id.value_or(QString()));
      if (!self) co_return std::nullopt;
      if (!fresh) throw AppError(QStringLiteral("المنتج غير موجود"));
      // With the existing id the upsert changes that product instead of adding a second one of the
      // same name.
      written.id = fresh->id;
      written.stock = fresh->stock;
      written.costPrice = fresh->costPrice;
    } else {
      // A new product starts without stock, as the purchase brings it in: for 10 typed, 0 is saved
      // here and the cart line carries the 10.
      written.stock = 0;
    }
    const ProductModel saved = co_await m_repository.upsertProduct(written, written.stock);
    if (!self) co_return std::nullopt;
    // A blank category is not added, nor is one the store already lists.
    if (m_categories && !written.category.trimmed().isEmpty() &&
        !m_categories->productCategoryNames().contains(written.category)) {
      co_await m_categories->addCategory(written.category, QStringLiteral("product"), QStringLiteral("purchases"));
      if (!self) co_return std::nullopt;
    }
    co_await afterWrite();
    if (!self) co_return std::nullopt;
    // Into the cart at the cost typed on the form: the purchase brings it into stock and the average cost.
    ProductModel line = saved;
    // If the stored cost is 8 and the form says 10, the product stays at 8 and the cart line
    // carries 10.
    line.costPrice = product.costPrice;
    // Overwrites the stock field of the line with the quantity, taken in base units.
    addToCart(line, quantity);
    if (existing)
      show(kSuccess, QStringLiteral("تم تحديث المنتج \"") + saved.name + QStringLiteral("\" وإضافته للفاتورة"),
           Tone::Success);
    co_return saved;
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText{QStringLiteral("فشل حفظ المنتج: ")}, error);
  }
  co_return std::nullopt;
}

// Worked out from the purchases and ledger rows already loaded, without a read, so it is as fresh
// as the last load.
QList<StatementItemModel> SupplierDetailsController::statementItems() const {
  return SupplierStatement::items(m_purchasesList, m_ledger);
}

QList<StatementReturnModel> SupplierDetailsController::statementReturns() const {
  return SupplierStatement::returns(m_purchasesList);
}

// The selection is a list of its own, which a reload of the purchases does not touch.
void SupplierDetailsController::toggleInvoiceSelection(const PurchaseModel& purchase) {
  toggleSelected(m_selectedInvoices, purchase);
  emit selectionChanged();
}

// Catches the failure itself, so callers get an empty list and need no handling of their own; the
// user sees no message.
QCoro::Task<QList<PurchaseItemModel>> SupplierDetailsController::getInvoiceItems(QString purchaseId) {
  try {
    co_return co_await m_repository.getPurchaseItems(purchaseId);
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[SupplierDetailsController]"
                              << "Error fetching invoice items:" << ControllerFailures::text(error);
  }
  co_return QList<PurchaseItemModel>();
}
