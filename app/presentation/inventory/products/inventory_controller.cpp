/*
 * Holds the product catalogue for the inventory screens and derives the rest from it: the look-up
 * index, stock totals, categories, suggestions and filtered rows. A read goes through
 * readProducts() to applyProducts(), which rebuilds these and then filters; changes to the search,
 * category or sort only filter again. Writes check the permission first, go to the repository and
 * then wait on reloadsSettled(), without editing m_products themselves. Coroutines hold an alive
 * guard and test it after waiting, because the controller can end while one is suspended.
 */
#include "presentation/inventory/products/inventory_controller.h"

#include <QSet>
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/detach.h"
#include "core/logging.h"
#include "platform/key_value_store.h"
#include "presentation/frame/navigator.h"
#include "presentation/inventory/categories/category_controller.h"
#include "presentation/inventory/printing/stock_documents.h"
#include "presentation/widgets/tools/barcode_scanner_state.h"
#include "services/documents/pdf_service.h"
#include "services/localdb/cache_tables.h"
#include "services/repository/local_repository.h"

namespace {

const QString kError = QStringLiteral("خطأ");
const QString kAlert = QStringLiteral("تنبيه");

}  // namespace

// The workbook helper gets its permission check as a callback into this object, so an import or
// export is judged by the same mayWrite() as the other writes.
InventoryController::InventoryController(InventoryServices services, QObject* parent)
    : ScreenController(&services.repository.changes(), services.navigator, parent),
      m_repository(services.repository),
      m_categoryController(services.categories),
      m_preferences(services.preferences),
      m_may(std::move(services.may)),
      m_navigator(services.navigator),
      m_documents(services.documents),
      m_workbooks(*this,
                  ProductWorkbooks::Services{.repository = services.repository,
                                             .sharing = services.sharing,
                                             .temporaryFolder = services.temporaryFolder,
                                             .files = services.files,
                                             .confirm = std::move(services.confirm),
                                             .mayWrite = [this] { return mayWrite(QStringLiteral("inventory")); },
                                             .navigator = services.navigator}) {
  // The helper's messages and busy changes are passed on as this controller's own, so a screen
  // needs to listen to one object only.
  connect(&m_workbooks, &ScreenController::messageShown, this, &ScreenController::messageShown);
  connect(&m_workbooks, &ScreenController::busyChanged, this, &ScreenController::busyChanged);
  connect(&m_workbooks, &ProductWorkbooks::importingChanged, this, &InventoryController::importingChanged);
  // The saved sort is restored before any filtering; without a preference store the members keep
  // their initial values and later choices aren't stored.
  if (m_preferences) {
    m_sortOption = m_preferences->value(kSortKey, kByName).toString();
    m_isAscending = m_preferences->value(kAscendingKey, true).toBool();
  }
  reloadOn({CacheTable::kProducts}, [this] { return fetchProducts(); });
  reloadOn({CacheTable::kWarehouses, CacheTable::kWarehouseStocks}, [this] { return loadWarehouseData(); });
  if (m_categoryController)
    connect(m_categoryController, &CategoryController::categoriesChanged, this, [this] {
      // The category lists are rebuilt before the signal, so a listener that reads them at once
      // finds the new names.
      rebuildCategories();
      emit productsChanged();
      filterProducts();
    });
}

InventoryController::~InventoryController() = default;

void InventoryController::setSearchQuery(const QString& text) {
  if (m_searchQuery == text) return;
  m_searchQuery = text;
  emit filterChanged();
  filterProducts();
}

QCoro::Task<> InventoryController::openBarcodeScanner() {
  const AliveGuard self = alive();
  const QString code = co_await BarcodeScannerState::scan(m_navigator);
  if (self && !code.isEmpty()) setSearchQuery(code);
}

// Until the first product read succeeds a code can't be judged, so it waits in m_waitingCodes and
// readProducts() looks it up later. Blank input is dropped.
void InventoryController::submitCode(const QString& code) {
  const QString trimmed = code.trimmed();
  if (trimmed.isEmpty()) return;
  if (!m_productsRead) {
    m_waitingCodes << trimmed;
    setSearchQuery({});
    return;
  }
  lookUpCode(trimmed);
}

// setSearchQuery() filters before it returns, so m_filteredRows already answers for this code. A
// barcode match counts as found even when the selected category hides its row. If nothing fits, a
// warning is shown and the search is emptied, which drops the text filter again.
void InventoryController::lookUpCode(const QString& code) {
  setSearchQuery(code);
  if (findProductByBarcode(code) || !m_filteredRows.empty()) {
    emit codeShown();
    return;
  }
  show(kAlert, QStringLiteral("لا يوجد منتج بالباركود ") + code, Tone::Warning);
  setSearchQuery({});
}

void InventoryController::setSelectedCategory(const QString& category) {
  if (m_selectedCategory == category) return;
  m_selectedCategory = category;
  emit filterChanged();
  filterProducts();
}

void InventoryController::setSortOption(const QString& option) {
  if (m_sortOption == option) return;
  m_sortOption = option;
  if (m_preferences) m_preferences->setValue(kSortKey, option);
  emit filterChanged();
  filterProducts();
}

void InventoryController::setAscending(bool ascending) {
  if (m_isAscending == ascending) return;
  m_isAscending = ascending;
  if (m_preferences) m_preferences->setValue(kAscendingKey, ascending);
  emit filterChanged();
  filterProducts();
}

// Marks the screen busy only when there are no products yet, so a refresh keeps the present list
// without a loading state. A failure is logged and the old products stay.
QCoro::Task<> InventoryController::fetchProducts() {
  const AliveGuard self = alive();
  if (m_products.isEmpty()) setBusy(Work::Reading, true);
  try {
    co_await readProducts();
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[InventoryController] Error fetching inventory:" << error.what();
  }
  if (self) setBusy(Work::Reading, false);
}

// GCC 12: no awaited result assigned in a try.
QCoro::Task<> InventoryController::readProducts() {
  const AliveGuard self = alive();
  QList<ProductModel> products = co_await m_repository.getProducts();
  if (!self) co_return;
  // The very list of the last read: no product was written since, and what was worked out of it stands.
  if (!m_productsRead || !products.isSharedWith(m_products)) applyProducts(std::move(products));
  // Set after the products are applied, so the waiting codes are searched in the loaded list, in
  // the order they were submitted. If getProducts() throws, this line isn't reached and the codes
  // keep waiting.
  m_productsRead = true;
  while (!m_waitingCodes.isEmpty()) lookUpCode(m_waitingCodes.takeFirst());
  // Runs even when the product list is unchanged, since stock per warehouse is read separately.
  co_await readWarehouseData();
}

// m_products must be replaced first, because everything below is computed from it. The cached
// suggestions are dropped here and made again on the next request.
void InventoryController::applyProducts(QList<ProductModel> products) {
  m_products = std::move(products);
  m_index = ProductIndex(m_products);
  m_filter.load(m_products);
  m_suggestions.reset();
  m_totalSaleValue = 0;
  m_totalCostValue = 0;
  // A product with stock 3, price 10 and cost 7 adds 30 to the sale value and 21 to the cost
  // value.
  for (const ProductModel& product : std::as_const(m_products)) {
    m_totalSaleValue += product.stock * product.price;
    m_totalCostValue += product.stock * product.costPrice;
  }
  rebuildCategories();
  emit productsChanged();
  filterProducts();
}

// Built on first use and kept until applyProducts() resets it, so a reference to the result must
// not be held across a reload. Names and units keep the order in which the products first show
// them.
const InventoryController::Suggestions& InventoryController::suggestions() const {
  if (m_suggestions) return *m_suggestions;
  Suggestions made;
  QSet<QString> names;
  QSet<QString> units;
  names.reserve(m_products.size());
  // A set grown by an insert met the text for the first time: one look-up per text.
  const auto firstTime = [](QSet<QString>& seen, const QString& text) {
    const qsizetype before = seen.size();
    seen.insert(text);
    return seen.size() != before;
  };
  for (const ProductModel& product : m_products) {
    if (firstTime(names, product.name)) made.names << product.name;
    if (product.unit && firstTime(units, *product.unit)) made.units << *product.unit;
  }
  return m_suggestions.emplace(std::move(made));
}

// Merges the category controller's names with those found on products, so a category that only a
// product carries can still be chosen.
void InventoryController::rebuildCategories() {
  QStringList names;
  QSet<QString> seen;
  const auto add = [&names, &seen](const QString& name) {
    if (seen.contains(name)) return;
    seen.insert(name);
    names << name;
  };
  if (m_categoryController)
    for (const CategoryModel& category : m_categoryController->productCategories()) add(category.name);
  for (const ProductModel& product : std::as_const(m_products)) add(product.category);
  std::sort(names.begin(), names.end());
  // A category named like the "all" entry is removed, so that entry appears once, at the front of
  // m_categories, and never among the suggestions.
  names.removeAll(kAll);
  m_categorySuggestions = names;
  m_categories = QStringList{kAll} + names;
}

// Recomputes the rows from the full product list each time. The query is lowered here, a sort
// option other than quantity or name keeps the loaded order, and the "all" category is passed as
// no category.
void InventoryController::filterProducts() {
  const ProductListFilter::Order order = m_sortOption == kByQuantity ? ProductListFilter::Order::ByQuantity
                                         : m_sortOption == kByName   ? ProductListFilter::Order::ByName
                                                                     : ProductListFilter::Order::AsLoaded;
  const std::optional<QString> category =
      m_selectedCategory == kAll ? std::nullopt : std::optional<QString>(m_selectedCategory);
  m_filteredRows = m_filter.rows(m_products, m_searchQuery.toLower(), category, order, m_isAscending);
  emit filteredProductsChanged();
}

// The entry for warehouse table changes, which logs a failure itself; readProducts() calls
// readWarehouseData() directly and leaves failures to fetchProducts().
QCoro::Task<> InventoryController::loadWarehouseData() {
  try {
    co_await readWarehouseData();
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[InventoryController] Error loading the warehouses:" << error.what();
  }
}

// GCC 12: no awaited result assigned in a try.
QCoro::Task<> InventoryController::readWarehouseData() {
  const AliveGuard self = alive();
  QList<WarehouseModel> warehouses = co_await m_repository.getWarehouses();
  if (!self) co_return;
  m_placement.setWarehouses(warehouses);
  const QList<WarehouseStockModel> rows = co_await m_repository.getAllWarehouseStocks();
  if (!self) co_return;
  m_placement.setRows(rows);
  emit warehousesChanged();
}

// An unknown product id gives an empty text.
QString InventoryController::productWarehouseDisplay(const QString& productId) const {
  const ProductModel* product = m_index.byId(productId);
  return product ? m_placement.display(*product) : QString();
}

// Hands out a copy instead of the index's pointer, so the result stays usable after a reload
// replaces the products.
std::optional<ProductModel> InventoryController::findProductByName(const QString& name) const {
  const ProductModel* product = m_index.byNameKey(name);
  return product ? std::optional<ProductModel>(*product) : std::nullopt;
}

// excludeId lets a caller leave one product out of the search, such as the one being edited when
// checking for a duplicate barcode.
std::optional<ProductModel> InventoryController::findProductByBarcode(const QString& barcode,
                                                                      const std::optional<QString>& excludeId) const {
  const ProductModel* product = m_index.byBarcodeKey(barcode, excludeId);
  return product ? std::optional<ProductModel>(*product) : std::nullopt;
}

// The arguments are taken by value, so the coroutine keeps them alive while the write runs. A
// refused permission returns false before the repository is called.
QCoro::Task<bool> InventoryController::upsertProduct(ProductModel product, std::optional<double> startingStock,
                                                     QString permission) {
  if (!mayWrite(permission)) co_return false;
  // GCC 12: named first.
  QCoro::Task<ProductModel> writing = m_repository.upsertProduct(product, startingStock);
  QCoro::Task<bool> saving = afterSave(std::move(writing));
  co_return co_await std::move(saving);
}

// Sends the changed fields and the stock difference, not a whole product, and shares its ending
// with upsertProduct().
QCoro::Task<bool> InventoryController::editProduct(QString id, ProductChanges changes, double stockChange) {
  if (!mayWrite(QStringLiteral("inventory"))) co_return false;
  // GCC 12: named first.
  QCoro::Task<ProductModel> writing = m_repository.editProduct(id, changes, stockChange);
  QCoro::Task<bool> saving = afterSave(std::move(writing));
  co_return co_await std::move(saving);
}

// Answers false only when the write itself throws. Once the product is stored the answer is true,
// even if the controller has ended or adding the category fails.
QCoro::Task<bool> InventoryController::afterSave(QCoro::Task<ProductModel> writing) {
  const AliveGuard self = alive();
  ProductModel product;
  try {
    product = co_await std::move(writing);
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[InventoryController] Error upserting product:" << error.what();
    if (self) show(kError, QStringLiteral("فشل في حفظ المنتج: ") + QString::fromUtf8(error.what()), Tone::Error);
    co_return false;
  }
  if (!self) co_return true;
  // The product is saved: what follows refreshes the screens, and its failure is only logged, so a second save
  // of the sheet never adds the quantity again.
  if (m_categoryController) {
    const QString category = product.category.trimmed();
    // This reference into the category controller is used only before the next wait, as the list
    // may change while the coroutine is suspended.
    const QList<CategoryModel>& known = m_categoryController->productCategories();
    const bool isKnown = std::any_of(known.begin(), known.end(),
                                     [&category](const CategoryModel& each) { return each.name == category; });
    // A product saved with category " Tea " adds "Tea" when no category has exactly that name; an
    // empty name or the "all" entry adds none.
    if (!isKnown && !category.isEmpty() && category != kAll) {
      try {
        CategoryModel added;
        added.name = category;
        co_await m_repository.upsertCategory(added);
      } catch (const std::exception& error) {
        qCWarning(lcUi).noquote() << "[InventoryController] Adding the product's category failed:" << error.what();
      }
      if (!self) co_return true;
    }
  }
  co_await reloadsSettled();
  co_return true;
}

// Reports success itself, unlike afterSave(), which leaves that to its caller. The message comes
// before the wait for the reloads, so it isn't held up by them.
QCoro::Task<bool> InventoryController::deleteProduct(QString productId) {
  if (!mayWrite(QStringLiteral("inventory"))) co_return false;
  const AliveGuard self = alive();
  try {
    co_await m_repository.deleteProduct(productId);
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[InventoryController] Error deleting product:" << error.what();
    if (self) show(kError, QStringLiteral("فشل في حذف المنتج: ") + QString::fromUtf8(error.what()), Tone::Error);
    co_return false;
  }
  if (!self) co_return true;
  show(QStringLiteral("نجاح"), QStringLiteral("تم حذف المنتج بنجاح"), Tone::Success);
  co_await reloadsSettled();
  co_return true;
}

// Every opening starts from the default columns, so choices made for an earlier print don't carry
// over.
void InventoryController::openPrintOptions() {
  m_printColumns = StockCountColumns();
}

QCoro::Task<bool> InventoryController::printReport() {
  StockCountInput input{.products = m_products, .columns = m_printColumns};
  // The split per warehouse is added only when there are at least two warehouses; with one it
  // would just repeat the total. Products without an id are skipped because the split is keyed by
  // id.
  if (m_placement.warehouses().size() > 1) {
    for (const ProductModel& product : std::as_const(m_products)) {
      if (!product.id) continue;
      QList<std::pair<QString, double>> split;
      for (const auto& [warehouse, stock] : m_placement.stockByWarehouse(product))
        split.append({warehouse.name, stock});
      input.warehouseSplit.insert(*product.id, split);
    }
  }
  const AliveGuard self = alive();
  try {
    // Thrown inside the try so that a missing document service is logged and shown in the same way
    // as a failed print.
    if (!m_documents) throw std::runtime_error("no document service");
    co_await m_documents->showStockCount(input);
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[InventoryController] Printing the stock count failed:" << error.what();
    if (self) show(kError, QStringLiteral("فشلت عملية الطباعة: ") + QString::fromUtf8(error.what()), Tone::Error);
    co_return false;
  }
  co_return true;
}

// Without a permission function the answer is no. The refusal message is shown here, so callers
// only need to return.
bool InventoryController::mayWrite(const QString& permission) {
  if (m_may && m_may(permission)) return true;
  show(kAlert, QStringLiteral("ليس لديك صلاحية إدارة المخزون"), Tone::Error);
  return false;
}
