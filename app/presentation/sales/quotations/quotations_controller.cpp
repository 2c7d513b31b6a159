/*
 * Holds the quotation being built, its cart, customer and validity, beside lists of products,
 * customers and saved quotations read from the repository. The load methods replace those lists
 * whole and run again when their tables change, so a save or delete does not refresh them itself
 * but waits for reloadsSettled(). Products reach the cart by their row in the filtered list or by
 * barcode, which is looked up over the full list. Changes to the draft end in cartChanged.
 */
#include "presentation/sales/quotations/quotations_controller.h"

#include <QPointer>
#include <algorithm>

#include "core/detach.h"
#include "core/errors.h"
#include "core/logging.h"
#include "presentation/frame/navigator.h"
#include "presentation/sales/pos/sales_controller.h"
#include "presentation/sales/quotations/quotation_documents.h"
#include "presentation/widgets/tools/barcode_scanner_state.h"
#include "services/documents/pdf_service.h"
#include "services/localdb/cache_tables.h"
#include "services/printing/bluetooth_printer_service.h"
#include "services/repository/local_repository.h"

namespace {

const QString kError = QStringLiteral("خطأ");

}  // namespace

QuotationsController::QuotationsController(QuotationsServices services, QObject* parent)
    : ScreenController(&services.repository.changes(), services.navigator, parent),
      m_repository(services.repository),
      m_maySell(std::move(services.maySell)),
      m_documents(services.documents),
      m_sales(services.sales) {
  reloadOn({CacheTable::kProducts}, [this] { return loadProducts(); });
  // A quotation is stored as a sale with its lines, so a change in either table rereads the saved
  // list.
  reloadOn({CacheTable::kSales, CacheTable::kSaleItems}, [this] { return loadSavedQuotations(); });
  reloadOn({CacheTable::kPersons}, [this] { return loadCustomers(); });
}

// Defined here because the header only forward-declares QuotationDocuments, and destroying the
// unique_ptr to it needs the full type.
QuotationsController::~QuotationsController() = default;

QCoro::Task<> QuotationsController::loadInitialData() {
  co_await loadProducts();
  co_await loadSavedQuotations();
  co_await loadCustomers();
}

QCoro::Task<> QuotationsController::loadOnce() {
  if (m_loadStarted) co_return;
  // Set before the wait, so a second call during the load returns at once instead of starting
  // another. That caller cannot assume the lists are filled yet.
  m_loadStarted = true;
  co_await loadInitialData();
}

QCoro::Task<> QuotationsController::loadProducts() {
  // The read may outlast the controller, so the result goes to a local first and the members are
  // touched only after the guard is tested.
  const AliveGuard self = alive();
  QList<ProductModel> products = co_await m_repository.getProducts();
  if (!self) co_return;
  m_products = std::move(products);
  // Rebuilt together with its list and before productsChanged goes out, so a listener that looks
  // up a barcode gets the new products.
  m_productIndex = ProductIndex(m_products);
  // Categories keep the order of first appearance: products in A, B, A give the all entry, A, B.
  m_categories = {kAllCategories};
  for (const ProductModel& product : std::as_const(m_products))
    if (!product.category.isEmpty() && !m_categories.contains(product.category)) m_categories << product.category;
  filterProducts();
}

QCoro::Task<> QuotationsController::loadSavedQuotations() {
  const AliveGuard self = alive();
  QList<SaleModel> quotations = co_await m_repository.getSales(std::nullopt, true);
  if (!self) co_return;
  m_quotations = std::move(quotations);
  emit quotationsChanged();
}

QCoro::Task<> QuotationsController::loadCustomers() {
  const AliveGuard self = alive();
  QList<PersonModel> customers = co_await m_repository.getPersons(QStringLiteral("customer"));
  if (!self) co_return;
  m_customers = std::move(customers);
  emit customersChanged();
}

void QuotationsController::setSelectedCategory(const QString& category) {
  if (category == m_selectedCategory) return;
  m_selectedCategory = category;
  filterProducts();
}

void QuotationsController::setSearchQuery(const QString& query) {
  if (query == m_searchQuery) return;
  m_searchQuery = query;
  filterProducts();
}

void QuotationsController::filterProducts() {
  const QString needle = m_searchQuery.toLower();
  m_filteredProducts.clear();
  for (const ProductModel& product : std::as_const(m_products)) {
    // An empty search text is contained in every name, so it leaves only the stock and category
    // tests.
    if (product.stock <= 0 || !product.name.toLower().contains(needle)) continue;
    if (m_selectedCategory != kAllCategories && product.category != m_selectedCategory) continue;
    m_filteredProducts << product;
  }
  emit productsChanged();
}

double QuotationsController::cartTotal() const {
  return m_cart.total();
}

void QuotationsController::addToCart(const ProductModel& product) {
  const QList<CartItem>& items = m_cart.items();
  // A product without an id matches no line, so adding it twice makes two lines.
  const auto same = std::find_if(items.begin(), items.end(),
                                 [&](const CartItem& item) { return product.id && item.product.id == product.id; });
  if (same != items.end()) {
    // The line is copied, raised and put back through the model. A line of 2 at an edited price of
    // 9 becomes 3 at 9.
    CartItem raised = *same;
    raised.quantity += 1;
    m_cart.replace(int(same - items.begin()), raised);
  } else {
    m_cart.append(CartItem(product));
  }
  emit cartChanged();
}

void QuotationsController::addProductAt(int filteredRow) {
  if (filteredRow >= 0 && filteredRow < m_filteredProducts.size()) addToCart(m_filteredProducts.at(filteredRow));
}

void QuotationsController::updateQuantity(int row, double step) {
  if (row < 0 || row >= m_cart.rowCount()) return;
  CartItem item = m_cart.at(row);
  item.quantity += step;
  // The test is above 0: a quantity of 1 with a step of -1 gives 0 and the line goes, while 2 with
  // the same step stays at 1.
  if (item.quantity > 0)
    m_cart.replace(row, item);
  else
    m_cart.remove(row);
  emit cartChanged();
}

bool QuotationsController::setPrice(int row, double price) {
  // A price of 0 is accepted. The new price belongs to this cart line alone, and the product list
  // keeps its own.
  if (row < 0 || row >= m_cart.rowCount() || price < 0) return false;
  CartItem item = m_cart.at(row);
  item.price = price;
  m_cart.replace(row, item);
  emit cartChanged();
  return true;
}

void QuotationsController::clearCart() {
  m_cart.reset();
  m_selectedCustomer.reset();
  m_validityDays.reset();
  // Sent once, after all three parts are reset, so listeners do not see an empty cart with the old
  // customer.
  emit cartChanged();
}

void QuotationsController::selectCustomer(std::optional<PersonModel> customer) {
  m_selectedCustomer = std::move(customer);
  emit cartChanged();
}

QString QuotationsController::customerName() const {
  return m_selectedCustomer ? m_selectedCustomer->name : QString();
}

bool QuotationsController::setValidityDays(std::optional<int> days) {
  // 0 days is accepted and stored as a value, though the validityDays property reads 0 for none as
  // well.
  if (days && *days < 0) return false;
  m_validityDays = days;
  emit cartChanged();
  return true;
}

bool QuotationsController::maySell() {
  // Without a callback the answer is a refusal, so saving and deleting both need one to be
  // supplied.
  if (m_maySell && m_maySell()) return true;
  show(kError, QStringLiteral("ليس لديك صلاحية المبيعات"), Tone::Error);
  return false;
}

QCoro::Task<std::optional<SaleModel>> QuotationsController::saveQuotation() {
  // The right is checked last because a refusal shows a message, while an empty cart or a running
  // save ends silently.
  if (m_cart.rowCount() == 0 || isSaving() || !maySell()) co_return std::nullopt;
  const AliveGuard self = alive();

  SaleModel quotation;
  quotation.date = DateTime::now();
  quotation.total = cartTotal();
  // Counts lines, not units: 3 of one product and 1 of another give 2.
  quotation.itemsCount = m_cart.rowCount();
  quotation.customerId = m_selectedCustomer ? m_selectedCustomer->id : std::nullopt;
  quotation.isQuotation = true;
  quotation.validityDays = m_validityDays;
  QList<SaleItemModel> lines;
  for (const CartItem& item : m_cart.items()) {
    SaleItemModel line;
    line.productId = item.product.id;
    line.productName = item.product.name;
    // The price comes from the cart line, where setPrice() may have changed it, while the cost
    // comes from the product.
    line.price = item.price;
    line.costPrice = item.product.costPrice;
    line.quantity = item.quantity;
    line.category = item.product.category;
    line.unit = item.product.unit;
    lines << line;
  }

  std::optional<SaleModel> saved;
  // GCC 12: closures and job named first.
  std::function<QCoro::Task<void>()> write = [this, &saved, lines, quotation] {
    return writeQuotation(quotation, lines, saved);
  };
  QCoro::Task<bool> running = run(std::move(write), FailureText::fixed(QStringLiteral("فشل في حفظ عرض السعر")));
  const bool written = co_await std::move(running);
  if (!self || !written) co_return std::nullopt;
  // Emptied only after a successful write, so a failed save leaves the draft for another try.
  clearCart();
  // Only the local result is used after this wait, so the guard needs no second test.
  co_await reloadsSettled();
  co_return saved;
}

// Header and lines in one transaction: a failure leaves neither behind.
QCoro::Task<void> QuotationsController::writeQuotation(SaleModel quotation, QList<SaleItemModel> lines,
                                                       std::optional<SaleModel>& saved) {
  auto written = co_await m_repository.performAtomicSaleInsertion(std::nullopt, lines, quotation, std::nullopt);
  // Reached only when the insertion returned, so an exception leaves saved empty and passes to the
  // caller.
  saved = written.sale;
}

// The id is taken by value, since a reference could dangle once the coroutine is suspended.
QCoro::Task<> QuotationsController::deleteQuotation(QString id) {
  if (!maySell()) co_return;
  const AliveGuard self = alive();
  co_await m_repository.deleteSale(id);
  if (self) co_await reloadsSettled();
}

QCoro::Task<QList<SaleItemModel>> QuotationsController::getSaleItems(QString quotationId) {
  co_return co_await m_repository.getSaleItems(std::move(quotationId));
}

QCoro::Task<bool> QuotationsController::convertToSale(SaleModel quotation) {
  const AliveGuard self = alive();
  // The quotation must be a stored one, with its id set.
  const QList<SaleItemModel> lines = co_await getSaleItems(*quotation.id);
  if (!self || !m_sales) co_return false;
  co_return m_sales->cartImport()->importQuotation(quotation, lines);
}

QCoro::Task<QuotationsController::Printed> QuotationsController::printedParts(SaleModel quotation) {
  Printed parts;
  parts.lines = co_await m_repository.getSaleItems(*quotation.id);
  if (quotation.customerId) parts.customer = co_await m_repository.getPerson(*quotation.customerId);
  co_return parts;
}

QCoro::Task<> QuotationsController::printQuotation(SaleModel quotation) {
  if (!m_documents) co_return;
  const AliveGuard self = alive();
  // Copied into the frame so that the call after the wait does not read the member.
  QuotationDocuments* documents = m_documents;
  try {
    // Passed as a copy, because the quotation itself is moved into the document call afterwards.
    Printed parts = co_await printedParts(quotation);
    co_await documents->showQuotation(std::move(parts.customer), std::move(parts.lines), std::move(quotation));
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText::fixed(QStringLiteral("فشل في توليد عرض السعر")), error);
  }
}

QCoro::Task<> QuotationsController::printThermalQuotation(SaleModel quotation) {
  if (!m_documents) co_return;
  const AliveGuard self = alive();
  QuotationDocuments* documents = m_documents;
  try {
    Printed parts = co_await printedParts(quotation);
    co_await documents->printReceipt(std::move(parts.customer), std::move(parts.lines), std::move(quotation));
  } catch (const std::exception& error) {
    // The message needs a living controller, so a failure that arrives after its end is dropped.
    if (self) showFailure(FailureText::fixed(QStringLiteral("فشل في توليد عرض السعر الحراري")), error);
  }
}

void QuotationsController::submitCode(const QString& code) {
  if (code.trimmed().isEmpty()) return;
  // A barcode match wins over the search. Other text returns here while the filtered list has
  // rows, and that list follows the last setSearchQuery(), not this code.
  if (!m_productIndex.byBarcodeKey(code) && !m_filteredProducts.isEmpty()) return;
  addByBarcode(code);
  setSearchQuery({});
}

bool QuotationsController::addByBarcode(const QString& code) {
  // The pointer is borrowed from the index and used at once, before a reload can replace it.
  const ProductModel* found = m_productIndex.byBarcodeKey(code);
  if (!found) {
    show(QStringLiteral("تنبيه"), QStringLiteral("المنتج غير موجود في المخزون"), Tone::Error);
    return false;
  }
  addToCart(*found);
  return true;
}

QCoro::Task<> QuotationsController::openBarcodeScanner() {
  const AliveGuard self = alive();
  const QString code = co_await BarcodeScannerState::scan(navigator());
  if (self && !code.isEmpty()) addByBarcode(code);
}
