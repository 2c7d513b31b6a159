#pragma once

#include <QCoroTask>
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
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"
#include "presentation/frame/settled_search.h"
#include "presentation/sales/catalogue/barcode_entry.h"
#include "presentation/sales/catalogue/sale_catalogue.h"
#include "presentation/sales/customers/sale_customers.h"
#include "presentation/sales/history/sales_history_list.h"
#include "presentation/sales/pos/cart_import.h"
#include "presentation/sales/pos/cart_item.h"
#include "presentation/sales/pos/sales_job.h"
#include "presentation/sales/printing/sale_printing.h"
#include "presentation/sales/returns/sale_returns.h"
#include "services/invoices/stock_limit.h"

class CurrencyService;
class LocalRepository;
class MainController;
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

// The point of sale's till: the cart, the checkout and completing a sale (new, or over the sale being edited). It
// lives from its first look-up until the session ends (a screen controller, registered lazily and re-creatable),
// and holds the point of sale's other jobs as parts, each a small class of its own that the screens reach through
// it: the catalogue with the selling warehouse's figures (SaleCatalogue), barcodes into the cart (BarcodeEntry), the
// customers (SaleCustomers), the saved sales with their filters and figures (SalesHistoryList), a saved sale's
// documents (SalePrinting), returns and cancellation (SaleReturns), and an edit or a quotation brought into the cart
// (CartImport). It reloads the parts' lists on the changes of the tables they show, and what a part says goes out
// as the till's messageShown (and as snackbars through the navigator when there is one).
//
// Every rule is in the till or its parts where tests reach it; the screens bind to the properties and call the
// operations.
class APP_EXPORT SalesController : public SalesJob {
  Q_OBJECT
  Q_PROPERTY(SaleCatalogue* catalogue READ catalogue CONSTANT)
  Q_PROPERTY(BarcodeEntry* barcodes READ barcodes CONSTANT)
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
  Q_PROPERTY(SaleCustomers* saleCustomers READ saleCustomers CONSTANT)
  Q_PROPERTY(SalesHistoryList* history READ history CONSTANT)
  Q_PROPERTY(SalePrinting* printing READ printing CONSTANT)
  Q_PROPERTY(SaleReturns* returns READ returns CONSTANT)
  Q_PROPERTY(CartImport* cartImport READ cartImport CONSTANT)

 public:
  static constexpr std::chrono::milliseconds kSearchDebounce = SettledSearch::kDelay;

  SalesController(SalesServices services, QObject* parent = nullptr);
  // Composed from the registered services (startup/compose_sales.cpp), as the screen controllers are registered.
  explicit SalesController(QObject* parent);
  ~SalesController() override;

  // Start: the sort option from the settings, the three loads started, the workers on the settings and the realtime
  // subscriptions. Close: the subscriptions removed and the state cleared.
  void onInit();
  void onClose();
  void clearState();

  // Loads. Each replaces its list when its read returns and recomputes what derives from it.
  QCoro::Task<> loadData();
  QCoro::Task<QList<SaleItemModel>> getSaleItems(QString saleId);

  // The saved sales, their filters and figures.
  SalesHistoryList* history() { return &m_history; }
  const SalesHistoryList& history() const { return m_history; }
  // A saved sale's invoice and receipt.
  SalePrinting* printing() { return &m_printing; }
  // Returns and cancellation.
  SaleReturns* returns() { return &m_returns; }
  // A saved sale brought in for editing, or a quotation's lines.
  CartImport* cartImport() { return &m_import; }
  // The customers a sale may name.
  SaleCustomers* saleCustomers() { return &m_customers; }
  const SaleCustomers& saleCustomers() const { return m_customers; }

  // The products offered, their figures and the grid's filters.
  SaleCatalogue* catalogue() { return &m_catalogue; }
  const SaleCatalogue& catalogue() const { return m_catalogue; }
  // Barcodes typed, scanned or read by the camera, into the cart.
  BarcodeEntry* barcodes() { return &m_barcodes; }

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

  // The sale's customer.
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
  // A sale or a return being written.
  bool isProcessing() const { return isBusyWith(Work::Writing) || m_returns.isBusyWith(Work::Writing); }
  // The point of sale's lists, or an edited sale's lines, being read.
  bool isLoading() const { return isBusyWith(Work::Reading) || m_import.isBusyWith(Work::Reading); }
  bool isEditMode() const { return m_isEditMode; }
  const std::optional<SaleModel>& editingSale() const { return m_editingSale; }
  const QHash<QString, double>& editedSaleQuantities() const { return m_editedSaleQuantities; }
  bool openCartOnNextBuild() const { return m_openCartOnNextBuild; }
  void setOpenCartOnNextBuild(bool open);

  // The saved sale, as the repository completed it; none when refused or when the save failed.
  QCoro::Task<std::optional<SaleModel>> completeSale();

  // What the edit and the quotation's import put into the cart (CartImport). An edit begins before the sale's lines
  // are read: the sale is noted with the warehouse selling then. Its lines as still sold, its customer, payment,
  // discount and date follow, and the cart opens. A quotation's lines make a new sale (an edit is left), of the
  // quotation's customer when it names one.
  void beginEdit(const SaleModel& sale);
  void takeEditedLines(QList<CartItem> items);
  void takeQuotationLines(QList<CartItem> items, const std::optional<QString>& customerId);

 signals:
  void checkoutChanged();

 private:
  // The composing constructor's: the documents and selling warehouse it made, owned here.
  SalesController(SalesServices services, std::unique_ptr<SaleDocuments> ownDocuments,
                  std::unique_ptr<WarehouseSelection> ownWarehouse, QObject* parent);
  // What a part of the point of sale says is said by the point of sale.
  void relayMessages(ScreenController& part);
  // A typed amount: the text shown, and the amount when the money module reads it; a refused text says why and
  // leaves its reason in `refusal`, which holds the sale back until the text is mended.
  void readTypedAmount(const QString& text, QString& shown, double& amount, QString& refusal);
  bool checkoutReady();
  QCoro::Task<void> writeSale(std::optional<SaleModel>& saved);
  bool allowNegativeStock() const;
  void resetPosUi();
  void endEditMode();
  // The stock a quantity of `item` is checked against: the selling warehouse's figure, plus what an edited sale
  // already took of the product when it took it from that warehouse.
  double availableFor(const CartItem& item) const;
  double editedQuantityOf(const QString& key) const;
  // What the shop's setting lets a sale take, for the writer's own check.
  StockLimit stockLimit() const;

  LocalRepository& m_repository;
  std::unique_ptr<SaleDocuments> m_ownDocuments;
  std::unique_ptr<WarehouseSelection> m_ownWarehouse;
  QPointer<SettingsService> m_settings;
  QPointer<MainController> m_tabs;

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

  // The parts, each one job of the point of sale, after what they take from it.
  SaleCatalogue m_catalogue;
  BarcodeEntry m_barcodes;
  SaleCustomers m_customers;
  SalesHistoryList m_history;
  SalePrinting m_printing;
  SaleReturns m_returns;
  CartImport m_import;
};
