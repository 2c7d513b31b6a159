/*
 * Keeps the products, warehouses and stock rows in memory and serves the inventory screen from
 * them. A change to the products table runs fetchProducts() and readProducts() into
 * applyProducts(), which rebuilds the data derived from the list, and then filterProducts(), which
 * leaves the visible rows as positions in m_products. Because those positions mean nothing in
 * another list, replacing m_products requires rebuilding everything derived from it. Saves,
 * deletions and imports go to the repository and come back through the reloads instead of editing
 * the lists here. Coroutines test an AliveGuard before they use members after a wait.
 */
#include "presentation/inventory/inventory_controller.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "core/worker_task.h"
#include "platform/file_chooser.h"
#include "platform/file_sharing.h"
#include "platform/key_value_store.h"
#include "presentation/frame/navigator.h"
#include "presentation/inventory/category_controller.h"
#include "presentation/inventory/inventory_messages.h"
#include "presentation/inventory/product_spreadsheet.h"
#include "presentation/inventory/stock_documents.h"
#include "presentation/widgets/tools/barcode_scanner_state.h"
#include "services/documents/pdf_service.h"
#include "services/localdb/cache_tables.h"
#include "services/repository/local_repository.h"
#include "services/rules/warehouse_stock_rule.h"

namespace {

const QString kError = QStringLiteral("خطأ");
const QString kAlert = QStringLiteral("تنبيه");
const QString kMainWarehouse = QStringLiteral("المستودع الرئيسي");
const QString kImportFailed = QStringLiteral("فشل استيراد الملف: يرجى التأكد من أن الملف بصيغة Excel صحيحة.");

// The form in which names and barcodes are compared: "  Rice " and "rice" give the same key.
QString key(const QString& text) {
  return text.trimmed().toLower();
}

// The confirmation dialog over the screen; closed any other way than by its confirming button, it answers no.
QCoro::Task<bool> askOnScreen(QPointer<Navigator> navigator, QString message) {
  // Without a navigator nobody can be asked, which counts as a no.
  if (!navigator) co_return false;
  QVariantMap properties;
  properties.insert(QStringLiteral("title"), QStringLiteral("كميات المنتجات الموجودة"));
  properties.insert(QStringLiteral("message"), message);
  properties.insert(QStringLiteral("confirmText"), QStringLiteral("تطبيق الكميات"));
  properties.insert(QStringLiteral("cancelText"), QStringLiteral("الإبقاء على الكميات الحالية"));
  QCoro::Task<QVariant> asked = navigator->openDialog(QStringLiteral("ConfirmDialog"), properties);
  const QVariant answer = co_await std::move(asked);
  co_return answer.toBool();
}

}  // namespace

// A caller may supply its own confirm function. The default one captures a guarded navigator and
// not this, so it can be called without relying on the controller. An empty temporary folder falls
// back to the system's.
InventoryController::InventoryController(InventoryServices services, QObject* parent)
    : ScreenController(&services.repository.changes(), services.navigator, parent),
      m_repository(services.repository),
      m_categoryController(services.categories),
      m_preferences(services.preferences),
      m_may(std::move(services.may)),
      m_navigator(services.navigator),
      m_documents(services.documents),
      m_sharing(services.sharing),
      m_temporaryFolder(services.temporaryFolder.isEmpty() ? QDir::tempPath() : services.temporaryFolder),
      m_files(services.files),
      m_confirm(services.confirm ? std::move(services.confirm)
                                 : [navigator = QPointer<Navigator>(services.navigator)](QString message) {
                                     return askOnScreen(navigator, std::move(message));
                                   }) {
  // The stored sort is read before the reloads are registered, so it is in place when the first
  // list is filtered. Without preferences the members keep their initial values.
  if (m_preferences) {
    m_sortOption = m_preferences->value(kSortKey, kByName).toString();
    m_isAscending = m_preferences->value(kAscendingKey, true).toBool();
  }
  // Products and warehouses reload separately: a change that touches only warehouse stock reads
  // those rows without reading the whole product list again.
  reloadOn({CacheTable::kProducts}, [this] { return fetchProducts(); });
  reloadOn({CacheTable::kWarehouses, CacheTable::kWarehouseStocks}, [this] { return loadWarehouseData(); });
  // Category records feed the chips and suggestions, so a change in them rebuilds both from the
  // products already loaded.
  if (m_categoryController)
    connect(m_categoryController, &CategoryController::categoriesChanged, this, [this] {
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
  // An empty code leaves the current search as it was.
  if (self && !code.isEmpty()) setSearchQuery(code);
}

// A code that comes before the first successful product read is queued, because a lookup in the
// empty list would report it as unknown. readProducts() works through the queue in order of
// arrival.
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

// setSearchQuery() filters before it returns, so m_filteredRows already answers for this code on
// the next line. An exact barcode counts as found even when the selected category hides its
// product; a code that finds nothing gives a warning and clears the search.
void InventoryController::lookUpCode(const QString& code) {
  setSearchQuery(code);
  if (findProductByBarcode(code) || !m_filteredRows.empty()) {
    emit codeShown();
    return;
  }
  warn(QStringLiteral("لا يوجد منتج بالباركود ") + code);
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

// Shows the busy state only while there is nothing to display, so reloads over a filled list run
// quietly. An error is logged and goes no further; if the products were already applied and only
// the warehouse read failed, the new products stay.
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
  applyProducts(std::move(products));
  // Set after the list is in place and before the queue is emptied, so a code submitted from now
  // on is looked up directly. Each waiting code is taken out before its lookup and therefore
  // handled once.
  m_productsRead = true;
  while (!m_waitingCodes.isEmpty()) lookUpCode(m_waitingCodes.takeFirst());
  // The products are already published at this point, so the list does not wait for the
  // warehouses.
  co_await readWarehouseData();
}

// Replaces the list and everything computed from it in one step without a wait. Entry i of the
// three search vectors belongs to m_products[i], and the two sort orders hold positions in the
// same list.
void InventoryController::applyProducts(QList<ProductModel> products) {
  m_products = std::move(products);
  const qsizetype count = m_products.size();
  m_searchNames.assign(count, {});
  m_searchCategories.assign(count, {});
  m_searchBarcodes.assign(count, {});
  // m_matches still has the length and meaning of the previous list. Forgetting the matched search
  // makes matchSearch() start over instead of narrowing those stale flags.
  m_matchedSearch.reset();
  m_nameSuggestions.clear();
  m_unitSuggestions.clear();
  QSet<QString> names;
  QSet<QString> units;
  m_totalSaleValue = 0;
  m_totalCostValue = 0;
  for (qsizetype i = 0; i < count; ++i) {
    const ProductModel& product = m_products[i];
    // Lowercased once per load, so that a keystroke only compares text and does not convert every
    // product again.
    m_searchNames[i] = product.name.toLower();
    m_searchCategories[i] = product.category.toLower();
    if (product.barcode) m_searchBarcodes[i] = product.barcode->toLower();
    // Suggestions keep the first occurrence in list order and the exact spelling: "Tea" and "tea"
    // are two suggestions.
    if (!names.contains(product.name)) {
      names.insert(product.name);
      m_nameSuggestions << product.name;
    }
    if (product.unit && !units.contains(*product.unit)) {
      units.insert(*product.unit);
      m_unitSuggestions << *product.unit;
    }
    // A product with stock 3, price 10 and cost 7 adds 30 to the sale value and 21 to the cost
    // value. Negative stock lowers both.
    m_totalSaleValue += product.stock * product.price;
    m_totalCostValue += product.stock * product.costPrice;
  }
  // Sorts positions, not products: the names b, c, a give the order 2, 0, 1. Sorting here once
  // lets filterProducts() walk a ready order on each search, and the stable sort keeps equal names
  // in list order.
  m_byName.resize(count);
  std::iota(m_byName.begin(), m_byName.end(), 0);
  std::stable_sort(m_byName.begin(), m_byName.end(),
                   [this](int a, int b) { return m_products[a].name < m_products[b].name; });
  m_byQuantity.resize(count);
  std::iota(m_byQuantity.begin(), m_byQuantity.end(), 0);
  std::stable_sort(m_byQuantity.begin(), m_byQuantity.end(),
                   [this](int a, int b) { return m_products[a].stock < m_products[b].stock; });
  // The categories are rebuilt before productsChanged goes out, so its receivers do not read names
  // that belong to the previous list.
  rebuildCategories();
  emit productsChanged();
  filterProducts();
}

// Joins the names of the category records with those the products carry, each once, so a category
// still appears when only products mention it.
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
  for (const ProductModel& product : m_products) add(product.category);
  std::sort(names.begin(), names.end());
  // A record or product may carry the "all" text as its category. Removing it here keeps it out of
  // the suggestions and leaves a single chip, placed first below regardless of the sorting.
  names.removeAll(kAll);
  m_categorySuggestions = names;
  m_categories = QStringList{kAll} + names;
}

// Walks the products in the chosen order and keeps those that pass both the search and the
// category. The result replaces m_filteredRows in one move, before the signal goes out.
void InventoryController::filterProducts() {
  matchSearch(m_searchQuery.toLower());
  const bool allCategories = m_selectedCategory == kAll;
  // An option other than name or quantity leaves the products in list order, and the ascending
  // flag then has no effect.
  const bool sorted = m_sortOption == kByName || m_sortOption == kByQuantity;
  const std::vector<int>& order = m_sortOption == kByQuantity ? m_byQuantity : m_byName;
  const qsizetype count = m_products.size();
  std::vector<int> rows;
  rows.reserve(count);
  for (qsizetype step = 0; step < count; ++step) {
    // Descending reads the same order from its end: with three products and the order 2, 0, 1, the
    // steps visit 1, 0, 2. This also reverses the products whose names or quantities are equal.
    const qsizetype at = !sorted ? step : (m_isAscending ? order[step] : order[count - 1 - step]);
    if (m_matches[at] && (allCategories || m_products.at(at).category == m_selectedCategory)) rows.push_back(int(at));
  }
  m_filteredRows = std::move(rows);
  emit filteredProductsChanged();
}

// Updates one flag per product and reuses the previous flags where it can. After "te", a search
// for "tea" tests only the products still flagged, while going back from "tea" to "te" flags
// everything again and tests it all.
void InventoryController::matchSearch(const QString& search) {
  // A text that holds the search holds every part of it, so a longer search can only drop products.
  const bool narrows = m_matchedSearch && search.contains(*m_matchedSearch);
  // A change of sort or category arrives here with the same search, and the flags still hold.
  if (narrows && search == *m_matchedSearch) return;
  if (!narrows) m_matches.assign(m_products.size(), true);
  m_matchedSearch = search;
  // An empty search reaches this line only after the flags were all set to true, so every product
  // matches.
  if (search.isEmpty()) return;
  // A product without a barcode has an empty text in m_searchBarcodes, which cannot contain a
  // non-empty search.
  for (qsizetype at = 0; at < m_products.size(); ++at)
    m_matches[at] = m_matches[at] && (m_searchNames[at].contains(search) || m_searchCategories[at].contains(search) ||
                                      m_searchBarcodes[at].contains(search));
}

// The entry for reloads of the warehouse tables, with its own error handling. readProducts()
// awaits readWarehouseData() directly, so a failure there ends in fetchProducts() instead.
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
  m_warehouses = warehouses;
  const QList<WarehouseStockModel> rows = co_await m_repository.getAllWarehouseStocks();
  if (!self) co_return;
  // Built aside and moved in whole, keyed by product id and then warehouse id. If a product and
  // warehouse pair occurs twice, the later row wins.
  QHash<QString, QHash<QString, double>> stocks;
  for (const WarehouseStockModel& row : rows) stocks[row.productId].insert(row.warehouseId, row.stock);
  m_warehouseStocks = std::move(stocks);
  emit warehousesChanged();
}

// Gives one entry per known warehouse, in the order of m_warehouses. A warehouse with a stock row
// shows that row unchanged; for one without, WarehouseStockRule derives the share from the
// product's total and the other rows.
QList<std::pair<WarehouseModel, double>> InventoryController::stockByWarehouse(const ProductModel& product) const {
  QList<std::pair<QString, bool>> flags;
  for (const WarehouseModel& warehouse : m_warehouses)
    flags.append({warehouse.id.value_or(QString()), warehouse.isDefault});
  const std::optional<QString> defaultId = WarehouseStockRule::defaultWarehouseId(flags);
  const QHash<QString, double> rows = product.id ? m_warehouseStocks.value(*product.id) : QHash<QString, double>();
  QList<std::pair<WarehouseModel, double>> result;
  for (const WarehouseModel& warehouse : m_warehouses) {
    const QString id = warehouse.id.value_or(QString());
    const auto row = rows.constFind(id);
    if (row != rows.cend()) {
      result.append({warehouse, *row});
      continue;
    }
    // With a total stock of 10 and rows of 4 and 3 elsewhere, the rule receives 10 and 7. The sum
    // runs over all of the product's rows, including those of warehouses that m_warehouses does
    // not list.
    double others = 0;
    for (auto each = rows.cbegin(); each != rows.cend(); ++each)
      if (each.key() != id) others += each.value();
    result.append({warehouse, WarehouseStockRule::shareWithoutRow(id == defaultId, product.stock, others)});
  }
  return result;
}

QString InventoryController::productWarehouseDisplay(const QString& productId) const {
  // Ids are optional, and a product without one does not equal any id asked for.
  const auto found = std::find_if(m_products.begin(), m_products.end(),
                                  [&productId](const ProductModel& product) { return product.id == productId; });
  return found == m_products.end() ? QString() : getProductWarehouseDisplay(*found);
}

// Names the warehouses that hold the product, for display. The fallback name is the default
// warehouse's, then the first warehouse's, and a fixed text when no warehouse is loaded.
QString InventoryController::getProductWarehouseDisplay(const ProductModel& product) const {
  const auto flagged = std::find_if(m_warehouses.begin(), m_warehouses.end(),
                                    [](const WarehouseModel& warehouse) { return warehouse.isDefault; });
  const QString mainName = flagged != m_warehouses.end() ? flagged->name
                           : m_warehouses.isEmpty()      ? kMainWarehouse
                                                         : m_warehouses.first().name;
  if (!product.id) return mainName;
  QStringList labels;
  // Quantities are added only when there are several warehouses to tell apart; with a single one
  // the name alone is enough.
  const bool several = m_warehouses.size() > 1;
  for (const auto& [warehouse, stock] : stockByWarehouse(product)) {
    // Warehouses with nothing, or with a negative share, are left out of the label.
    if (stock <= 0) continue;
    labels << (several ? warehouse.name + QStringLiteral(" (") + SmartFormatter::format(stock) + QStringLiteral(")")
                       : warehouse.name);
  }
  if (!labels.isEmpty()) return labels.join(QStringLiteral(" • "));
  // Nothing held anywhere: the first known warehouse that has a row names where the product lives.
  const QHash<QString, double> rows = m_warehouseStocks.value(*product.id);
  for (const WarehouseModel& warehouse : m_warehouses)
    if (warehouse.id && rows.contains(*warehouse.id)) return warehouse.name;
  return mainName;
}

// Compares with blanks and case aside and gives the first match in list order, as a copy that
// outlives a reload.
std::optional<ProductModel> InventoryController::findProductByName(const QString& name) const {
  const QString wanted = key(name);
  for (const ProductModel& product : m_products)
    if (key(product.name) == wanted) return product;
  return std::nullopt;
}

std::optional<ProductModel> InventoryController::findProductByBarcode(const QString& barcode,
                                                                      const std::optional<QString>& excludeId) const {
  // An empty barcode means that none was given, so it must not match a product whose barcode is
  // stored as an empty text.
  if (barcode.isEmpty()) return std::nullopt;
  const QString wanted = key(barcode);
  for (const ProductModel& product : m_products) {
    // Lets a product being edited keep its own barcode: only the other products count as
    // duplicates.
    if (excludeId && product.id == excludeId) continue;
    if (product.barcode && key(*product.barcode) == wanted) return product;
  }
  return std::nullopt;
}

// The caller names the right its operation needs. The started write is handed to afterSave(), and
// an exception inside it is thrown again where afterSave() awaits it, so both ways of saving share
// one error path.
QCoro::Task<bool> InventoryController::upsertProduct(ProductModel product, std::optional<double> startingStock,
                                                     QString permission) {
  if (!mayWrite(permission)) co_return false;
  // GCC 12: named first.
  QCoro::Task<ProductModel> writing = m_repository.upsertProduct(product, startingStock);
  QCoro::Task<bool> saving = afterSave(std::move(writing));
  co_return co_await std::move(saving);
}

QCoro::Task<bool> InventoryController::editProduct(QString id, ProductChanges changes, double stockChange) {
  if (!mayWrite(QStringLiteral("inventory"))) co_return false;
  // GCC 12: named first.
  QCoro::Task<ProductModel> writing = m_repository.editProduct(id, changes, stockChange);
  QCoro::Task<bool> saving = afterSave(std::move(writing));
  co_return co_await std::move(saving);
}

// The common end of upsertProduct() and editProduct(). Its result tells only whether the product
// was written, not whether the steps after the write succeeded.
QCoro::Task<bool> InventoryController::afterSave(QCoro::Task<ProductModel> writing) {
  const AliveGuard self = alive();
  ProductModel product;
  try {
    product = co_await std::move(writing);
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[InventoryController] Error upserting product:" << error.what();
    if (self) show(kError, QStringLiteral("فشل في حفظ المنتج: ") + QString::fromUtf8(error.what()), true);
    co_return false;
  }
  // The write succeeded even though the controller is gone, so the answer is still true.
  if (!self) co_return true;
  // The product is saved: what follows refreshes the screens, and its failure is only logged, so a second save
  // of the sheet never adds the quantity again.
  if (m_categoryController) {
    const QString category = product.category.trimmed();
    const QList<CategoryModel>& known = m_categoryController->productCategories();
    // Compares exact spelling after trimming the product's category: " Tea " finds "Tea", but
    // "tea" does not.
    const bool isKnown = std::any_of(known.begin(), known.end(),
                                     [&category](const CategoryModel& each) { return each.name == category; });
    if (!isKnown && !category.isEmpty() && category != kAll) {
      try {
        CategoryModel added;
        added.name = category;
        // Goes straight to the repository and not through the category controller's addCategory(),
        // which would show its own message for a refusal or failure on top of the product's save.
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

// Answers true as soon as the repository has deleted the product, even if the controller is
// destroyed meanwhile; the message and the reloads come after that point.
QCoro::Task<bool> InventoryController::deleteProduct(QString productId) {
  if (!mayWrite(QStringLiteral("inventory"))) co_return false;
  const AliveGuard self = alive();
  try {
    co_await m_repository.deleteProduct(productId);
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[InventoryController] Error deleting product:" << error.what();
    if (self) show(kError, QStringLiteral("فشل في حذف المنتج: ") + QString::fromUtf8(error.what()), true);
    co_return false;
  }
  if (!self) co_return true;
  show(QStringLiteral("نجاح"), QStringLiteral("تم حذف المنتج بنجاح"), false);
  co_await reloadsSettled();
  co_return true;
}

// Returns the path of the workbook, or an empty text when it could not be written.
QCoro::Task<QString> InventoryController::exportToExcel() {
  const AliveGuard self = alive();
  setBusy(Work::Reading, true);
  QList<ProductModel> products;
  products.reserve(m_products.size());
  // Exports the whole list in ascending name order, whatever search, category or sort the screen
  // shows.
  for (const int at : m_byName) products << m_products[at];
  // One reading of the clock serves both the file name and the export time stored in the workbook.
  // importWorkbook() asks before overwriting quantities when a file carries no such time.
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const QString path =
      QDir(m_temporaryFolder).filePath(QStringLiteral("inventory_export_%1.xlsx").arg(now.toMSecsSinceEpoch()));
  // GCC 12: the sheets and properties are named here, not built as braced temporaries in the coroutine.
  QList<SpreadsheetSheet> sheets;
  sheets << ProductSpreadsheet::sheetOf(products);
  QHash<QString, QString> properties;
  properties.insert(ProductSpreadsheet::kExportedAtProperty, now.toString(Qt::ISODateWithMs));
  QString written;
  try {
    // A false result is turned into an exception, so it takes the same path as one thrown: logged,
    // shown, and the busy state cleared below.
    if (!writeSpreadsheet(path, sheets, m_temporaryFolder, properties))
      throw std::runtime_error("the workbook could not be written");
    // Set before sharing, so a failed share still returns the path of the file that exists.
    written = path;
    if (m_sharing) {
      QStringList files{path};
      co_await m_sharing->shareFiles(files, QStringLiteral("تصدير بيانات المخزون"));
    }
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[InventoryController] Error exporting excel:" << error.what();
    if (self) show(kError, QStringLiteral("فشل تصدير الملف: ") + QString::fromUtf8(error.what()), true);
  }
  if (self) setBusy(Work::Reading, false);
  co_return written;
}

QCoro::Task<> InventoryController::importFromExcel() {
  if (!mayWrite(QStringLiteral("inventory")) || !m_files) co_return;
  const AliveGuard self = alive();
  const std::optional<QString> path =
      co_await m_files->chooseFile(QStringLiteral("اختر ملف الإكسيل"), QStringLiteral("Excel (*.xlsx)"));
  // No path means that no file was chosen, which ends the import without a message.
  if (!self || !path) co_return;
  co_await importFile(*path);
}

QCoro::Task<bool> InventoryController::importFile(QString path) {
  // importFromExcel() has checked the right already, but this method can also be called with a
  // path directly, and the chooser may have stayed open for a while.
  if (!mayWrite(QStringLiteral("inventory"))) co_return false;
  // Nothing is awaited between this test and setImporting(true), so a second call on the same
  // thread cannot slip in between and import alongside the first.
  if (m_isImporting) {
    show(QStringLiteral("تنبيه"), QStringLiteral("يوجد استيراد قيد التنفيذ، يرجى الانتظار حتى ينتهي."), true);
    co_return false;
  }
  const AliveGuard self = alive();
  setImporting(true);
  setBusy(Work::Reading, true);
  bool imported = true;
  try {
    co_await importWorkbook(path);
  } catch (const std::exception& error) {
    imported = false;
    // The rows are written in one transaction: a failure leaves none of them.
    qCWarning(lcUi).noquote() << "[InventoryController] Error importing excel:" << error.what();
    // The user sees one general text for any failure; the actual reason goes to the log.
    if (self) show(kError, kImportFailed, true);
  }
  if (!self) co_return imported;
  setBusy(Work::Reading, false);
  setImporting(false);
  co_return imported;
}

// GCC 12: no awaited result assigned in a try.
QCoro::Task<> InventoryController::importWorkbook(QString path) {
  const AliveGuard self = alive();
  // Runs on a worker, so it captures a copy of the path and nothing of the controller, whose
  // members belong to the calling thread.
  const auto read = [path] {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw SpreadsheetError("the file cannot be opened");
    // The archive's cap, before the file is read into memory.
    if (file.size() > SpreadsheetLimits().archiveBytes) throw SpreadsheetError("the file is over the archive's cap");
    return ProductSpreadsheet::readProducts(readSpreadsheet(file.readAll()));
  };
  ProductSpreadsheet::Reading reading = co_await runOnWorker(read);
  if (!self) co_return;
  // Asks only when the file has no export time and at least one of its rows would set the quantity
  // of a product already stored. A file that brings only new products is imported without a
  // question.
  if (!reading.import.exportedAt && touchesStoredStock(reading.import)) {
    QCoro::Task<bool> asked = m_confirm(QStringLiteral(
        "هذا الملف لا يحمل وقت تصديره، فلا يمكن التأكد من أن كمياته أحدث من المخزون الحالي. هل تريد تطبيق كميات "
        "الملف على المنتجات الموجودة؟ عند الرفض تبقى كمياتها كما هي ويُستورد باقي البيانات."));
    const bool apply = co_await std::move(asked);
    if (!self) co_return;
    // A refusal does not cancel the import; it only switches off the quantities for existing
    // products.
    reading.import.applyStoredStock = apply;
  }
  const ProductImportOutcome outcome = co_await m_repository.importProducts(reading.import);
  if (!self) co_return;
  // Waiting here means the success message appears over refreshed lists.
  co_await reloadsSettled();
  if (!self) co_return;
  const QString title = QStringLiteral("تم الاستيراد بنجاح");
  const QString message = ProductSpreadsheet::summary(outcome, reading);
  // Sent with or without a navigator, so listeners learn the result even where no dialog can open.
  emit importFinished(title, message);
  if (m_navigator)
    m_navigator->showDialog(QStringLiteral("SuccessDialog"),
                            {{QStringLiteral("title"), title}, {QStringLiteral("message"), message}});
}

// Matches the rows against the loaded products through an index built once, and stops at the first
// hit. Rows without a quantity do not count, since they leave the stored one alone.
bool InventoryController::touchesStoredStock(const ProductImport& import) const {
  const ProductImportIndex stored(m_products);
  return std::any_of(import.rows.begin(), import.rows.end(),
                     [&stored](const ProductImportRow& row) { return row.stock && stored.match(row); });
}

// Each opening starts from the default columns, so the choices made for an earlier print do not
// carry over.
void InventoryController::openPrintOptions() {
  m_printColumns = StockCountColumns();
}

QCoro::Task<bool> InventoryController::printReport() {
  // Takes the whole product list, not the filtered rows, so the count covers products that the
  // current search hides.
  StockCountInput input{.products = m_products, .columns = m_printColumns};
  // With one warehouse a split would only repeat the total. With several, each product's shares
  // are listed under its id, and products without an id are skipped because they have no key.
  if (m_warehouses.size() > 1) {
    for (const ProductModel& product : m_products) {
      if (!product.id) continue;
      QList<std::pair<QString, double>> split;
      for (const auto& [warehouse, stock] : stockByWarehouse(product)) split.append({warehouse.name, stock});
      input.warehouseSplit.insert(*product.id, split);
    }
  }
  const AliveGuard self = alive();
  try {
    // A missing document service is thrown as an error so that the user gets the same message as
    // for a failed print.
    if (!m_documents) throw std::runtime_error("no document service");
    co_await m_documents->showStockCount(input);
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[InventoryController] Printing the stock count failed:" << error.what();
    if (self) show(kError, QStringLiteral("فشلت عملية الطباعة: ") + QString::fromUtf8(error.what()), true);
    co_return false;
  }
  co_return true;
}

// Refuses when no permission function was given. It shows the refusal itself, so callers simply
// return.
bool InventoryController::mayWrite(const QString& permission) {
  if (m_may && m_may(permission)) return true;
  show(QStringLiteral("تنبيه"), QStringLiteral("ليس لديك صلاحية إدارة المخزون"), true);
  return false;
}

// Emits the signal before showing the snackbar, so listeners receive the text whether or not a
// navigator is there to display it.
void InventoryController::show(const QString& title, const QString& message, bool isError) {
  emit messageShown(title, message);
  showInventoryMessage(m_navigator, title, message,
                       isError ? SnackbarRequest::Tone::Error : SnackbarRequest::Tone::Success);
}

void InventoryController::warn(const QString& message) {
  emit messageShown(kAlert, message);
  showInventoryMessage(m_navigator, kAlert, message, SnackbarRequest::Tone::Warning);
}

void InventoryController::setImporting(bool importing) {
  if (m_isImporting == importing) return;
  m_isImporting = importing;
  emit importingChanged();
}
