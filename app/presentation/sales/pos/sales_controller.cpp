/*
 * Runs the point of sale: it holds the cart and the checkout's inputs and writes them as a new
 * sale or over an edited one. The catalogue, barcodes, customers, history, printing, returns and
 * import are parts it builds, and it passes on the messages of those that show them.
 * completeSale() first asks checkoutReady(), then runs writeSale(), which resets the checkout
 * after a successful write. To edit a stored sale, beginEdit() has to come before
 * takeEditedLines().
 */
#include "presentation/sales/pos/sales_controller.h"

#include <algorithm>
#include <cmath>

#include "core/detach.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "core/utils/money.h"
#include "data/models/record_id.h"
#include "presentation/frame/main_controller.h"
#include "presentation/sales/catalogue/warehouse_selection.h"
#include "presentation/sales/pos/sale_draft.h"
#include "presentation/sales/printing/sale_documents.h"
#include "services/localdb/cache_tables.h"
#include "services/repository/local_repository.h"
#include "services/settings/settings_service.h"

namespace {

const QString kCash = QStringLiteral("cash");
const QString kCredit = QStringLiteral("credit");
// SaleAmounts::of() tests for the same text; if the two differed, a partial sale would be recorded
// with nothing paid.
const QString kPartial = QStringLiteral("partial");
const QString kCashMethod = QStringLiteral("نقداً");
const QString kCreditMethod = QStringLiteral("آجل");
const QString kError = QStringLiteral("خطأ");
const QString kStockError = QStringLiteral("خطأ في المخزون");

// The line's price tier prices, per unit of the line.
double tierPrice(const CartItem& item, const QString& tier) {
  // Any other tier name falls back to the retail price. A wholesale price of 4 with a factor of 12
  // gives 48 on a carton line.
  const double price = tier == u"wholesale"        ? item.product.priceWholesale
                       : tier == u"half_wholesale" ? item.product.priceHalfWholesale
                                                   : item.product.price;
  return item.isSubUnit ? price * item.factor() : price;
}

}  // namespace

SalesController::SalesController(SalesServices services, QObject* parent)
    : SalesController(std::move(services), nullptr, nullptr, parent) {}

// Documents and a warehouse selection passed here are owned by the controller; a null one means
// the one in the services is used. The two owning members have to be declared before the parts
// that read them, since members are initialised in the order of their declaration.
SalesController::SalesController(SalesServices services, std::unique_ptr<SaleDocuments> ownDocuments,
                                 std::unique_ptr<WarehouseSelection> ownWarehouse, QObject* parent)
    : SalesJob(&services.repository.changes(), services.navigator, services.maySell, services.currency, parent),
      m_repository(services.repository),
      m_ownDocuments(std::move(ownDocuments)),
      m_ownWarehouse(std::move(ownWarehouse)),
      m_settings(services.settings),
      m_tabs(services.tabs),
      m_catalogue(services.repository, services.settings, m_ownWarehouse ? m_ownWarehouse.get() : services.warehouse),
      m_barcodes(m_catalogue, *this, services.settings, services.navigator),
      m_customers(services.repository),
      m_history(services.repository, services.settings),
      m_printing(services.repository, services.settings, m_ownDocuments ? m_ownDocuments.get() : services.documents,
                 services.navigator),
      m_returns(services.repository, services.maySell, services.currency, services.navigator, *this),
      m_import(services.repository, services.maySell, services.navigator, services.tabs, *this) {
  // The scanner typed into the search box.
  connect(&m_catalogue, &SaleCatalogue::searchSettled, &m_barcodes, &BarcodeEntry::checkBarcodeAndAdd);
  connect(&m_catalogue, &SaleCatalogue::loaded, &m_barcodes, &BarcodeEntry::lookUpWaitingCodes);
  relayMessages(m_barcodes);
  relayMessages(m_printing);
  relayMessages(m_returns);
  relayMessages(m_import);
  // Work in the returns or the import is announced as this controller's own busy change, so a
  // listener needs only one signal.
  connect(&m_returns, &ScreenController::busyChanged, this, &ScreenController::busyChanged);
  connect(&m_import, &ScreenController::busyChanged, this, &ScreenController::busyChanged);
  reloadOn({CacheTable::kProducts, CacheTable::kWarehouseStocks, CacheTable::kWarehouses, CacheTable::kCategories},
           [this] { return m_catalogue.loadProducts(); });
  reloadOn({CacheTable::kSales, CacheTable::kSaleItems}, [this] { return m_history.loadSales(); });
  reloadOn({CacheTable::kPersons}, [this] { return m_customers.loadCustomers(); });
  // The tabs are optional; with them, the customers are loaded again whenever the point of sale is
  // shown.
  if (m_tabs) {
    connect(m_tabs, &MainController::tabShown, this, [this](int index) {
      if (index == MainController::kPointOfSaleTab)
        detach(m_customers.loadCustomers(), lcUi(), QStringLiteral("SalesController loadCustomers"));
    });
  }
}

// Defined here, where the types held by the unique_ptr members are complete, as deleting them
// requires.
SalesController::~SalesController() = default;

void SalesController::relayMessages(ScreenController& part) {
  connect(&part, &ScreenController::messageShown, this, &ScreenController::messageShown);
}

void SalesController::onInit() {
  // Taken before the worker that saves it exists, so starting does not write the setting back.
  m_catalogue.takeSavedSortOption();
  detach(loadData(), lcUi(), QStringLiteral("SalesController loadData"));
  if (m_settings) {
    // Showing products out of stock only filters the catalogue again, while showing deleted
    // transactions takes another load of the sales.
    connect(m_settings, &SettingsService::showOutOfStockInPosChanged, &m_catalogue, &SaleCatalogue::filterProducts);
    connect(m_settings, &SettingsService::showDeletedTransactionsChanged, this,
            [this] { detach(m_history.loadSales(), lcUi(), QStringLiteral("SalesController loadSales")); });
  }
}

void SalesController::onClose() {
  clearState();
}

void SalesController::clearState() {
  m_cart.reset();
  m_selectedCustomer.reset();
  endEditMode();
  m_barcodes.clear();
  m_discountText.clear();
  m_paidAmountText.clear();
  m_discountRefusal.clear();
  m_paidAmountRefusal.clear();
  m_catalogue.clear();
  m_history.clear();
  m_customers.clear();
  emit checkoutChanged();
}

// A failure is kept instead of thrown at once, so that one failing load neither stops the others
// nor leaves the busy state set. The first failure is rethrown at the end and later ones are
// dropped.
QCoro::Task<> SalesController::loadData() {
  setBusy(Work::Reading, true);
  // The controller can be destroyed during a co_await; the pointer is null then, and no member may
  // be touched.
  QPointer<SalesController> self(this);
  std::exception_ptr failure;
  // The catalogue first, its warehouse figures included: the cashier's cards wait behind no list on the store's
  // worker, where the sales of years take longest.
  try {
    co_await m_catalogue.loadProducts();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) {
    if (failure) std::rethrow_exception(failure);
    co_return;
  }
  // The lists then started together, awaited in turn: each runs on the store's worker in the order started.
  QCoro::Task<> sales = m_history.loadSales();
  QCoro::Task<> customers = m_customers.loadCustomers();
  // Both tasks are awaited even when the first one fails, so neither is abandoned halfway.
  for (QCoro::Task<>* load : {&sales, &customers}) {
    try {
      co_await std::move(*load);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (self) setBusy(Work::Reading, false);
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<QList<SaleItemModel>> SalesController::getSaleItems(QString saleId) {
  return m_repository.getSaleItems(std::move(saleId));
}

// An edited sale's own quantities went back to the warehouse they came from, and only there.
double SalesController::editedQuantityOf(const QString& key) const {
  if (!m_isEditMode || !m_editingSale) return 0;
  // A stored sale that names no warehouse counts as one of the default warehouse.
  const std::optional<QString> storedWarehouse =
      m_editingSale->warehouseId ? m_editingSale->warehouseId : m_catalogue.stock().defaultWarehouse();
  if (storedWarehouse != m_catalogue.stock().stockWarehouse()) return 0;
  return m_editedSaleQuantities.value(key, 0);
}

// In base units: with 5 in stock and 3 on the edited sale from the same warehouse, 8 are
// available.
double SalesController::availableFor(const CartItem& item) const {
  return m_catalogue.sellingStock(item.product) + editedQuantityOf(item.stockKey());
}

// Adds one unit of a product: a line with the same product id and the same kind of unit gains 1,
// otherwise a new line is appended. Pieces and cartons of one product therefore stay on separate
// lines, and a product without an id never joins an existing line.
void SalesController::addToCart(const ProductModel& product, bool isSubUnit) {
  const QList<CartItem>& items = m_cart.items();
  const auto found = std::find_if(items.begin(), items.end(), [&](const CartItem& item) {
    return product.id && item.product.id == product.id && item.isSubUnit == isSubUnit;
  });
  if (found == items.end()) {
    // This only warns; the product is still added.
    if (product.price < product.costPrice)
      show(QStringLiteral("تنبيه الربح"),
           QStringLiteral("سعر بيع المنتج ") + product.name + QStringLiteral(" أقل من سعر تكلفته"), Tone::Warning);
    CartItem item(product);
    item.isSubUnit = isSubUnit;
    if (isSubUnit) {
      // A carton starts at the wholesale price if there is one, else at the retail price:
      // wholesale 4 with a factor of 12 gives 48.
      item.price = (product.priceWholesale > 0 ? product.priceWholesale : product.price) * item.factor();
      item.unitName = item.cartonLabel();
    }
    m_cart.append(std::move(item));
    emit checkoutChanged();
    return;
  }
  const int row = int(found - items.begin());
  CartItem item = *found;
  const double available = availableFor(item);
  // Stock is counted in base units but a carton line in cartons: 30 in stock with a factor of 12
  // gives floor(2.5) = 2, so a third carton is refused.
  const double limit = isSubUnit ? std::floor(available / item.factor()) : available;
  if (item.quantity + 1 > limit && !allowNegativeStock()) {
    show(kAlert,
         isSubUnit ? QStringLiteral("الكمية تتجاوز المتوفر (") + QString::number(qint64(limit)) + u' ' +
                         item.cartonLabel() + u')'
                   : QStringLiteral("الكمية المضافة تتجاوز المتوفر في المخزون (") +
                         SmartFormatter::formatQuantity(available) + u')',
         Tone::Error);
    return;
  }
  item.quantity += 1;
  m_cart.replace(row, std::move(item));
  emit checkoutChanged();
}

// Takes the quantity in the line's own unit. Zero or less removes the line and counts as success;
// false means a row outside the cart or too little stock, with the cart unchanged.
// LineEdit::confirm() keeps its sheet open on false.
bool SalesController::setQuantity(int row, double quantity) {
  if (row < 0 || row >= m_cart.rowCount()) return false;
  if (quantity <= 0) {
    m_cart.remove(row);
    emit checkoutChanged();
    return true;
  }
  CartItem item = m_cart.at(row);
  // A line without a product id has no stock behind it, so any positive quantity is accepted.
  if (item.product.id && !allowNegativeStock()) {
    // Three cartons with a factor of 12 ask for 36 base units.
    const double requested = item.isSubUnit ? quantity * item.factor() : quantity;
    const double available = availableFor(item);
    if (requested > available) {
      show(QStringLiteral("تنبيه المتوفر"),
           item.isSubUnit
               ? QStringLiteral("عفواً، يتوفر فقط ") + QString::number(qint64(std::floor(available / item.factor()))) +
                     u' ' + item.cartonLabel() + QStringLiteral(" من ") + item.product.name +
                     QStringLiteral(" في المخزن المحدد")
               : QStringLiteral("عفواً، يتوفر فقط ") + SmartFormatter::formatQuantity(available) +
                     QStringLiteral(" قطع من ") + item.product.name + QStringLiteral(" في المخزن المحدد"),
           Tone::Error);
      return false;
    }
  }
  item.quantity = quantity;
  m_cart.replace(row, std::move(item));
  emit checkoutChanged();
  return true;
}

// Going through setQuantity() keeps the stock limit in force, and a change of -1 on a quantity of
// 1 removes the line.
void SalesController::updateQuantity(int row, double change) {
  if (row < 0 || row >= m_cart.rowCount()) return;
  setQuantity(row, m_cart.at(row).quantity + change);
}

void SalesController::setPriceTier(int row, const QString& tier) {
  if (row < 0 || row >= m_cart.rowCount()) return;
  CartItem item = m_cart.at(row);
  item.price = tierPrice(item, tier);
  item.priceType = tier;
  m_cart.replace(row, std::move(item));
  emit checkoutChanged();
}

// Sets the price per unit of the line; only the answer Set changes the cart. The cost is scaled
// the same way: with a piece cost of 4 and a factor of 12 a carton costs 48, so 45 needs
// confirmation and 48 does not.
SalesController::PriceChange SalesController::setLinePrice(int row, double price, bool confirmed) {
  // A NaN would pass the test for a negative price, hence the separate test for a finite number.
  if (row < 0 || row >= m_cart.rowCount() || !std::isfinite(price) || price < 0) return PriceChange::Refused;
  CartItem item = m_cart.at(row);
  const double cost = item.isSubUnit ? item.product.costPrice * item.factor() : item.product.costPrice;
  // Zero is tested on its own because a product whose cost is 0 would otherwise accept a price of
  // 0 without a second press.
  if ((price == 0 || price < cost) && !confirmed) return PriceChange::NeedsConfirmation;
  item.price = price;
  m_cart.replace(row, std::move(item));
  emit checkoutChanged();
  return PriceChange::Set;
}

// During an edit an unconfirmed call changes nothing and returns false, so the caller can ask
// first. A confirmed one also ends the edit, or the next cart would be written over the stored
// sale.
bool SalesController::clearCart(bool confirmed) {
  if (m_isEditMode && !confirmed) return false;
  m_cart.reset();
  if (m_isEditMode) endEditMode();
  emit checkoutChanged();
  return true;
}

double SalesController::cartTotal() const {
  return m_cart.total(decimals());
}

// The product is given no id, which exempts the line from the stock check in setQuantity() and
// keeps addToCart() from adding to it.
void SalesController::addCustomProductToCart(const QString& name, const QString& unit, double costPrice, double price,
                                             double quantity) {
  ProductModel product;
  product.name = name;
  product.price = price;
  product.costPrice = costPrice;
  product.stock = 999999;
  product.category = QStringLiteral("بيع سريع");
  product.unit = unit;
  CartItem item(product);
  item.quantity = quantity;
  m_cart.append(std::move(item));
  emit checkoutChanged();
  show(QStringLiteral("تم"), QStringLiteral("إضافة ") + name + QStringLiteral(" للسلة"), Tone::Success);
}

void SalesController::setSelectedCustomer(std::optional<PersonModel> customer) {
  m_selectedCustomer = std::move(customer);
  emit checkoutChanged();
}

QCoro::Task<> SalesController::addQuickCustomer(QString address, QString name, QString phone, double openingBalance) {
  PersonModel person;
  person.type = QStringLiteral("customer");
  person.name = name;
  person.phone = phone;
  person.address = address;
  person.openingBalance = openingBalance;
  person.balance = openingBalance;
  // The id is given here so that the new customer, not an older one of the same name and phone, is selected.
  person.id = newRecordId();
  const QString id = *person.id;
  QPointer<SalesController> self(this);
  co_await m_repository.upsertPerson(person);
  if (!self) co_return;
  // customerById() searches the loaded list, so the reload that follows the write has to finish
  // before the new customer can be found there.
  co_await reloadsSettled();
  if (!self) co_return;
  const PersonModel* found = m_customers.customerById(id);
  // A customer missing from the list clears the selection instead of leaving the previous customer
  // on the sale.
  setSelectedCustomer(found ? std::optional<PersonModel>(*found) : std::nullopt);
}

void SalesController::setPaymentType(const QString& type) {
  // No type is stored as no value, on which checkoutReady() refuses the sale.
  m_paymentType = type.isEmpty() ? std::nullopt : std::optional<QString>(type);
  emit checkoutChanged();
}

void SalesController::setPaymentMethod(const QString& method) {
  m_paymentMethod = method;
  emit checkoutChanged();
}

void SalesController::setAmountPaid(double amount) {
  m_amountPaid = amount;
  emit checkoutChanged();
}

void SalesController::setDiscount(double discount) {
  m_discount = discount;
  emit checkoutChanged();
}

void SalesController::setDiscountType(const QString& type) {
  m_discountType = type;
  emit checkoutChanged();
}

// Keeps the text as typed next to the number read from it. A blank text means 0. A refused text
// leaves the number alone and records the refusal: after 50 was read, the amount stays 50, but
// checkoutReady() blocks the sale until a readable or blank text replaces the refused one.
void SalesController::readTypedAmount(const QString& text, QString& shown, double& amount, QString& refusal) {
  shown = text;
  refusal.clear();
  const Money::ParseResult read = Money::parse(text);
  if (read.ok()) {
    amount = *read.value;
  } else if (text.trimmed().isEmpty()) {
    amount = 0;
  } else {
    refusal = read.message();
    show(kAlert, refusal, Tone::Warning);
  }
  emit checkoutChanged();
}

void SalesController::setDiscountText(const QString& text) {
  readTypedAmount(text, m_discountText, m_discount, m_discountRefusal);
}

void SalesController::setPaidAmountText(const QString& text) {
  readTypedAmount(text, m_paidAmountText, m_amountPaid, m_paidAmountRefusal);
}

void SalesController::setSaleDate(const DateTime& date) {
  m_saleDate = date;
  m_isCustomDate = true;
  emit checkoutChanged();
}

DateTime SalesController::effectiveSaleDate() const {
  // An edited sale or a chosen date uses the kept date; otherwise the time of the call counts, so
  // a sale is dated when it is written and not when its cart was begun.
  return (m_isEditMode && m_editingSale) || m_isCustomDate ? m_saleDate : DateTime::now();
}

void SalesController::setOpenCartOnNextBuild(bool open) {
  m_openCartOnNextBuild = open;
  emit checkoutChanged();
}

// The setting that turns off the check in writeSale() also lifts the limit handed to the
// repository, so both follow one rule.
StockLimit SalesController::stockLimit() const {
  return allowNegativeStock() ? StockLimit::None : StockLimit::WarehouseStock;
}

// Returns the written sale, or nothing when the checkout was not ready or no sale was saved.
// writeSale() fills the local result through a reference, so the job has to be awaited before this
// coroutine ends.
QCoro::Task<std::optional<SaleModel>> SalesController::completeSale() {
  // checkoutReady() comes last because it shows messages: an empty cart or a second press during a
  // running sale is ignored silently.
  if (m_cart.rowCount() == 0 || isProcessing() || !checkoutReady()) co_return std::nullopt;
  std::optional<SaleModel> saved;
  // GCC 12: closures and job named first.
  std::function<QCoro::Task<void>()> write = [this, &saved] { return writeSale(saved); };
  QCoro::Task<bool> running = run(std::move(write), FailureText{QStringLiteral("فشل في العملية: ")});
  co_await std::move(running);
  co_return saved;
}

// What the checkout must hold before a sale is written; each refusal is shown.
bool SalesController::checkoutReady() {
  if (!m_paymentType) {
    show(kAlert, QStringLiteral("يرجى اختيار نوع الدفع لإتمام العملية"), Tone::Error);
    return false;
  }
  if (!maySell()) return false;
  // These two types can leave a debt, which needs a customer to carry it.
  if ((*m_paymentType == kCredit || *m_paymentType == kPartial) && !m_selectedCustomer) {
    show(kAlert, QStringLiteral("يجب اختيار عميل لعمليات البيع الآجل أو الجزئي"), Tone::Error);
    return false;
  }
  // A typed amount the money module refused is never replaced by the last one it read: the sale waits for it.
  if (const QString refusal = m_discountRefusal.isEmpty() ? m_paidAmountRefusal : m_discountRefusal;
      !refusal.isEmpty()) {
    show(kAlert, refusal, Tone::Error);
    return false;
  }
  if (m_discount < 0) {
    show(kAlert, QStringLiteral("لا يمكن أن يكون الخصم سالباً"), Tone::Error);
    return false;
  }
  // Only a partial sale uses the typed payment; SaleAmounts::of() ignores it for the other types.
  if (*m_paymentType == kPartial && m_amountPaid < 0) {
    show(kAlert, QStringLiteral("لا يمكن أن يكون المبلغ المدفوع سالباً"), Tone::Error);
    return false;
  }
  return true;
}

// The cart written as a new sale, or over the edited one; the checkout is reset once it is written.
QCoro::Task<void> SalesController::writeSale(std::optional<SaleModel>& saved) {
  // Taken before the first co_await; after each one it tells whether the controller still exists
  // and its members may be read.
  const AliveGuard self = alive();
  // checkoutReady() has made sure a type is set. The copy keeps the choice fixed while the steps
  // below wait.
  const QString paymentType = *m_paymentType;
  if (!allowNegativeStock()) {
    // GCC 12: named first.
    std::function<double(const QString&)> edited = [this](const QString& id) { return editedQuantityOf(id); };
    // The callback supplies the edited sale's own quantities, the same figures availableFor()
    // adds, so that an edit is not held short by goods it already has.
    QCoro::Task<std::optional<QString>> checking = m_catalogue.stock().shortageIn(m_cart.items(), std::move(edited));
    const std::optional<QString> shortage = co_await std::move(checking);
    if (!self) co_return;
    // Leaving here keeps the cart and the inputs for the cashier to correct, and completeSale()
    // returns nothing.
    if (shortage) {
      show(kStockError, *shortage, Tone::Error);
      co_return;
    }
  }
  const SaleAmounts amounts =
      SaleAmounts::of(cartTotal(), m_discount, m_discountType, paymentType, m_amountPaid, decimals());
  const bool editing = m_isEditMode && m_editingSale;
  const DateTime date = effectiveSaleDate();
  std::optional<double> previousBalance;
  if (m_selectedCustomer && m_selectedCustomer->id) {
    // The selected customer is a copy that may be out of date, so the balance is read from the
    // store; the copy's balance serves only when the store returns no such person.
    const std::optional<PersonModel> stored = co_await m_repository.getPerson(*m_selectedCustomer->id);
    if (!self) co_return;
    previousBalance = stored ? stored->balance : m_selectedCustomer->balance;
  }
  // A credit sale carries its own fixed method, whatever method was chosen before.
  const QString method = paymentType == kCredit ? kCreditMethod : m_paymentMethod;
  SaleTerms terms{.amounts = amounts,
                  .paymentType = paymentType,
                  .paymentMethod = method,
                  .date = date,
                  .previousBalance = previousBalance,
                  .itemsCount = totalItems(),
                  .customerId = m_selectedCustomer ? m_selectedCustomer->id : std::nullopt,
                  .warehouseId = m_catalogue.stock().sellingWarehouse(),
                  .decimals = decimals()};
  try {
    if (!editing) {
      const SaleModel sale = SaleDraft::newSale(terms);
      QList<SaleItemModel> lines;
      for (const CartItem& item : m_cart.items()) lines << SaleDraft::lineOf(item, QString());
      std::optional<VaultTransactionModel> payment;
      // A payment record is made only when money was paid; a credit sale has a paid amount of 0
      // and gets none.
      if (amounts.amountPaid > 0) {
        payment.emplace();
        payment->amount = amounts.amountPaid;
        payment->date = date;
        payment->type = QStringLiteral("sale");
        payment->notes = QStringLiteral("طريقة الدفع: ") + method;
        payment->personId = sale.customerId;
      }
      const auto written =
          co_await m_repository.performAtomicSaleInsertion(sale.warehouseId, lines, sale, payment, stockLimit());
      saved = written.sale;
    } else {
      const SaleModel stored = *m_editingSale;
      // The sale stays in its warehouse unless the cashier picked another during the edit.
      if (terms.warehouseId == m_warehouseAtEdit) terms.warehouseId.reset();
      const SaleModel sale = SaleDraft::editedSale(stored, terms);
      QList<SaleItemModel> lines;
      for (const CartItem& item : m_cart.items()) lines << SaleDraft::lineOf(item, *stored.id);
      const auto written = co_await m_repository.performAtomicSaleUpdate(lines, sale, stored, stockLimit());
      saved = written.sale;
    }
  } catch (const StockShortageError& shortage) {
    // The write can still find too little stock after the check above. The checkout is kept in
    // that case, and other exceptions pass on to run().
    if (self) show(kStockError, shortage.message(), Tone::Error);
    co_return;
  }
  // Reached only after a successful write, so a failed sale never loses the cart.
  if (self) resetPosUi();
}

// Puts the checkout back to its starting inputs. Edit mode ends as well, so the next
// completeSale() writes a new sale instead of changing the last one again.
void SalesController::resetPosUi() {
  m_cart.reset();
  endEditMode();
  m_discount = 0;
  m_discountType = QStringLiteral("amount");
  m_discountText.clear();
  m_paidAmountText.clear();
  m_discountRefusal.clear();
  m_paidAmountRefusal.clear();
  m_selectedCustomer.reset();
  m_paymentType.reset();
  m_paymentMethod = kCashMethod;
  m_amountPaid = 0;
  m_saleDate = DateTime::now();
  m_isCustomDate = false;
  emit checkoutChanged();
}

// Forgets the edited sale but leaves the cart as it is; the callers here empty or replace it
// themselves.
void SalesController::endEditMode() {
  m_isEditMode = false;
  m_editingSale.reset();
  m_editedSaleQuantities.clear();
  m_warehouseAtEdit.reset();
  emit checkoutChanged();
}

// Has to run before takeEditedLines(), which does nothing without a sale to edit. The selected
// warehouse is noted so that writeSale() can tell whether the cashier changed it during the edit.
void SalesController::beginEdit(const SaleModel& sale) {
  m_isEditMode = true;
  m_editingSale = sale;
  m_warehouseAtEdit = m_catalogue.stock().sellingWarehouse();
}

void SalesController::takeEditedLines(QList<CartItem> items) {
  if (!m_editingSale) return;
  const SaleModel& sale = *m_editingSale;
  m_editedSaleQuantities.clear();
  // Lines that share a stock key are summed in base units: 24 and 5 give 29. This has to happen
  // before the items are moved into the cart.
  for (const CartItem& item : items) m_editedSaleQuantities[item.stockKey()] += item.baseQuantity();
  m_cart.reset(std::move(items));
  const PersonModel* customer = m_customers.customerById(sale.customerId);
  m_selectedCustomer = customer ? std::optional<PersonModel>(*customer) : std::nullopt;
  m_paymentType = sale.paymentType;
  m_paymentMethod = sale.paymentMethod.isEmpty() ? kCashMethod : sale.paymentMethod;
  m_amountPaid = sale.amountPaid;
  m_paidAmountText = SmartFormatter::formatEdit(sale.amountPaid);
  // The amounts now come from the stored sale, so a refusal left from earlier typing must not
  // block its checkout.
  m_paidAmountRefusal.clear();
  m_discount = sale.discount;
  // The stored discount is already an amount: 10 percent on a cart of 200 comes back as 20, and
  // reading it as a percentage would take off 40.
  m_discountType = QStringLiteral("amount");
  m_discountText = SmartFormatter::formatEdit(sale.discount);
  m_discountRefusal.clear();
  m_saleDate = sale.date;
  m_isCustomDate = true;
  m_openCartOnNextBuild = true;
  emit checkoutChanged();
}

// Quotation lines begin a new sale, so a running edit ends first; otherwise they would be written
// over the edited sale. Without a customer id the present selection stays, while an id not found
// in the loaded list clears it.
void SalesController::takeQuotationLines(QList<CartItem> items, const std::optional<QString>& customerId) {
  if (m_isEditMode) endEditMode();
  m_cart.reset(std::move(items));
  if (customerId) {
    const PersonModel* customer = m_customers.customerById(customerId);
    m_selectedCustomer = customer ? std::optional<PersonModel>(*customer) : std::nullopt;
  }
  emit checkoutChanged();
}

bool SalesController::allowNegativeStock() const {
  // Without a settings service the stricter rule holds and the stock limits apply.
  return m_settings && m_settings->allowNegativeStock();
}
