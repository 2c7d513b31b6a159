#pragma once

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "core/utils/period.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"
#include "presentation/frame/controller_messages.h"
#include "presentation/frame/screen_controller.h"
#include "presentation/frame/settled_search.h"
#include "presentation/sales/cart_item.h"
#include "presentation/sales/product_catalogue.h"
#include "presentation/sales/sales_list.h"
#include "services/invoices/stock_limit.h"

template <typename Invoice>
struct ReturnOutcome;
class CurrencyService;
class LocalRepository;
class MainController;
struct SaleAmounts;
class Navigator;
class SaleDocuments;
class SettingsService;
class WarehouseSelection;

// What the point of sale works with. Only the repository is required: without settings the defaults apply, without
// the realtime feed or the sync engine nothing reloads on their news, without documents nothing prints, without a
// warehouse selection sales go to the default warehouse, without a navigator messages only reach messageShown.
struct SalesServices {
  LocalRepository& repository;
  SettingsService* settings = nullptr;
  // Whether the signed-in account may complete, edit, return and cancel sales (owners and administrators always).
  std::function<bool()> maySell;
  CurrencyService* currency = nullptr;
  SaleDocuments* documents = nullptr;
  WarehouseSelection* warehouse = nullptr;
  Navigator* navigator = nullptr;
  // The main view's tabs: an edit or an imported quotation brings the point of sale forward, which then shows the
  // current customers.
  MainController* tabs = nullptr;
};

// The point of sale's controller: its catalogue, the cart and checkout, completing a sale, the saved sales with
// their filters and figures, editing a saved sale, importing a quotation, returns, cancellation and printing. It
// lives from its first look-up until the session ends (a screen controller, registered lazily and re-creatable),
// and reloads its lists on the sync engine's pulls and the realtime feed's changes of the tables it shows.
//
// Every rule is here where tests reach it; the screens bind to the properties and call the operations. Messages go
// out as messageShown (and as snackbars through the navigator when there is one).
class APP_EXPORT SalesController : public ScreenController {
  Q_OBJECT
  Q_PROPERTY(QStringList categories READ categories NOTIFY categoriesChanged)
  Q_PROPERTY(QString selectedCategory READ selectedCategory WRITE setSelectedCategory NOTIFY catalogueChanged)
  Q_PROPERTY(QString productSearch READ productSearch WRITE setProductSearch NOTIFY productSearchChanged)
  Q_PROPERTY(QString sortOption READ sortOption WRITE setSortOption NOTIFY catalogueChanged)
  Q_PROPERTY(CartModel* cart READ cart CONSTANT)
  Q_PROPERTY(double cartTotal READ cartTotal NOTIFY checkoutChanged)
  Q_PROPERTY(int totalItems READ totalItems NOTIFY checkoutChanged)
  Q_PROPERTY(QString paymentType READ paymentTypeText WRITE setPaymentType NOTIFY checkoutChanged)
  Q_PROPERTY(QString paymentMethod READ paymentMethod WRITE setPaymentMethod NOTIFY checkoutChanged)
  Q_PROPERTY(double amountPaid READ amountPaid WRITE setAmountPaid NOTIFY checkoutChanged)
  Q_PROPERTY(double discount READ discount WRITE setDiscount NOTIFY checkoutChanged)
  Q_PROPERTY(QString discountType READ discountType WRITE setDiscountType NOTIFY checkoutChanged)
  Q_PROPERTY(QString discountText READ discountText WRITE setDiscountText NOTIFY checkoutChanged)
  Q_PROPERTY(QString paidAmountText READ paidAmountText WRITE setPaidAmountText NOTIFY checkoutChanged)
  Q_PROPERTY(bool isCustomDate READ isCustomDate NOTIFY checkoutChanged)
  Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY busyChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY busyChanged)
  Q_PROPERTY(bool isEditMode READ isEditMode NOTIFY checkoutChanged)
  Q_PROPERTY(bool openCartOnNextBuild READ openCartOnNextBuild WRITE setOpenCartOnNextBuild NOTIFY checkoutChanged)
  Q_PROPERTY(QString customerSearch READ customerSearch WRITE setCustomerSearch NOTIFY customersChanged)
  Q_PROPERTY(QString salesSearch READ salesSearch WRITE setSalesSearch NOTIFY salesSearchChanged)
  Q_PROPERTY(QString dateMode READ dateMode NOTIFY salesChanged)
  Q_PROPERTY(QString paymentFilter READ paymentFilter WRITE filterSalesByPaymentType NOTIFY salesChanged)
  Q_PROPERTY(double statTotal READ statTotal NOTIFY salesChanged)
  Q_PROPERTY(int statCount READ statCount NOTIFY salesChanged)
  Q_PROPERTY(double statPaid READ statPaid NOTIFY salesChanged)
  Q_PROPERTY(double statRemaining READ statRemaining NOTIFY salesChanged)

 public:
  static constexpr std::chrono::milliseconds kSearchDebounce = SettledSearch::kDelay;

  SalesController(SalesServices services, QObject* parent = nullptr);
  // Composed from the registered services (startup/compose_sales.cpp), as the screen controllers are registered.
  explicit SalesController(QObject* parent);
  ~SalesController() override;

  // Start: the sort option from the settings, the four loads started, the workers on the settings and the realtime
  // subscriptions. Close: the subscriptions removed and the state cleared.
  void onInit();
  void onClose();
  void clearState();

  // Loads. Each replaces its list when its read returns and recomputes what derives from it.
  QCoro::Task<> loadData();
  QCoro::Task<> loadProducts();
  QCoro::Task<> loadSales();
  QCoro::Task<> loadQuotations();
  QCoro::Task<> loadCustomers();
  QCoro::Task<QList<SaleItemModel>> getSaleItems(QString saleId);

  // Catalogue.
  const QList<ProductModel>& products() const { return m_catalogue.products(); }
  // An invoice line's product in the catalogue, from its indexes (ProductIndex::ofLine).
  std::optional<ProductModel> productOfLine(const std::optional<QString>& id, const QString& name) const;
  // The products the grid shows, by their row in it.
  qsizetype filteredCount() const { return m_filteredRows.size(); }
  const ProductModel& filteredProduct(qsizetype row) const { return products().at(m_filteredRows.at(row)); }
  QStringList categories() const { return m_categories; }
  QString selectedCategory() const { return m_selectedCategory; }
  void setSelectedCategory(const QString& category);
  QString productSearch() const { return m_productSearch.text(); }
  // The settled text (kSearchDebounce after the last change) is tried as a barcode, then the list is filtered.
  void setProductSearch(const QString& text);
  QString sortOption() const { return m_sortOption; }
  void setSortOption(const QString& option);
  void filterProducts();
  // The first product whose barcode is `code`, added in its base unit; the search box is cleared after a match.
  void checkBarcodeAndAdd(const QString& code);
  // Enter in the search box, as a USB scanner ends a code: the code is looked up at once, without the settling
  // pause, and leaves the box so that the next scan starts on an empty one. A product of that barcode is added; a
  // code that names nothing is said so. A text that some product's name contains is a search: the list narrows
  // at once and the text stays. Codes that arrive before the catalogue is loaded wait for it, in order.
  Q_INVOKABLE void submitCode(const QString& code);
  // What the selling warehouse (the default one while none is chosen) holds of the product, in base units: the
  // figure of every card, row, badge and sheet of the point of sale, and of its stock checks.
  double sellingStock(const ProductModel& product) const;
  // The selling warehouse was chosen anew: its figures are read again when they are another warehouse's.
  void followSellingWarehouse();
  // The camera scanner sheet; the code it reads goes through the same add as a typed barcode.
  QCoro::Task<> openBarcodeScanner();

  // Cart.
  CartModel* cart() { return &m_cart; }
  void addToCart(const ProductModel& product, bool isSubUnit = false);
  Q_INVOKABLE bool setQuantity(int row, double quantity);
  Q_INVOKABLE void updateQuantity(int row, double change);
  // The tier buttons: the line takes the tier's price (per carton for a carton line) and its tag.
  Q_INVOKABLE void setPriceTier(int row, const QString& tier);
  enum class PriceChange { Set, Refused, NeedsConfirmation };
  // The price dialog: a price below 0 is refused; 0 or below the line's cost needs `confirmed`.
  PriceChange setLinePrice(int row, double price, bool confirmed = false);
  // Empties the cart. While a saved sale is edited it asks first: unconfirmed, nothing changes and false comes back;
  // confirmed, the edit ends too.
  Q_INVOKABLE bool clearCart(bool confirmed = false);
  double cartTotal() const;
  int totalItems() const { return m_cart.rowCount(); }
  void addCustomProductToCart(const QString& name, const QString& unit, double costPrice, double price,
                              double quantity);

  // Customers.
  const QList<PersonModel>& customers() const { return m_customers; }
  // The loaded customer of this id, from the index built with the list; none for an unknown id.
  const PersonModel* customerById(const std::optional<QString>& id) const;
  const QList<PersonModel>& filteredCustomers() const { return m_filteredCustomers; }
  QString customerSearch() const { return m_customerSearch; }
  void setCustomerSearch(const QString& text);
  void filterCustomersBySearch();
  const std::optional<PersonModel>& selectedCustomer() const { return m_selectedCustomer; }
  void setSelectedCustomer(std::optional<PersonModel> customer);
  // Stores a new customer under a new id and makes it the selected customer once the list is reloaded.
  QCoro::Task<> addQuickCustomer(QString address, QString name, QString phone, double openingBalance);

  // Checkout.
  const std::optional<QString>& paymentType() const { return m_paymentType; }
  QString paymentTypeText() const { return m_paymentType.value_or(QString()); }
  void setPaymentType(const QString& type);
  QString paymentMethod() const { return m_paymentMethod; }
  void setPaymentMethod(const QString& method);
  double amountPaid() const { return m_amountPaid; }
  void setAmountPaid(double amount);
  double discount() const { return m_discount; }
  void setDiscount(double discount);
  QString discountType() const { return m_discountType; }
  void setDiscountType(const QString& type);
  QString discountText() const { return m_discountText; }
  // The typed discount, read by the money module; a text it refuses leaves the discount and says why.
  void setDiscountText(const QString& text);
  QString paidAmountText() const { return m_paidAmountText; }
  void setPaidAmountText(const QString& text);
  DateTime saleDate() const { return m_saleDate; }
  // Marks the date as chosen: the sale takes it rather than the moment it is confirmed.
  void setSaleDate(const DateTime& date);
  // The date the sale takes: the chosen one (an edited sale's own), else now.
  DateTime effectiveSaleDate() const;
  bool isCustomDate() const { return m_isCustomDate; }
  bool isProcessing() const { return isBusyWith(Work::Writing); }
  bool isLoading() const { return isBusyWith(Work::Reading); }
  bool isEditMode() const { return m_isEditMode; }
  const std::optional<SaleModel>& editingSale() const { return m_editingSale; }
  const QHash<QString, double>& editedSaleQuantities() const { return m_editedSaleQuantities; }
  bool openCartOnNextBuild() const { return m_openCartOnNextBuild; }
  void setOpenCartOnNextBuild(bool open);

  // The saved sale, as the repository completed it; none when refused or when the save failed.
  QCoro::Task<std::optional<SaleModel>> completeSale();

  // Sales list.
  const QList<SaleModel>& sales() const { return m_sales; }
  const QList<SaleModel>& filteredSales() const { return m_filteredSales; }
  const QList<SaleModel>& quotations() const { return m_quotations; }
  QString salesSearch() const { return m_salesSearch.text(); }
  void setSalesSearch(const QString& text);
  QString dateMode() const { return m_period.mode; }
  const PeriodFilter& dateFilter() const { return m_period; }
  QString paymentFilter() const { return m_paymentFilter; }
  void filterSalesByDate(const QString& mode, std::optional<QDate> date);
  void filterSalesByDateRange(QDate first, QDate last);
  void clearSaleDateFilter();
  void filterSalesByPaymentType(const QString& type);
  void filterSales();
  double statTotal() const { return m_figures.total; }
  int statCount() const { return m_figures.count; }
  double statPaid() const { return m_figures.paid; }
  double statRemaining() const { return m_figures.remaining; }

  // Edit and import.
  // True once the sale is in the cart for editing.
  QCoro::Task<bool> loadSaleForEdit(SaleModel sale);
  // The quotation's lines into the cart, each by its product's id (by name only for a line without one); lines
  // whose product is gone are named to the cashier. False, with the cart left as it was, when none is left.
  bool importQuotation(const SaleModel& quotation, const QList<SaleItemModel>& lines);

  // Returns and cancellation: each completes when the work and the reloads are done, reports its own failure, and
  // completes with whether it was done; none closes a route (the dialog that asked closes itself).
  // `unitMode` is "baseUnit" (the quantity was counted in base units) or "subUnit" (in the line's own unit);
  // `quantity` is in the line's unit either way.
  QCoro::Task<bool> returnSale(SaleModel sale);
  QCoro::Task<bool> processItemPartialReturn(SaleItemModel line, QString unitMode, double quantity);
  QCoro::Task<bool> deleteSale(SaleModel sale);

  // Printing. The balance rows print the sale's stored snapshot (none without one, or with the setting off).
  QCoro::Task<> printSaleInvoice(SaleModel sale);
  QCoro::Task<> printThermalInvoice(SaleModel sale);
  std::optional<double> computePreviousBalance(const std::optional<PersonModel>& customer, const SaleModel& sale) const;

 signals:
  void catalogueChanged();
  // Apart from the filtered products, so that a keystroke leaves the category chips as they are.
  void categoriesChanged();
  void productSearchChanged();
  void checkoutChanged();
  void customersChanged();
  void salesChanged();
  void salesSearchChanged();
  void quotationsChanged();

 private:
  using Written = ReturnOutcome<SaleModel>;
  // A typed amount: the text shown, and the amount when the money module reads it; a refused text says why and
  // leaves its reason in `refusal`, which holds the sale back until the text is mended.
  void readTypedAmount(const QString& text, QString& shown, double& amount, QString& refusal);
  bool maySell();
  bool checkoutReady();
  QCoro::Task<void> writeSale(std::optional<SaleModel>& saved);
  SaleModel newSale(const SaleAmounts& amounts, const QString& paymentType, const QString& method, const DateTime& date,
                    std::optional<double> previousBalance) const;
  SaleModel editedSale(const SaleModel& stored, const SaleAmounts& amounts, const QString& paymentType,
                       const QString& method, const DateTime& date, std::optional<double> previousBalance) const;
  int decimals() const;
  bool allowNegativeStock() const;
  void resetPosUi();
  void endEditMode();
  void recomputeFigures();
  // One return or cancellation: refused without the right or while another runs; then the products the store no
  // longer has are named, the screens' reloads of what it wrote end, and `success` tells what was written. A failure
  // is shown after `failurePrefix` unless it says why by itself. True when written.
  QCoro::Task<bool> writeReturn(std::function<QCoro::Task<Written>()> write,
                                std::function<QString(const Written&)> success, QString failurePrefix);
  QCoro::Task<void> announceReturn(std::function<QCoro::Task<Written>()> write,
                                   std::function<QString(const Written&)> success);
  // A scanned or typed barcode's product added (or refused for its stock); false when no product has it.
  bool addByBarcode(const QString& code);
  void clearProductSearch();
  void lookUpWaitingCodes();
  // The stock a quantity of `item` is checked against: the selling warehouse's figure, plus what an edited sale
  // already took of the product when it took it from that warehouse.
  double availableFor(const CartItem& item) const;
  double editedQuantityOf(const QString& key) const;
  QCoro::Task<std::optional<QString>> checkStock();
  // The warehouse chosen on the selling-warehouse bar, if any.
  std::optional<QString> sellingWarehouse() const;
  // The warehouse whose stock a sale takes: the chosen one, else the store's default (as the writer chooses it).
  std::optional<QString> stockWarehouse() const;
  // What the shop's setting lets a sale take, for the writer's own check.
  StockLimit stockLimit() const;
  // What `warehouseId` holds of each of `products` by id: its row, else its share (none without a warehouse).
  QCoro::Task<QHash<QString, double>> warehouseFigures(QList<ProductModel> products, std::optional<QString> warehouseId,
                                                       bool isDefault);

  LocalRepository& m_repository;
  QPointer<SettingsService> m_settings;
  std::function<bool()> m_maySell;
  QPointer<CurrencyService> m_currency;
  SaleDocuments* m_documents;
  WarehouseSelection* m_warehouse;
  QPointer<Navigator> m_navigator;
  QPointer<MainController> m_tabs;
  std::unique_ptr<SaleDocuments> m_ownDocuments;
  std::unique_ptr<WarehouseSelection> m_ownWarehouse;

  ProductCatalogue m_catalogue;
  QList<int> m_filteredRows;  // positions in m_catalogue.products()
  QStringList m_categories{ProductCatalogue::kAllCategories};
  QString m_selectedCategory = ProductCatalogue::kAllCategories;
  SettledSearch m_productSearch;
  QString m_sortOption = QStringLiteral("name_asc");
  // The selling warehouse's figures by product id, whether it is the store's default, and the choice they were
  // read for.
  QHash<QString, double> m_warehouseStock;
  bool m_warehouseIsDefault = true;
  std::optional<QString> m_defaultWarehouse;
  std::optional<QString> m_loadedWarehouse;
  bool m_catalogueLoaded = false;
  QStringList m_waitingCodes;

  CartModel m_cart;
  std::optional<PersonModel> m_selectedCustomer;
  std::optional<QString> m_paymentType;
  QString m_paymentMethod = QStringLiteral("نقداً");
  double m_amountPaid = 0;
  double m_discount = 0;
  QString m_discountType = QStringLiteral("amount");
  QString m_discountText;
  QString m_paidAmountText;
  QString m_discountRefusal;
  QString m_paidAmountRefusal;
  DateTime m_saleDate = DateTime::now();
  bool m_isCustomDate = false;
  bool m_isEditMode = false;
  std::optional<SaleModel> m_editingSale;
  QHash<QString, double> m_editedSaleQuantities;
  std::optional<QString> m_warehouseAtEdit;
  bool m_openCartOnNextBuild = false;

  QList<PersonModel> m_customers;
  QHash<QString, qsizetype> m_customerRows;  // positions in m_customers by id
  QString m_customerSearch;
  QList<PersonModel> m_filteredCustomers;

  QList<SaleModel> m_sales;
  QList<SaleModel> m_filteredSales;
  QList<SaleModel> m_quotations;
  SettledSearch m_salesSearch;
  PeriodFilter m_period;
  QString m_paymentFilter = QStringLiteral("all");
  SalesList::Figures m_figures;
};
