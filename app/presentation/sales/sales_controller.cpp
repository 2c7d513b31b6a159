/*
 * Runs the point of sale: it holds the catalogue, cart, checkout fields, customers, saved sales
 * and quotations, and writes carts as sales through the repository. Loaders fill members and then
 * raise signals, and the tables registered with reloadOn run the same loaders again. A cart passes
 * checkoutReady, then checkStock unless negative stock is allowed, then the write in writeSale,
 * which clears the checkout only on success. Editing uses the same cart with the stored sale kept
 * beside it, so stock checks can count back what that sale took. A coroutine may outlast the
 * controller, so members are touched after an await only once a guard has been tested.
 */
#include "presentation/sales/sales_controller.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "core/utils/money.h"
#include "core/utils/phone_helper.h"
#include "data/models/record_id.h"
#include "presentation/frame/balance_snapshot.h"
#include "presentation/frame/main_controller.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/timing_marks.h"
#include "presentation/sales/sale_documents.h"
#include "presentation/sales/sale_draft.h"
#include "presentation/sales/warehouse_selection.h"
#include "presentation/widgets/barcode_scanner_state.h"
#include "services/documents/pdf_service.h"
#include "services/invoices/invoice_returns.h"
#include "services/localdb/cache_tables.h"
#include "services/printing/bluetooth_printer_service.h"
#include "services/repository/local_repository.h"
#include "services/rules/partial_return_form.h"
#include "services/rules/warehouse_stock_rule.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"

namespace {

const QString kCash = QStringLiteral("cash");
const QString kCredit = QStringLiteral("credit");
const QString kPartial = QStringLiteral("partial");
const QString kCashMethod = QStringLiteral("نقداً");
const QString kCreditMethod = QStringLiteral("آجل");
const QString kAlert = QStringLiteral("تنبيه");
const QString kError = QStringLiteral("خطأ");
const QString kStockError = QStringLiteral("خطأ في المخزون");
const QString kSuccess = QStringLiteral("نجاح");
const QString kNoRight = QStringLiteral("ليس لديك صلاحية تنفيذ عمليات المبيعات");

// The line's price tier prices, per unit of the line.
double tierPrice(const CartItem& item, const QString& tier) {
  // A tier other than the two wholesale ones, an empty one included, falls back to product.price.
  // Catalogue prices are per base unit: a price of 5 with a factor of 12 gives 60 on a carton
  // line.
  const double price = tier == u"wholesale"        ? item.product.priceWholesale
                       : tier == u"half_wholesale" ? item.product.priceHalfWholesale
                                                   : item.product.price;
  return item.isSubUnit ? price * item.factor() : price;
}

// A saved line whose product the catalogue does not hold (deleted, or not loaded yet): a stand-in that keeps the
// line's product id, so the write finds the product by it or moves no stock, and never takes another by name.
ProductModel placeholderFor(const SaleItemModel& line) {
  // With a stock of 0, and as long as no warehouse figure exists for its id, what is available for
  // such a line during an edit is just what the edited sale itself took.
  ProductModel product;
  product.id = line.productId && !line.productId->isEmpty() ? line.productId : std::nullopt;
  product.name = line.productName;
  product.price = line.price;
  product.costPrice = line.costPrice;
  product.stock = 0;
  product.category = line.category && !line.category->isEmpty() ? *line.category : QStringLiteral("عام");
  product.unit = line.unit;
  return product;
}

// Quantity, price, price type and unit come from the saved line, so a catalogue price changed
// since then does not alter an edited sale or an imported quotation. The product supplies a unit
// name only where the line has none.
CartItem itemOfLine(const ProductModel& product, const SaleItemModel& line) {
  CartItem item(product);
  item.quantity = line.quantity;
  item.price = line.price;
  item.isSubUnit = line.isSubUnit;
  item.priceType = line.priceType;
  item.unitName = line.unitName ? line.unitName : (line.isSubUnit ? product.subUnitName : product.unit);
  return item;
}

}  // namespace

SalesController::SalesController(SalesServices services, QObject* parent)
    : ScreenController(&services.repository.changes(), services.navigator, parent),
      m_repository(services.repository),
      m_settings(services.settings),
      m_maySell(std::move(services.maySell)),
      m_currency(services.currency),
      m_documents(services.documents),
      m_warehouse(services.warehouse),
      m_navigator(services.navigator),
      m_tabs(services.tabs),
      m_productSearch(this,
                      [this] {
                        markTime("search settled");
                        // A scanner types its code into the search box, so the settled text is
                        // tried as a barcode first. On a match the box is emptied, and the
                        // filtering that follows works on an empty search.
                        if (!m_productSearch.text().isEmpty()) checkBarcodeAndAdd(m_productSearch.text());
                        filterProducts();
                        markNextFrame("grid updated");
                      }),
      m_salesSearch(this, [this] { filterSales(); }) {
  // Products, their stock per warehouse, the warehouses and the categories are shown together, so
  // a change in one of these tables reloads the catalogue with its figures as a whole.
  reloadOn({CacheTable::kProducts, CacheTable::kWarehouseStocks, CacheTable::kWarehouses, CacheTable::kCategories},
           [this] { return loadProducts(); });
  reloadOn({CacheTable::kSales, CacheTable::kSaleItems}, [this] { return loadSales(); });
  reloadOn({CacheTable::kPersons}, [this] { return loadCustomers(); });
  if (m_tabs) {
    connect(m_tabs, &MainController::tabShown, this, [this](int index) {
      if (index == MainController::kPointOfSaleTab)
        detach(loadCustomers(), lcUi(), QStringLiteral("SalesController loadCustomers"));
    });
  }
}

SalesController::~SalesController() = default;

void SalesController::onInit() {
  // Taken before the worker that saves it exists, so starting does not write the setting back.
  if (m_settings && !m_settings->posSortOption().isEmpty()) m_sortOption = m_settings->posSortOption();
  detach(loadData(), lcUi(), QStringLiteral("SalesController loadData"));
  if (m_settings) {
    // Out-of-stock products are hidden by a filter over data already in memory, so filtering again
    // is enough. Deleted sales are left out by the query itself, which is why the other setting
    // needs a reload.
    connect(m_settings, &SettingsService::showOutOfStockInPosChanged, this, &SalesController::filterProducts);
    connect(m_settings, &SettingsService::showDeletedTransactionsChanged, this,
            [this] { detach(loadSales(), lcUi(), QStringLiteral("SalesController loadSales")); });
  }
}

void SalesController::onClose() {
  clearState();
}

void SalesController::clearState() {
  m_catalogue.load({});
  m_filteredRows.clear();
  m_sales.clear();
  m_filteredSales.clear();
  m_quotations.clear();
  m_customers.clear();
  m_customerRows.clear();
  m_filteredCustomers.clear();
  m_cart.reset();
  m_selectedCustomer.reset();
  endEditMode();
  // Set back to false so that codes submitted before the next load wait in m_waitingCodes instead
  // of being looked up in an empty catalogue.
  m_catalogueLoaded = false;
  m_waitingCodes.clear();
  m_loadedWarehouse.reset();
  m_productSearch.clear();
  m_salesSearch.clear();
  m_paymentFilter = QStringLiteral("all");
  m_discountText.clear();
  m_paidAmountText.clear();
  m_discountRefusal.clear();
  m_paidAmountRefusal.clear();
  emit catalogueChanged();
  emit productSearchChanged();
  emit salesSearchChanged();
  emit salesChanged();
  emit customersChanged();
  emit quotationsChanged();
  emit checkoutChanged();
}

// Loads everything in sequence and reports the first failure only after each load has had its
// turn, so products that fail to load do not leave the sales and customers empty.
QCoro::Task<> SalesController::loadData() {
  setBusy(Work::Reading, true);
  QPointer<SalesController> self(this);
  std::exception_ptr failure;
  // The catalogue first, its warehouse figures included: the cashier's cards wait behind no list on the store's
  // worker, where the sales of years take longest.
  try {
    co_await loadProducts();
  } catch (...) {
    // Kept and not rethrown at once, because the lists below must still load and co_await is not
    // allowed inside a catch block.
    failure = std::current_exception();
  }
  if (!self) {
    // The controller is gone, but whoever awaits this task still learns of the failure.
    if (failure) std::rethrow_exception(failure);
    co_return;
  }
  // The lists then started together, awaited in turn: each runs on the store's worker in the order started.
  QCoro::Task<> sales = loadSales();
  QCoro::Task<> quotations = loadQuotations();
  QCoro::Task<> customers = loadCustomers();
  for (QCoro::Task<>* load : {&sales, &quotations, &customers}) {
    try {
      co_await std::move(*load);
    } catch (...) {
      // Later failures are dropped in favour of the first. The loop goes on, so each started task
      // is awaited.
      if (!failure) failure = std::current_exception();
    }
  }
  if (self) setBusy(Work::Reading, false);
  if (failure) std::rethrow_exception(failure);
}

// Everything is read into locals, and the members are replaced together after the last await.
// Products, stock figures and the default warehouse therefore come from the same load, and a load
// cut short by the controller's end changes nothing.
QCoro::Task<> SalesController::loadProducts() {
  QPointer<SalesController> self(this);
  QList<ProductModel> products = co_await m_repository.getProducts();
  if (!self) co_return;
  const QList<WarehouseModel> warehouses = co_await m_repository.getWarehouses();
  if (!self) co_return;
  QList<std::pair<QString, bool>> flags;
  for (const WarehouseModel& each : warehouses) flags.append({each.id.value_or(QString()), each.isDefault});
  const std::optional<QString> defaultId = WarehouseStockRule::defaultWarehouseId(flags);
  // The selection is read once and kept through the awaits. It is stored later as
  // m_loadedWarehouse, without the default filled in, because followSellingWarehouse compares it
  // with the bare selection.
  const std::optional<QString> selected = sellingWarehouse();
  const std::optional<QString> warehouse = selected ? selected : defaultId;
  // With neither a selection nor a default warehouse the flag is true, and sellingStock then uses
  // the product's own stock.
  const bool isDefault = !warehouse || defaultId == warehouse;
  QHash<QString, double> stock = co_await warehouseFigures(products, warehouse, isDefault);
  if (!self) co_return;
  m_defaultWarehouse = defaultId;
  m_loadedWarehouse = selected;
  m_catalogue.load(std::move(products));
  m_warehouseStock = std::move(stock);
  m_warehouseIsDefault = isDefault;
  m_categories = m_catalogue.categories();
  emit categoriesChanged();
  filterProducts();
  if (!m_catalogueLoaded) markNextFrame("point of sale cards");
  m_catalogueLoaded = true;
  // Must come after the catalogue is filled and marked as loaded: codes submitted before the first
  // load are looked up now.
  lookUpWaitingCodes();
}

QCoro::Task<> SalesController::loadSales() {
  QPointer<SalesController> self(this);
  // Without a settings service deleted sales stay hidden.
  const bool includeDeleted = m_settings && m_settings->showDeletedTransactions();
  QList<SaleModel> sales = co_await m_repository.getSales(std::nullopt, std::nullopt, includeDeleted);
  if (!self) co_return;
  m_sales = std::move(sales);
  filterSales();
}

QCoro::Task<> SalesController::loadQuotations() {
  QPointer<SalesController> self(this);
  QList<SaleModel> quotations = co_await m_repository.getSales(std::nullopt, true);
  if (!self) co_return;
  m_quotations = std::move(quotations);
  emit quotationsChanged();
}

QCoro::Task<> SalesController::loadCustomers() {
  QPointer<SalesController> self(this);
  QList<PersonModel> customers = co_await m_repository.getPersons(QStringLiteral("customer"));
  if (!self) co_return;
  m_customers = std::move(customers);
  // The map holds positions in m_customers, so it must be rebuilt whenever that list is replaced.
  // For a duplicate id the first row wins, and customers without an id are left out of the map.
  m_customerRows.clear();
  m_customerRows.reserve(m_customers.size());
  for (qsizetype i = 0; i < m_customers.size(); ++i)
    if (m_customers.at(i).id && !m_customerRows.contains(*m_customers.at(i).id))
      m_customerRows.insert(*m_customers.at(i).id, i);
  filterCustomersBySearch();
}

// The pointer leads into m_customers and goes stale with the next loadCustomers. Callers copy the
// person at once and do not hold the pointer across an await.
const PersonModel* SalesController::customerById(const std::optional<QString>& id) const {
  if (!id) return nullptr;
  const auto found = m_customerRows.constFind(*id);
  return found == m_customerRows.cend() ? nullptr : &m_customers.at(*found);
}

QCoro::Task<QList<SaleItemModel>> SalesController::getSaleItems(QString saleId) {
  return m_repository.getSaleItems(std::move(saleId));
}

void SalesController::setSelectedCategory(const QString& category) {
  if (category == m_selectedCategory) return;
  m_selectedCategory = category;
  filterProducts();
}

// Only the text changes here; the filtering runs later, in the callback given to m_productSearch
// in the constructor.
void SalesController::setProductSearch(const QString& text) {
  markTime("search typed");
  if (m_productSearch.change(text)) emit productSearchChanged();
}

void SalesController::setSortOption(const QString& option) {
  if (option == m_sortOption) return;
  m_sortOption = option;
  if (m_settings) m_settings->setPosSortOption(option);
  filterProducts();
}

void SalesController::filterProducts() {
  const bool showOutOfStock = m_settings && m_settings->showOutOfStockInPos();
  m_filteredRows = m_catalogue.filter(m_productSearch.text(), m_selectedCategory, m_sortOption, showOutOfStock);
  emit catalogueChanged();
}

// Tells whether the code belongs to a product, not whether one was added. A product out of stock
// gives true after its warning, so the caller does not go on to report an unknown barcode.
bool SalesController::addByBarcode(const QString& code) {
  if (code.trimmed().isEmpty()) return false;
  const std::optional<ProductModel> product = m_catalogue.byBarcode(code);
  if (!product) return false;
  if (!(sellingStock(*product) > 0) && !allowNegativeStock()) {
    show(kAlert, QStringLiteral("المنتج ") + product->name + QStringLiteral(" نفد من المخزون"), Tone::Warning);
    return true;
  }
  // addToCart returns nothing and may refuse for lack of stock, so success is read from the cart
  // before and after. The count is compared as well because a new line priced 0 leaves the total
  // unchanged.
  const double before = cartTotal();
  const int lines = totalItems();
  addToCart(*product);
  if (totalItems() != lines || cartTotal() != before)
    show(QStringLiteral("تمت الإضافة"), QStringLiteral("تم إضافة ") + product->name + QStringLiteral(" للسلة بنجاح"),
         Tone::Success);
  return true;
}

void SalesController::checkBarcodeAndAdd(const QString& code) {
  // The scanner typed into the search box: it is emptied, and the list shows the whole category again.
  if (addByBarcode(code)) clearProductSearch();
}

void SalesController::clearProductSearch() {
  m_productSearch.clear();
  emit productSearchChanged();
  filterProducts();
}

// A known barcode goes before a name. Text that is no barcode but occurs in a product name becomes
// a search; everything else is queued as a code. Before the first load neither test can be made,
// so the code simply waits.
void SalesController::submitCode(const QString& code) {
  const QString trimmed = code.trimmed();
  if (trimmed.isEmpty()) return;
  if (m_catalogueLoaded && !m_catalogue.byBarcode(trimmed) && m_catalogue.anyNameContains(code)) {
    setProductSearch(code);
    // Filters at once, since submitted text should not wait for the search to settle.
    filterProducts();
    return;
  }
  clearProductSearch();
  m_waitingCodes << trimmed;
  if (m_catalogueLoaded) lookUpWaitingCodes();
}

void SalesController::lookUpWaitingCodes() {
  while (!m_waitingCodes.isEmpty()) {
    // Taken off the list before it is handled, so each code is tried once and in the order
    // submitted. A code without a product is reported and not kept.
    const QString code = m_waitingCodes.takeFirst();
    if (!addByBarcode(code)) show(kAlert, QStringLiteral("لا يوجد منتج بالباركود ") + code, Tone::Warning);
  }
}

// Without a known warehouse or a product id this is the product's own stock. Otherwise the
// warehouse's figure counts; where there is none, a product with a stock of 10 counts as 10 in the
// default warehouse and as 0 in another.
double SalesController::sellingStock(const ProductModel& product) const {
  if (!stockWarehouse() || !product.id) return product.stock;
  const auto found = m_warehouseStock.constFind(*product.id);
  return found != m_warehouseStock.cend() ? *found : (m_warehouseIsDefault ? product.stock : 0);
}

// The stock figures belong to the warehouse that was selected when they were loaded, so a
// different selection calls for a new load, while the same one costs nothing.
void SalesController::followSellingWarehouse() {
  if (sellingWarehouse() != m_loadedWarehouse)
    detach(loadProducts(), lcUi(), QStringLiteral("SalesController loadProducts"));
}

QCoro::Task<> SalesController::openBarcodeScanner() {
  const QPointer<SalesController> self(this);
  const QString code = co_await BarcodeScannerState::scan(m_navigator);
  // An empty code from the scanner has no effect, because addByBarcode turns blank text away.
  if (self) checkBarcodeAndAdd(code);
}

// An edited sale's own quantities went back to the warehouse they came from, and only there.
double SalesController::editedQuantityOf(const QString& key) const {
  if (!m_isEditMode || !m_editingSale) return 0;
  // A sale stored without a warehouse counts as taken from the default one. If the cashier
  // switches to another warehouse during the edit, the sale's quantities no longer add to what is
  // available there.
  const std::optional<QString> storedWarehouse =
      m_editingSale->warehouseId ? m_editingSale->warehouseId : m_defaultWarehouse;
  if (storedWarehouse != stockWarehouse()) return 0;
  return m_editedSaleQuantities.value(key, 0);
}

// In base units. With 2 left in the warehouse and 3 on the sale being edited, the line may go up
// to 5.
double SalesController::availableFor(const CartItem& item) const {
  return sellingStock(item.product) + editedQuantityOf(item.stockKey());
}

// Adds one unit, to an existing line if the product and the unit both match. Pieces and cartons of
// one product therefore stay on separate lines, and a product without an id gets a new line each
// time.
void SalesController::addToCart(const ProductModel& product, bool isSubUnit) {
  const QList<CartItem>& items = m_cart.items();
  const auto found = std::find_if(items.begin(), items.end(), [&](const CartItem& item) {
    return product.id && item.product.id == product.id && item.isSubUnit == isSubUnit;
  });
  if (found == items.end()) {
    // Only a warning: the line is still added below.
    if (product.price < product.costPrice)
      show(QStringLiteral("تنبيه الربح"),
           QStringLiteral("سعر بيع المنتج ") + product.name + QStringLiteral(" أقل من سعر تكلفته"), Tone::Warning);
    CartItem item(product);
    item.isSubUnit = isSubUnit;
    if (isSubUnit) {
      // A carton starts from the wholesale price where there is one, otherwise from the normal
      // price, times the pieces it holds: a wholesale price of 8 with a factor of 12 gives 96.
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
  // Stock is counted in base units, so a carton line is limited to whole cartons: 30 pieces with a
  // factor of 12 give floor(2.5) = 2, and a third carton is refused.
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

// A quantity of 0 or less removes the line and counts as success. False means a row outside the
// cart or too little stock, and the line then keeps its old quantity.
bool SalesController::setQuantity(int row, double quantity) {
  if (row < 0 || row >= m_cart.rowCount()) return false;
  if (quantity <= 0) {
    m_cart.remove(row);
    emit checkoutChanged();
    return true;
  }
  CartItem item = m_cart.at(row);
  // Lines without a product id, such as those from addCustomProductToCart, have no stock to be
  // measured against.
  if (item.product.id && !allowNegativeStock()) {
    // Compared in base units: 3 cartons with a factor of 12 ask for 36. The message turns the
    // available figure back into whole cartons.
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

// Goes through setQuantity and so shares its rules: a change of -1 on a quantity of 1 reaches 0
// and removes the line.
void SalesController::updateQuantity(int row, double change) {
  if (row < 0 || row >= m_cart.rowCount()) return;
  setQuantity(row, m_cart.at(row).quantity + change);
}

void SalesController::setPriceTier(int row, const QString& tier) {
  if (row < 0 || row >= m_cart.rowCount()) return;
  CartItem item = m_cart.at(row);
  // Replaces whatever price the line had, one typed by hand included.
  item.price = tierPrice(item, tier);
  item.priceType = tier;
  m_cart.replace(row, std::move(item));
  emit checkoutChanged();
}

// NeedsConfirmation leaves the line as it was; the caller asks the cashier and calls again with
// confirmed set. A negative, infinite or NaN price is refused even when confirmed.
SalesController::PriceChange SalesController::setLinePrice(int row, double price, bool confirmed) {
  if (row < 0 || row >= m_cart.rowCount() || !std::isfinite(price) || price < 0) return PriceChange::Refused;
  CartItem item = m_cart.at(row);
  // The cost is brought to the line's unit before comparing: a cost of 4 with a factor of 12 makes
  // 48, so a carton at 45 asks and one at 50 does not. A price of 0 asks even where the cost is 0.
  const double cost = item.isSubUnit ? item.product.costPrice * item.factor() : item.product.costPrice;
  if ((price == 0 || price < cost) && !confirmed) return PriceChange::NeedsConfirmation;
  item.price = price;
  m_cart.replace(row, std::move(item));
  emit checkoutChanged();
  return PriceChange::Set;
}

// False means that a confirmation is needed, because clearing the cart during an edit also
// abandons the edit. Outside an edit the cart is emptied at once.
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

void SalesController::addCustomProductToCart(const QString& name, const QString& unit, double costPrice, double price,
                                             double quantity) {
  // The product gets no id, which keeps the line out of stock control: setQuantity and checkStock
  // skip it, and addToCart does not join another item to it.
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

void SalesController::setCustomerSearch(const QString& text) {
  if (text == m_customerSearch) return;
  m_customerSearch = text;
  filterCustomersBySearch();
}

void SalesController::filterCustomersBySearch() {
  if (m_customerSearch.isEmpty()) {
    m_filteredCustomers = m_customers;
  } else {
    const QString needle = m_customerSearch.toLower();
    // Phones are kept without the trunk 0, so typed digits match with or without it, in either digit set.
    QString digits = PhoneHelper::convertArabicToEnglishDigits(m_customerSearch).remove(QRegularExpression("\\D"));
    // A search for 0770 becomes 770 and so finds a phone kept as 770123. A lone 0 leaves no
    // digits, and the isEmpty test below then matters: empty text is contained in every phone.
    if (digits.startsWith(u'0')) digits.remove(0, 1);
    m_filteredCustomers.clear();
    for (const PersonModel& customer : m_customers)
      if (customer.name.toLower().contains(needle) || customer.phone.contains(m_customerSearch) ||
          (!digits.isEmpty() && customer.phone.contains(digits)))
        m_filteredCustomers << customer;
  }
  emit customersChanged();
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
  // The write makes the persons table reload. Only when that reload has settled can customerById
  // find the new id in m_customers.
  co_await reloadsSettled();
  if (!self) co_return;
  const PersonModel* found = customerById(id);
  // If the person is not among the loaded customers, the selection is cleared, so a previously
  // selected customer does not stay on the sale.
  setSelectedCustomer(found ? std::optional<PersonModel>(*found) : std::nullopt);
}

void SalesController::setPaymentType(const QString& type) {
  // An empty type means no choice, which checkoutReady refuses, so a sale cannot be completed
  // until a type is picked.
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

// The text is kept as typed, while the amount changes only for readable or blank text, blank
// counting as 0. If 10 was read and the next text is refused, the amount stays 10, but the stored
// refusal makes checkoutReady hold the sale back.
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

// Unless a date was chosen or a sale is being edited, the time is read at the call, so a cart left
// open for an hour carries the time at which it is written.
DateTime SalesController::effectiveSaleDate() const {
  return (m_isEditMode && m_editingSale) || m_isCustomDate ? m_saleDate : DateTime::now();
}

void SalesController::setOpenCartOnNextBuild(bool open) {
  m_openCartOnNextBuild = open;
  emit checkoutChanged();
}

std::optional<QString> SalesController::sellingWarehouse() const {
  return m_warehouse ? m_warehouse->selectedWarehouseId() : std::nullopt;
}

// Used for counting stock only. A new sale is written with the bare selection from
// sellingWarehouse, so the default filled in here does not end up on the sale.
std::optional<QString> SalesController::stockWarehouse() const {
  const std::optional<QString> selected = sellingWarehouse();
  return selected ? selected : m_defaultWarehouse;
}

// Goes with the write, so the check in the transaction follows the same setting as the early one
// in checkStock.
StockLimit SalesController::stockLimit() const {
  return allowNegativeStock() ? StockLimit::None : StockLimit::WarehouseStock;
}

// Gives each product's stock in one warehouse, keyed by product id. A row for that warehouse
// counts as it stands; without one, the share is derived from the product's stock and what the
// other warehouses hold. No warehouse gives an empty map, which callers replace with the product's
// own stock.
QCoro::Task<QHash<QString, double>> SalesController::warehouseFigures(QList<ProductModel> products,
                                                                      std::optional<QString> warehouseId,
                                                                      bool isDefault) {
  QHash<QString, double> figures;
  if (!warehouseId) co_return figures;
  QHash<QString, double> own;
  QHash<QString, double> others;
  // One pass sorts the rows into this warehouse's figures and a sum per product for the others:
  // rows of 4 and 3 elsewhere make 7.
  for (const WarehouseStockModel& row : co_await m_repository.getAllWarehouseStocks()) {
    if (row.warehouseId == *warehouseId)
      own.insert(row.productId, row.stock);
    else
      others[row.productId] += row.stock;
  }
  for (const ProductModel& product : products) {
    if (!product.id) continue;
    const auto found = own.constFind(*product.id);
    figures.insert(*product.id, found != own.cend() ? *found
                                                    : WarehouseStockRule::shareWithoutRow(isDefault, product.stock,
                                                                                          others.value(*product.id)));
  }
  co_return figures;
}

// Pieces and cartons of one product are summed and checked together against the selling warehouse's stock as it
// is now (a pull or another screen may have moved it since the lines were made), plus what an edited sale took from
// it. This is the early message; the sale's write checks again inside its transaction (StockLimits).
QCoro::Task<std::optional<QString>> SalesController::checkStock() {
  // Sums are in base units: 2 cartons with a factor of 12 and 5 single pieces of one product ask
  // for 29. The separate order list keeps the cart's sequence, which a QHash does not, so the
  // first short product in the cart is the one reported.
  QHash<QString, double> requested;
  QHash<QString, QString> names;
  QStringList order;
  for (const CartItem& item : m_cart.items()) {
    if (!item.product.id) continue;
    const QString id = *item.product.id;
    if (!requested.contains(id)) order << id;
    requested[id] += item.baseQuantity();
    names.insert(id, item.product.name);
  }
  QPointer<SalesController> self(this);
  QHash<QString, ProductModel> stored;
  for (const QString& id : order) {
    const std::optional<ProductModel> product = co_await m_repository.getProduct(id);
    // An empty result also means that the stock suffices, so the caller must test its own guard
    // before reading it that way, as writeSale does.
    if (!self) co_return std::nullopt;
    if (product) stored.insert(id, *product);
  }
  const std::optional<QString> warehouse = stockWarehouse();
  const QHash<QString, double> figures =
      co_await warehouseFigures(stored.values(), warehouse, warehouse == m_defaultWarehouse);
  if (!self) co_return std::nullopt;
  for (const QString& id : order) {
    const double stock = warehouse ? figures.value(id) : stored.value(id).stock;
    const double available = stock + editedQuantityOf(id);
    // Both sides are rounded first, so a sum such as 0.1 + 0.2, which comes out slightly above
    // 0.3, is not refused against a stock of 0.3.
    if (Money::roundQuantity(requested.value(id)) > Money::roundQuantity(available))
      co_return StockLimits::shortageMessage(names.value(id), available);
  }
  co_return std::nullopt;
}

// Gives the saved sale, or nothing when it was refused, short of stock or failed. writeSale fills
// the local through a reference, which stays valid because this coroutine waits for the run to
// end.
QCoro::Task<std::optional<SaleModel>> SalesController::completeSale() {
  // checkoutReady comes last because it shows messages: an empty cart or a second press during a
  // running write is turned away silently.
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
  // Placed without a message of its own, since maySell() shows one when it refuses.
  if (!maySell()) return false;
  if ((*m_paymentType == kCredit || *m_paymentType == kPartial) && !m_selectedCustomer) {
    show(kAlert, QStringLiteral("يجب اختيار عميل لعمليات البيع الآجل أو الجزئي"), Tone::Error);
    return false;
  }
  // A typed amount the money module refused is never replaced by the last one it read: the sale waits for it.
  if (const QString refusal = m_discountRefusal.isEmpty() ? m_paidAmountRefusal : m_discountRefusal;
      !refusal.isEmpty()) {
    // When both typed amounts were refused, the discount's message is the one shown.
    show(kAlert, refusal, Tone::Error);
    return false;
  }
  if (m_discount < 0) {
    show(kAlert, QStringLiteral("لا يمكن أن يكون الخصم سالباً"), Tone::Error);
    return false;
  }
  if (*m_paymentType == kPartial && m_amountPaid < 0) {
    show(kAlert, QStringLiteral("لا يمكن أن يكون المبلغ المدفوع سالباً"), Tone::Error);
    return false;
  }
  return true;
}

// The cart written as a new sale, or over the edited one; the checkout is reset once it is written.
QCoro::Task<void> SalesController::writeSale(std::optional<SaleModel>& saved) {
  const AliveGuard self = alive();
  // Copied before the first await, because the cashier can change or clear the choice while the
  // stock is being read.
  const QString paymentType = *m_paymentType;
  if (!allowNegativeStock()) {
    const std::optional<QString> shortage = co_await checkStock();
    if (!self) co_return;
    if (shortage) {
      // Leaves without resetting, so the cart and the checkout stay as they are for the cashier to
      // correct, and saved remains empty.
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
    // The selected customer is a copy from the time of selection and its balance may be out of
    // date, so the stored one is preferred. The copy serves only if the person is no longer found.
    const std::optional<PersonModel> stored = co_await m_repository.getPerson(*m_selectedCustomer->id);
    if (!self) co_return;
    previousBalance = stored ? stored->balance : m_selectedCustomer->balance;
  }
  // A sale on credit is recorded with the credit method, whatever method was chosen in the
  // checkout.
  const QString method = paymentType == kCredit ? kCreditMethod : m_paymentMethod;
  try {
    if (!editing) {
      const SaleModel sale = newSale(amounts, paymentType, method, date, previousBalance);
      QList<SaleItemModel> lines;
      // The lines of a new sale are drafted with an empty sale id; in the edit branch they carry
      // the stored sale's id.
      for (const CartItem& item : m_cart.items()) lines << SaleDraft::lineOf(item, QString());
      std::optional<VaultTransactionModel> payment;
      // Without money received there is no vault entry. Otherwise the entry carries the same date
      // and customer as the sale.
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
      // Copied because m_editingSale can be reset while the update is awaited. Both the stored and
      // the changed version go to the repository.
      const SaleModel stored = *m_editingSale;
      const SaleModel sale = editedSale(stored, amounts, paymentType, method, date, previousBalance);
      QList<SaleItemModel> lines;
      for (const CartItem& item : m_cart.items()) lines << SaleDraft::lineOf(item, *stored.id);
      const auto written = co_await m_repository.performAtomicSaleUpdate(lines, sale, stored, stockLimit());
      saved = written.sale;
    }
  } catch (const StockShortageError& shortage) {
    // Stock can move between checkStock and the write. The transaction's refusal is shown like the
    // early one and the cart is kept; other exceptions pass on to run(), which has the failure
    // text.
    if (self) show(kStockError, shortage.message(), Tone::Error);
    co_return;
  }
  // Reached only after a successful write, since both kinds of shortage return earlier.
  if (self) resetPosUi();
}

SaleModel SalesController::newSale(const SaleAmounts& amounts, const QString& paymentType, const QString& method,
                                   const DateTime& date, std::optional<double> previousBalance) const {
  SaleModel sale;
  sale.date = date;
  sale.total = amounts.total;
  sale.discount = amounts.discount;
  sale.itemsCount = totalItems();
  sale.customerId = m_selectedCustomer ? m_selectedCustomer->id : std::nullopt;
  sale.paymentType = paymentType;
  sale.paymentMethod = method;
  sale.amountPaid = amounts.amountPaid;
  sale.updatedAt = DateTime::now();
  // Stays empty when no warehouse is selected; the default is not written in its place.
  sale.warehouseId = sellingWarehouse();
  sale.previousBalance = previousBalance;
  // A previous balance of 100, a total of 50 and 20 paid make 130 afterwards. Without a stored
  // customer both balances stay unset.
  if (previousBalance)
    sale.balanceAfter = Money::round(*previousBalance + amounts.total - amounts.amountPaid, decimals());
  return sale;
}

SaleModel SalesController::editedSale(const SaleModel& stored, const SaleAmounts& amounts, const QString& paymentType,
                                      const QString& method, const DateTime& date,
                                      std::optional<double> previousBalance) const {
  // Starts from the stored sale, so its id and other fields not set below are carried over
  // unchanged.
  SaleModel sale = stored;
  sale.total = amounts.total;
  sale.discount = amounts.discount;
  sale.itemsCount = totalItems();
  sale.paymentType = paymentType;
  sale.paymentMethod = method;
  sale.amountPaid = amounts.amountPaid;
  sale.date = date;
  sale.updatedAt = DateTime::now();
  // Without a selected customer the stored one stays on the sale. This also covers a customer whom
  // loadSaleForEdit did not find in the list.
  if (m_selectedCustomer && m_selectedCustomer->id) sale.customerId = m_selectedCustomer->id;
  // The sale stays in its warehouse unless the cashier picked another during the edit.
  const std::optional<QString> selected = sellingWarehouse();
  if (selected && selected != m_warehouseAtEdit) sale.warehouseId = selected;
  // The balance recorded when the sale was made is preferred, because the customer's present
  // balance may already contain this sale. With 100 recorded, a new total of 70 and 20 paid, the
  // balance afterwards becomes 150.
  sale.previousBalance = stored.previousBalance ? stored.previousBalance : previousBalance;
  if (sale.previousBalance)
    sale.balanceAfter = Money::round(*sale.previousBalance + amounts.total - amounts.amountPaid, decimals());
  return sale;
}

// Returns cart and checkout to the state of a fresh sale, the edit included, so the next cart
// cannot inherit a discount, customer or date from the last one.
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

// The four edit fields are dropped together, because a leftover quantity or warehouse would
// distort the stock and warehouse checks of a later edit. The cart is left alone; callers empty or
// replace it themselves.
void SalesController::endEditMode() {
  m_isEditMode = false;
  m_editingSale.reset();
  m_editedSaleQuantities.clear();
  m_warehouseAtEdit.reset();
  emit checkoutChanged();
}

void SalesController::setSalesSearch(const QString& text) {
  if (m_salesSearch.change(text)) emit salesSearchChanged();
}

void SalesController::filterSalesByDate(const QString& mode, std::optional<QDate> date) {
  m_period = PeriodFilter::of(mode, date);
  filterSales();
}

void SalesController::filterSalesByDateRange(QDate first, QDate last) {
  m_period = PeriodFilter::between(first, last);
  filterSales();
}

void SalesController::clearSaleDateFilter() {
  m_period = PeriodFilter::everything();
  filterSales();
}

void SalesController::filterSalesByPaymentType(const QString& type) {
  m_paymentFilter = type;
  filterSales();
}

// Each run starts from the full m_sales and applies search, period and payment type together, so
// the order in which they were set does not matter.
void SalesController::filterSales() {
  m_filteredSales = SalesList::filter(m_sales, m_salesSearch.text(), m_period, m_paymentFilter, Clock::now().date());
  recomputeFigures();
}

void SalesController::recomputeFigures() {
  // Worked out from the filtered sales, so the figures follow each filter and must be renewed
  // whenever the list is.
  m_figures = SalesList::Figures::of(m_filteredSales);
  emit salesChanged();
}

// Returns a copy, because the pointer leads into the catalogue, whose contents the next load
// replaces.
std::optional<ProductModel> SalesController::productOfLine(const std::optional<QString>& id,
                                                           const QString& name) const {
  const ProductModel* product = m_catalogue.index().ofLine(id, name);
  return product ? std::optional<ProductModel>(*product) : std::nullopt;
}

// Puts a saved sale back into the cart and checkout. Edit mode is on and the point of sale is
// shown before the lines are read; cart, customer and amounts follow once they have arrived. True
// means the cart is filled.
QCoro::Task<bool> SalesController::loadSaleForEdit(SaleModel sale) {
  if (sale.isQuotation || sale.isDeleted || sale.isReturn) {
    show(kError, QStringLiteral("لا يمكن تعديل هذه الفاتورة"), Tone::Error);
    co_return false;
  }
  if (!maySell()) co_return false;
  setBusy(Work::Reading, true);
  QPointer<SalesController> self(this);
  // Ends the busy state on each way out, an exception from the repository included. It works
  // through the guard because the controller may be gone by then.
  const auto done = qScopeGuard([self] {
    if (self) self->setBusy(Work::Reading, false);
  });
  m_isEditMode = true;
  m_editingSale = sale;
  // Remembered so that editedSale can tell a warehouse picked during the edit from one that was
  // already selected before it.
  m_warehouseAtEdit = sellingWarehouse();
  if (m_navigator) m_navigator->popToRoot();
  if (m_tabs) m_tabs->navigateTo(MainController::kPointOfSaleTab);
  const QList<SaleItemModel> lines = co_await m_repository.getSaleItems(*sale.id);
  if (!self) co_return false;
  m_editedSaleQuantities.clear();
  QList<CartItem> items;
  for (const SaleItemModel& line : lines) {
    const std::optional<ProductModel> known = m_catalogue.ofLine(line.productId, line.productName);
    const ProductModel product = known ? *known : placeholderFor(line);
    CartItem item = itemOfLine(product, line);
    // The edit changes what is still sold: what returns took back stays taken back.
    item.quantity = line.quantity - line.returnedQuantity;
    // A line of 5 with 2 returned comes into the cart as 3, and the 2 are kept on the item.
    item.returnedQuantity = line.returnedQuantity;
    // The factor at the time of sale goes before the catalogue's: a carton sold as 12 pieces still
    // counts as 12 after the product was changed to 10.
    if (line.isSubUnit && line.conversionFactor > 1) item.product.conversionFactor = line.conversionFactor;
    // Added up and not assigned, since pieces and cartons of one product may stand on separate
    // lines. This is the amount editedQuantityOf gives back to the available stock.
    m_editedSaleQuantities[item.stockKey()] += item.baseQuantity();
    items << item;
  }
  m_cart.reset(items);
  const PersonModel* customer = customerById(sale.customerId);
  m_selectedCustomer = customer ? std::optional<PersonModel>(*customer) : std::nullopt;
  m_paymentType = sale.paymentType;
  m_paymentMethod = sale.paymentMethod.isEmpty() ? kCashMethod : sale.paymentMethod;
  m_amountPaid = sale.amountPaid;
  m_paidAmountText = SmartFormatter::formatEdit(sale.amountPaid);
  m_paidAmountRefusal.clear();
  m_discount = sale.discount;
  // The stored discount is the figure SaleAmounts worked out, with no type saved beside it here,
  // so it is read back as a plain amount.
  m_discountType = QStringLiteral("amount");
  m_discountText = SmartFormatter::formatEdit(sale.discount);
  m_discountRefusal.clear();
  m_saleDate = sale.date;
  // Keeps the sale's own date on the edited version.
  m_isCustomDate = true;
  m_openCartOnNextBuild = true;
  emit checkoutChanged();
  co_return true;
}

// Fills the cart from a quotation. A line whose product is not in the catalogue is left out and
// named in a warning, unlike an edit, where a placeholder takes its place. True is returned even
// if some lines were left out.
bool SalesController::importQuotation(const SaleModel& quotation, const QList<SaleItemModel>& lines) {
  QList<CartItem> items;
  QStringList missing;
  for (const SaleItemModel& line : lines) {
    if (const std::optional<ProductModel> product = m_catalogue.ofLine(line.productId, line.productName))
      items << itemOfLine(*product, line);
    else
      missing << line.productName;
  }
  // Tested before anything is changed, so a quotation with no known product leaves the current
  // cart, an edit in progress and the open screen as they were.
  if (items.isEmpty()) {
    show(kAlert, QStringLiteral("لم يُضف أي منتج إلى السلة: منتجات عرض السعر غير موجودة في المخزون"), Tone::Error);
    return false;
  }
  // A quotation becomes a new sale: whatever was being edited is left.
  if (m_isEditMode) endEditMode();
  m_cart.reset(items);
  // A quotation without a customer leaves the present selection; one whose customer is not in the
  // list clears it.
  if (quotation.customerId) {
    const PersonModel* customer = customerById(quotation.customerId);
    m_selectedCustomer = customer ? std::optional<PersonModel>(*customer) : std::nullopt;
  }
  if (!missing.isEmpty())
    show(kAlert,
         QStringLiteral("لم تُضف المنتجات التالية إلى السلة لأنها غير موجودة في المخزون: ") +
             missing.join(QStringLiteral("، ")),
         Tone::Warning);
  if (m_navigator) m_navigator->closeTopRoute();
  if (m_tabs) m_tabs->navigateTo(MainController::kPointOfSaleTab);
  emit checkoutChanged();
  return true;
}

namespace {

QString unresolvedText(const QStringList& products) {
  return QStringLiteral("لم يُعثر على المنتجات التالية فلم تُرجع كمياتها إلى المخزون: ") +
         products.join(QStringLiteral("، "));
}

}  // namespace

// Refuses a sale that is already a return, then passes the write and the wording of its success to
// writeReturn, as the partial return and the deletion below do too.
QCoro::Task<bool> SalesController::returnSale(SaleModel sale) {
  if (sale.isReturn) {
    show(kError, QStringLiteral("هذه الفاتورة مسترجعة بالفعل"), Tone::Error);
    co_return false;
  }
  const QString id = sale.id.value_or(QString());
  // GCC 12: closures and job named first.
  std::function<QCoro::Task<Written>()> write = [this, id] { return m_repository.returnSale(id, decimals()); };
  std::function<QString(const Written&)> success = [](const Written& returned) {
    return QStringLiteral("تم استرجاع الفاتورة رقم #") + returned.invoice.displayInvoiceNumber() +
           QStringLiteral(" بنجاح");
  };
  QCoro::Task<bool> writing =
      writeReturn(std::move(write), std::move(success), QStringLiteral("حدث خطأ أثناء استرجاع الفاتورة: "));
  co_return co_await std::move(writing);
}

QCoro::Task<bool> SalesController::processItemPartialReturn(SaleItemModel line, QString unitMode, double quantity) {
  // The negated comparison refuses NaN as well as 0 and negative quantities. A line without an id
  // cannot be addressed in the repository.
  if (!(quantity > 0) || !line.id) co_return false;
  // The margin covers binary rounding: 0.7 sold less 0.6 returned gives slightly under 0.1, yet
  // returning 0.1 must pass.
  if (quantity > line.quantity - line.returnedQuantity + 0.0001) {
    show(kError, QStringLiteral("الكمية المرتجعة أكبر من الكمية المتاحة"), Tone::Error);
    co_return false;
  }
  // Serves only the text of the message: 2 cartons of 12 are 24 base units. The repository
  // receives the quantity in the line's unit.
  const int factor = line.isSubUnit ? std::max(line.conversionFactor, 1) : 1;
  const QString quantityText = PartialReturnForm::quantityText(unitMode, quantity, quantity * factor, line.unit);
  const QString lineId = *line.id;
  const QString productName = line.productName;
  // GCC 12: closures and job named first.
  std::function<QCoro::Task<Written>()> write = [this, lineId, quantity, quantityText] {
    return m_repository.returnSaleLine(lineId, quantity, quantityText, decimals());
  };
  std::function<QString(const Written&)> success = [quantityText, productName](const Written&) {
    return QStringLiteral("تم إرجاع ") + quantityText + QStringLiteral(" من ") + productName + QStringLiteral(" بنجاح");
  };
  QCoro::Task<bool> writing =
      writeReturn(std::move(write), std::move(success), QStringLiteral("فشل في إكمال العملية: "));
  co_return co_await std::move(writing);
}

// The message takes the invoice number from the cancelled record in the result, not from the sale
// passed in.
QCoro::Task<bool> SalesController::deleteSale(SaleModel sale) {
  const QString id = sale.id.value_or(QString());
  // GCC 12: closures and job named first.
  std::function<QCoro::Task<Written>()> write = [this, id] { return m_repository.cancelSale(id); };
  std::function<QString(const Written&)> success = [](const Written& cancelled) {
    return QStringLiteral("تم حذف الفاتورة رقم ") + cancelled.invoice.displayInvoiceNumber() + QStringLiteral(" بنجاح");
  };
  QCoro::Task<bool> writing =
      writeReturn(std::move(write), std::move(success), QStringLiteral("حدث خطأ أثناء حذف الفاتورة: "));
  co_return co_await std::move(writing);
}

// The common path of the three operations above: it checks the right to sell, refuses while other
// work is being processed, and lets run() carry the work and turn an exception into the failure
// message. The result is whether the work went through.
QCoro::Task<bool> SalesController::writeReturn(std::function<QCoro::Task<Written>()> write,
                                               std::function<QString(const Written&)> success, QString failurePrefix) {
  if (!maySell() || isProcessing()) co_return false;
  // GCC 12: closures and job named first.
  std::function<QCoro::Task<void>()> operation = [this, write = std::move(write), success = std::move(success)] {
    return announceReturn(write, success);
  };
  QCoro::Task<bool> running = run(std::move(operation), FailureText::orRefusal(std::move(failurePrefix)));
  co_return co_await std::move(running);
}

// Both closures are taken by value, so the coroutine's frame owns them through its awaits.
QCoro::Task<void> SalesController::announceReturn(std::function<QCoro::Task<Written>()> write,
                                                  std::function<QString(const Written&)> success) {
  const AliveGuard self = alive();
  // GCC 12: named first.
  QCoro::Task<Written> writing = write();
  const Written written = co_await std::move(writing);
  if (!self) co_return;
  // The write itself stands even when some products were not found. Only their quantities did not
  // go back to stock, so this is a warning beside the success message.
  if (!written.unresolvedProducts.isEmpty()) show(kAlert, unresolvedText(written.unresolvedProducts), Tone::Warning);
  // The success message waits until the reloads caused by the write are done, so the lists already
  // show the change when it appears.
  co_await reloadsSettled();
  if (self) show(kSuccess, success(written), Tone::Success);
}

// The customer is only tested for presence. The figure passed on is the balance saved with the
// sale, not the customer's present one, so printing again later starts from the same value.
std::optional<double> SalesController::computePreviousBalance(const std::optional<PersonModel>& customer,
                                                              const SaleModel& sale) const {
  if (!customer || sale.isQuotation) return std::nullopt;
  return BalanceSnapshot::printed(m_settings, sale.previousBalance);
}

QCoro::Task<> SalesController::printSaleInvoice(SaleModel sale) {
  QPointer<SalesController> self(this);
  try {
    std::optional<PersonModel> customer;
    if (sale.customerId) customer = co_await m_repository.getPerson(*sale.customerId);
    if (!self) co_return;
    QList<SaleItemModel> lines = co_await m_repository.getSaleItems(*sale.id);
    if (!self) co_return;
    const std::optional<double> previous = computePreviousBalance(customer, sale);
    // Thrown so that a missing service ends in the handler below like other printing failures.
    if (!m_documents) throw AppError(QStringLiteral("لا توجد خدمة طباعة"));
    co_await m_documents->showInvoice(customer, lines, sale, previous);
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText::fixed(QStringLiteral("فشل في عملية الطباعة")), error);
  }
}

QCoro::Task<> SalesController::printThermalInvoice(SaleModel sale) {
  QPointer<SalesController> self(this);
  try {
    QList<SaleItemModel> lines = co_await m_repository.getSaleItems(*sale.id);
    if (!self) co_return;
    std::optional<PersonModel> customer;
    if (sale.customerId) customer = co_await m_repository.getPerson(*sale.customerId);
    if (!self) co_return;
    const std::optional<double> previous = computePreviousBalance(customer, sale);
    if (!m_documents) throw AppError(QStringLiteral("لا توجد خدمة طباعة"));
    // The dialog is closed only after the data has been read and a print service is known to
    // exist.
    if (m_navigator && m_navigator->isDialogOpen()) m_navigator->closeTopRoute();
    co_await m_documents->printReceipt(customer, lines, previous, sale);
  } catch (const std::exception& error) {
    if (!self) co_return;
    // The failure may have come before the dialog was closed above, so it is closed here as well
    // before the message is shown.
    if (m_navigator && m_navigator->isDialogOpen()) m_navigator->closeTopRoute();
    showFailure(FailureText{QStringLiteral("فشل في الطباعة المباشرة: ")}, error);
  }
}

// Checked in each operation, not only by the screens that offer it.
bool SalesController::maySell() {
  // An unset callback counts as no right, so a controller built without one refuses to write.
  if (m_maySell && m_maySell()) return true;
  show(kAlert, kNoRight, Tone::Error);
  return false;
}

// The number of decimals follows the currency in use, and totals, balances and returns all take it
// from here, so they round alike.
int SalesController::decimals() const {
  return m_currency ? Money::decimalsFor(m_currency->currencyCode()) : Money::kDefaultDecimals;
}

// Without a settings service the answer is no, which keeps the stock checks on.
bool SalesController::allowNegativeStock() const {
  return m_settings && m_settings->allowNegativeStock();
}
