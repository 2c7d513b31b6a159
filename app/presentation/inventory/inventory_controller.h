#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/stock/warehouse_model.h"
#include "presentation/frame/screen_controller.h"
#include "services/documents/reports/stock_reports.h"
#include "services/rules/product_import.h"

class CategoryController;
class FileChooser;
class FileSharing;
class KeyValueStore;
class LocalRepository;
class Navigator;
class StockDocuments;

// What the inventory works with. Only the repository is required: without categories no chips come from category
// records, without preferences the sort choice is not kept, without `may` every write is refused.
struct InventoryServices {
  LocalRepository& repository;
  CategoryController* categories = nullptr;
  KeyValueStore* preferences = nullptr;
  // Whether the signed-in account holds a permission; owners and administrators always do.
  std::function<bool(const QString&)> may;
  Navigator* navigator = nullptr;
  StockDocuments* documents = nullptr;
  // Hands an exported workbook to the user; without it an export writes the file and stops.
  FileSharing* sharing = nullptr;
  // Where exported workbooks are written: the platform's temporary folder unless given.
  QString temporaryFolder;
  // The file-open dialog an import starts with.
  FileChooser* files = nullptr;
  // Asks the user a yes-or-no question before an import goes on: the navigator's confirmation dialog unless given,
  // no without a navigator.
  std::function<QCoro::Task<bool>(QString)> confirm;
};

// The inventory screen's state and its product writes: every live product, the filtered and sorted list, the
// category chips, the search, the sort choice (kept in the preferences), the stock-value figures, the dialogs'
// suggestions, and where each product's stock lies among the warehouses. A screen controller: registered lazily and
// re-creatable, it reloads when products, warehouses or their stock rows are pulled or change remotely.
class APP_EXPORT InventoryController : public ScreenController {
  Q_OBJECT
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY busyChanged)
  Q_PROPERTY(bool isImporting READ isImporting NOTIFY importingChanged)
  Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY filterChanged)
  Q_PROPERTY(QString selectedCategory READ selectedCategory WRITE setSelectedCategory NOTIFY filterChanged)
  Q_PROPERTY(QString sortOption READ sortOption WRITE setSortOption NOTIFY filterChanged)
  Q_PROPERTY(bool isAscending READ isAscending WRITE setAscending NOTIFY filterChanged)
  Q_PROPERTY(QStringList categories READ categories NOTIFY productsChanged)
  Q_PROPERTY(QStringList nameSuggestions READ nameSuggestions NOTIFY productsChanged)
  Q_PROPERTY(QStringList categorySuggestions READ categorySuggestions NOTIFY productsChanged)
  Q_PROPERTY(QStringList unitSuggestions READ unitSuggestions NOTIFY productsChanged)
  Q_PROPERTY(double totalSaleValue READ totalSaleValue NOTIFY productsChanged)
  Q_PROPERTY(double totalCostValue READ totalCostValue NOTIFY productsChanged)
  Q_PROPERTY(int productCount READ productCount NOTIFY productsChanged)

 public:
  static inline const QString kAll = QStringLiteral("الكل");
  static inline const QString kByName = QStringLiteral("الاسم");
  static inline const QString kByQuantity = QStringLiteral("العدد");
  static inline const QString kSortKey = QStringLiteral("inventory_sort_option");
  static inline const QString kAscendingKey = QStringLiteral("inventory_is_ascending");

  explicit InventoryController(InventoryServices services, QObject* parent = nullptr);
  // Composed from the registered services (startup/compose_inventory.cpp), as the screen controllers are registered, and starts its load.
  explicit InventoryController(QObject* parent);
  ~InventoryController() override;

  bool isLoading() const { return isBusyWith(Work::Reading); }
  bool isImporting() const { return m_isImporting; }
  const QList<ProductModel>& products() const { return m_products; }
  // The filtered and sorted list as positions in products(): a keystroke copies no product.
  const std::vector<int>& filteredRows() const { return m_filteredRows; }
  const ProductModel& filteredProduct(qsizetype row) const { return m_products[m_filteredRows[row]]; }
  QString searchQuery() const { return m_searchQuery; }
  void setSearchQuery(const QString& text);
  // The camera scanner sheet; a code read becomes the search (a closed sheet changes nothing).
  QCoro::Task<> openBarcodeScanner();
  // A code typed and Enter (a USB scanner types its digits and Enter), looked up at once: the product that carries
  // it as its barcode is shown (the code becomes the search, `codeShown`); a text that other products hold stays the
  // search; a code nothing holds is said and the search cleared. Codes that arrive before the products are read
  // wait for them and are looked up in their order.
  Q_INVOKABLE void submitCode(const QString& code);
  QString selectedCategory() const { return m_selectedCategory; }
  void setSelectedCategory(const QString& category);
  QString sortOption() const { return m_sortOption; }
  void setSortOption(const QString& option);
  bool isAscending() const { return m_isAscending; }
  void setAscending(bool ascending);
  QStringList categories() const { return m_categories; }
  QStringList nameSuggestions() const { return m_nameSuggestions; }
  QStringList categorySuggestions() const { return m_categorySuggestions; }
  QStringList unitSuggestions() const { return m_unitSuggestions; }
  double totalSaleValue() const { return m_totalSaleValue; }
  double totalCostValue() const { return m_totalCostValue; }
  int productCount() const { return static_cast<int>(m_products.size()); }
  const QList<WarehouseModel>& warehouses() const { return m_warehouses; }
  // Product id to (warehouse id to the row's stock), every cached row.
  const QHash<QString, QHash<QString, double>>& warehouseStocks() const { return m_warehouseStocks; }

  // Reloads the products, the warehouses and their rows, and what derives from them. Never fails: an error is
  // logged and what was assigned stays.
  QCoro::Task<> fetchProducts();
  QCoro::Task<> loadWarehouseData();

  // What each warehouse holds of the product, rows and the default warehouse's share alike (see
  // WarehouseStockRule::shareWithoutRow), in the warehouses' order.
  QList<std::pair<WarehouseModel, double>> stockByWarehouse(const ProductModel& product) const;
  // Where the product's stock lies, for its card: the warehouses that hold some, with the quantity when there are
  // several warehouses.
  Q_INVOKABLE QString productWarehouseDisplay(const QString& productId) const;
  QString getProductWarehouseDisplay(const ProductModel& product) const;
  std::optional<ProductModel> findProductByName(const QString& name) const;
  std::optional<ProductModel> findProductByBarcode(const QString& barcode,
                                                   const std::optional<QString>& excludeId = std::nullopt) const;

  // Saves a product from the add or edit sheet. `startingStock` is the stock the edit sheet opened with: only the
  // sheet's own change moves stock, so a sale made meanwhile stays counted. A new product whose name a stored one
  // carries tops that one up. Gives whether the product was saved; a failed reload afterwards is only logged.
  // `permission` is the right of the caller's operation ("purchases" when a purchase adds the product).
  QCoro::Task<bool> upsertProduct(ProductModel product, std::optional<double> startingStock = std::nullopt,
                                  QString permission = QStringLiteral("inventory"));
  // The edit sheet's save: only the fields it changed, onto the product as stored now, and its stock moved by the
  // sheet's own change (LocalRepository::editProduct); a product deleted meanwhile is refused with its reason.
  QCoro::Task<bool> editProduct(QString id, ProductChanges changes, double stockChange);
  QCoro::Task<bool> deleteProduct(QString productId);

  // Writes every live product, in name order, to a workbook that records the export's time, and shares it. Gives
  // the file written (empty when it failed, which is reported).
  QCoro::Task<QString> exportToExcel();
  // Lets the user choose a workbook and imports it (importFile); a cancelled choice does nothing.
  QCoro::Task<> importFromExcel();
  // Adds and updates products from the workbook at `path`, read off the UI thread and written in one repository
  // transaction, then reloads and shows the summary. A stored product's stock cell is not applied when its stock
  // moved after the workbook's export; a workbook without its export time asks once whether stock cells apply to
  // stored products. A second import is refused while one runs. Gives whether the rows were written.
  QCoro::Task<bool> importFile(QString path);

  // The stock count's print-options sheet: every column starts on each time it opens; the report takes every live
  // product (not the filtered list) and, with several warehouses, what each holds of each product.
  void openPrintOptions();
  const StockCountColumns& printColumns() const { return m_printColumns; }
  void setPrintColumns(const StockCountColumns& columns) { m_printColumns = columns; }
  QCoro::Task<bool> printReport();

 signals:
  void importingChanged();
  // An import ended with its summary.
  void importFinished(const QString& title, const QString& message);
  void filterChanged();
  void productsChanged();
  void filteredProductsChanged();
  // A submitted code became the search: the search box selects it, so the next scan replaces it.
  void codeShown();
  void warehousesChanged();

 private:
  // A product write's end: its failure shown, else the product's category made when new and the list reloaded.
  QCoro::Task<bool> afterSave(QCoro::Task<ProductModel> writing);
  QCoro::Task<> readProducts();
  QCoro::Task<> readWarehouseData();
  QCoro::Task<> importWorkbook(QString path);
  bool touchesStoredStock(const ProductImport& import) const;
  void applyProducts(QList<ProductModel> products);
  void rebuildCategories();
  void filterProducts();
  void matchSearch(const QString& search);
  bool mayWrite(const QString& permission);
  void show(const QString& title, const QString& message, bool isError);
  void warn(const QString& message);
  void lookUpCode(const QString& code);
  void setImporting(bool importing);

  LocalRepository& m_repository;
  QPointer<CategoryController> m_categoryController;
  KeyValueStore* m_preferences;
  std::function<bool(const QString&)> m_may;
  QPointer<Navigator> m_navigator;
  StockDocuments* m_documents;
  QPointer<FileSharing> m_sharing;
  QString m_temporaryFolder;
  QPointer<FileChooser> m_files;
  std::function<QCoro::Task<bool>(QString)> m_confirm;
  std::unique_ptr<StockDocuments> m_ownDocuments;
  StockCountColumns m_printColumns;

  QList<ProductModel> m_products;
  bool m_productsRead = false;
  QStringList m_waitingCodes;
  // Per product, in m_products' order: the lower-cased name, category and barcode that a search looks through.
  std::vector<QString> m_searchNames;
  std::vector<QString> m_searchCategories;
  std::vector<QString> m_searchBarcodes;
  // The products' positions by name and by quantity, worked out once per load, so a keystroke is one pass.
  std::vector<int> m_byName;
  std::vector<int> m_byQuantity;
  // Per product, whether it holds m_matchedSearch, the lower-cased search these flags were worked out for (none
  // since a load). A search that holds the previous one only looks again at the products that held that one.
  std::vector<bool> m_matches;
  std::optional<QString> m_matchedSearch;
  std::vector<int> m_filteredRows;
  bool m_isImporting = false;
  QString m_searchQuery;
  QString m_selectedCategory = kAll;
  QStringList m_categories{kAll};
  QString m_sortOption = kByName;
  bool m_isAscending = true;
  QStringList m_nameSuggestions;
  QStringList m_categorySuggestions;
  QStringList m_unitSuggestions;
  double m_totalSaleValue = 0;
  double m_totalCostValue = 0;
  QList<WarehouseModel> m_warehouses;
  QHash<QString, QHash<QString, double>> m_warehouseStocks;
};
