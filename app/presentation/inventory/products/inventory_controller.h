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
#include "presentation/inventory/products/product_list_filter.h"
#include "presentation/inventory/products/stock_placement.h"
#include "presentation/inventory/workbooks/product_workbooks.h"
#include "services/documents/reports/stock_reports.h"
#include "services/rules/product_import.h"
#include "services/rules/product_index.h"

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

// The inventory screen's state and its product writes: every live product, the filtered and sorted list (through
// ProductListFilter), the category chips, the search, the sort choice (kept in the preferences), the stock-value
// figures, the dialogs' suggestions, where each product's stock lies among the warehouses (StockPlacement) and the
// stock count's print. The workbooks' export and import are a part it owns (ProductWorkbooks, `workbooks()`), whose
// messages it relays and whose work its loading state counts. A screen controller: registered lazily and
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
  // Composed from the registered services (startup/compose_inventory.cpp), as the screen controllers are registered,
  // and starts its load.
  explicit InventoryController(QObject* parent);
  ~InventoryController() override;

  bool isLoading() const { return isBusyWith(Work::Reading) || m_workbooks.isBusyWith(Work::Reading); }
  bool isImporting() const { return m_workbooks.isImporting(); }
  ProductWorkbooks& workbooks() { return m_workbooks; }
  const QList<ProductModel>& products() const { return m_products; }
  // The products by id, name and barcode, over products().
  const ProductIndex& productIndex() const { return m_index; }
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
  QStringList nameSuggestions() const { return suggestions().names; }
  QStringList categorySuggestions() const { return m_categorySuggestions; }
  QStringList unitSuggestions() const { return suggestions().units; }
  double totalSaleValue() const { return m_totalSaleValue; }
  double totalCostValue() const { return m_totalCostValue; }
  int productCount() const { return static_cast<int>(m_products.size()); }
  const QList<WarehouseModel>& warehouses() const { return m_placement.warehouses(); }
  // Product id to its stock rows, every cached row.
  const StockPlacement::Stocks& warehouseStocks() const { return m_placement.stocks(); }
  // Where each product's stock lies among the warehouses.
  const StockPlacement& placement() const { return m_placement; }

  // Reloads the products, the warehouses and their rows, and what derives from them. Never fails: an error is
  // logged and what was assigned stays.
  QCoro::Task<> fetchProducts();
  QCoro::Task<> loadWarehouseData();

  // Where the product's stock lies, for its card (StockPlacement::display); empty for a product not loaded.
  Q_INVOKABLE QString productWarehouseDisplay(const QString& productId) const;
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

  // The stock count's print-options sheet: every column starts on each time it opens; the report takes every live
  // product (not the filtered list) and, with several warehouses, what each holds of each product.
  void openPrintOptions();
  const StockCountColumns& printColumns() const { return m_printColumns; }
  void setPrintColumns(const StockCountColumns& columns) { m_printColumns = columns; }
  QCoro::Task<bool> printReport();

 signals:
  void importingChanged();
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
  void applyProducts(QList<ProductModel> products);
  void rebuildCategories();
  void filterProducts();
  bool mayWrite(const QString& permission);
  void lookUpCode(const QString& code);

  LocalRepository& m_repository;
  QPointer<CategoryController> m_categoryController;
  KeyValueStore* m_preferences;
  std::function<bool(const QString&)> m_may;
  QPointer<Navigator> m_navigator;
  StockDocuments* m_documents;
  std::unique_ptr<StockDocuments> m_ownDocuments;
  StockCountColumns m_printColumns;

  QList<ProductModel> m_products;
  ProductIndex m_index;  // over m_products
  bool m_productsRead = false;
  QStringList m_waitingCodes;
  ProductListFilter m_filter;
  std::vector<int> m_filteredRows;
  QString m_searchQuery;
  QString m_selectedCategory = kAll;
  QStringList m_categories{kAll};
  QString m_sortOption = kByName;
  bool m_isAscending = true;
  // The products' distinct names and units in their first-seen order, worked out when a product sheet first asks
  // after a load rather than at every reload.
  struct Suggestions {
    QStringList names;
    QStringList units;
  };
  const Suggestions& suggestions() const;
  mutable std::optional<Suggestions> m_suggestions;
  QStringList m_categorySuggestions;
  double m_totalSaleValue = 0;
  double m_totalCostValue = 0;
  StockPlacement m_placement;
  ProductWorkbooks m_workbooks;
};
