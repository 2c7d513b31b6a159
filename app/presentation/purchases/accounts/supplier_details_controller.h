#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "data/models/invoices/purchase_item_model.h"
#include "data/models/invoices/purchase_model.h"
#include "presentation/frame/question.h"
#include "presentation/people/accounts/person_account_controller.h"
#include "presentation/purchases/cart/purchase_cart.h"
#include "presentation/purchases/printing/supplier_printing.h"
#include "services/rules/product_index.h"

class CategoryController;
class CurrencyService;
class LocalRepository;
class Navigator;
class PurchaseDocuments;
class PurchasesController;
class SettingsService;

// What a supplier account works with. Only the repository is required.
struct SupplierServices {
  LocalRepository& repository;
  SettingsService* settings = nullptr;
  // Whether the signed-in account may save purchases and pay suppliers (owners and administrators always).
  std::function<bool()> mayBuy;
  // Whether it may delete a supplier or archive a ledger row.
  std::function<bool()> mayManageVault;
  CurrencyService* currency = nullptr;
  PurchaseDocuments* documents = nullptr;
  // The register, which cancels purchases.
  PurchasesController* purchases = nullptr;
  Navigator* navigator = nullptr;
  // Asks the user through the confirmation dialog (the navigator's when none is given): whether a part payment above
  // the invoice's total is saved so, and whether a product typed by hand under an existing product's name updates
  // that product. True for the confirming answer, false for the other, none when closed without an answer.
  std::function<QCoro::Task<std::optional<bool>>(Question)> ask;
  // The store's product categories, offered by the product form beside those the products carry; a product typed
  // by hand adds its category there.
  CategoryController* categories = nullptr;
};

// The controller of one supplier's account: its purchases, ledger rows, products and balance; payments, earned
// discounts, returns and cancellations; the purchase cart and its saving (new or edited); the invoices selected for
// a report. Its documents are a part of their own (SupplierPrinting), whose messages it relays. Shared by the
// screens of one supplier through SupplierAccounts.
class APP_EXPORT SupplierDetailsController : public PersonAccountController {
  Q_OBJECT
  Q_PROPERTY(double totalPurchases READ totalPurchases NOTIFY accountChanged)
  Q_PROPERTY(bool isSaving READ isSaving NOTIFY busyChanged)
  Q_PROPERTY(double subtotal READ subtotal NOTIFY cartChanged)
  Q_PROPERTY(double totalDiscount READ totalDiscount NOTIFY cartChanged)
  Q_PROPERTY(double netTotal READ netTotal NOTIFY cartChanged)
  Q_PROPERTY(bool isEditing READ isEditing NOTIFY cartChanged)

 public:
  // The pause of the deferred edit while the purchases load, and how often it waits.
  static constexpr std::chrono::milliseconds kEditWait{200};
  static constexpr int kEditWaits = 10;

  SupplierDetailsController(SupplierServices services, PersonModel supplier,
                            std::optional<QString> initialEditPurchaseId = std::nullopt, QObject* parent = nullptr);
  ~SupplierDetailsController() override;

  // Start: the first load and the worker on the deleted-rows setting; then the deferred edit, when one was asked.
  void onInit();
  // Opens this purchase in the cart once the purchases are loaded (waits up to 2 s).
  void editWhenLoaded(QString purchaseId);

  const PersonModel& supplier() const { return m_person; }
  const QList<PurchaseModel>& purchases() const { return m_purchasesList; }
  const QList<ProductModel>& supplierProducts() const { return m_supplierProducts; }
  const QList<ProductModel>& allProducts() const { return m_allProducts.products(); }
  // The catalogue by id and name, over allProducts().
  const ProductIndex& productIndex() const { return m_allProducts; }
  const QStringList& nameSuggestions() const { return m_nameSuggestions; }
  const QStringList& unitSuggestions() const { return m_unitSuggestions; }
  const QStringList& categorySuggestions() const { return m_categorySuggestions; }
  double totalPurchases() const { return m_totalPurchases; }
  bool isSaving() const { return isBusyWith(Work::Writing); }

  // Ledger writes; true when written. Amounts go through the money module (above 0, bounded, rounded).
  QCoro::Task<bool> makePayment(double amount, QString notes, std::optional<DateTime> date = std::nullopt);
  QCoro::Task<bool> addDiscount(double amount, QString notes);
  QCoro::Task<bool> writeEntry(QString kind, double amount, QString notes, DateTime date) override;
  QCoro::Task<bool> processReturn(PurchaseModel purchase);
  QCoro::Task<bool> deletePurchase(PurchaseModel purchase);

  // The purchase cart.
  const PurchaseCart& cart() const { return m_cart; }
  // `quantity` in base units, or in cartons of the product's factor when `inCartons`.
  void addToCart(const ProductModel& product, double quantity, bool inCartons = false);
  void removeFromCart(int index);
  void setLineCost(int index, double cost);
  // Refused (nothing changes) at 0 or below, a price below 0.
  void setLineQuantity(int index, double quantity);
  void setLineSalePrice(int index, double price);
  void clearCart();
  // The currency's decimals, to which the cart's sums are rounded.
  int decimals() const;
  // Refused (false, with a message) below 0, or a percentage above 100. An amount above the subtotal takes it all.
  bool setDiscount(double value, bool isPercent);
  void setPaymentType(const QString& type);
  // Refused below 0.
  bool setPaidAmount(double amount);
  void setReference(const QString& reference);
  double subtotal() const { return m_cart.subtotal(); }
  double totalDiscount() const { return m_cart.totalDiscount(); }
  double netTotal() const { return m_cart.netTotal(); }
  bool isEditing() const { return m_editingPurchaseId.has_value(); }
  const std::optional<QString>& editingPurchaseId() const { return m_editingPurchaseId; }
  // Saves the cart as a new purchase or over the one being edited; none, with a message, when nothing was saved,
  // and the cart stays as it was. A part payment above the net total is saved only when the user confirms it.
  QCoro::Task<std::optional<PurchaseModel>> savePurchaseInvoice(DateTime date);
  // The stored purchase in the cart, its lines with what was returned of them already; a purchase returned in full
  // cannot be edited.
  QCoro::Task<bool> startEditingPurchase(PurchaseModel purchase);
  // A product typed by hand: its descriptive fields are written and it goes into the cart. Under an existing
  // product's name the user chooses: update that product (over a fresh read of it, its stock and cost untouched) and
  // add it, or rename (nothing written, the form stays for another name).
  QCoro::Task<std::optional<ProductModel>> addNewProductManually(ProductModel product, double quantity);
  std::optional<ProductModel> findProductByName(const QString& name) const;

  const QList<PurchaseModel>& selectedInvoices() const { return m_selectedInvoices; }
  void toggleInvoiceSelection(const PurchaseModel& purchase);
  // A purchase's lines as stored; none, logged, when the read fails.
  QCoro::Task<QList<PurchaseItemModel>> getInvoiceItems(QString purchaseId);
  SupplierPrinting& printing() { return m_printing; }

 signals:
  void cartChanged();
  // The cart was loaded for an edit: the purchase sheet opens over it.
  void editStarted();

 protected:
  QCoro::Task<std::function<void()>> readInvoices(QString personId, bool includeDeleted) override;
  QList<StatementItemModel> statementItems() const override;
  QList<StatementReturnModel> statementReturns() const override;
  bool ownedByInvoice(const VaultTransactionModel& row) const override;

 private:
  std::function<void()> showing(QList<PurchaseModel> purchases, QList<ProductModel> supplierProducts,
                                QList<ProductModel> allProducts);
  QCoro::Task<> triggerInitialEdit(QString purchaseId);
  QCoro::Task<std::optional<bool>> askUser(Question question);
  QCoro::Task<bool> addLedgerRow(QString type, QString titlePrefix, double amount, QString notes, DateTime date,
                                 QString done, QString failure);
  // The checks before a save, each refusal said; true when the cart may be saved.
  bool readyToSave();
  // Writes the cart as a new purchase or over the one being edited; none when the account closed before the write.
  QCoro::Task<std::optional<PurchaseModel>> storePurchase(PurchaseCart cart, std::optional<QString> editingId,
                                                          DateTime date);
  void updateSuggestions();

  QPointer<PurchasesController> m_purchases;
  std::function<QCoro::Task<std::optional<bool>>(Question)> m_ask;
  QPointer<CategoryController> m_categories;
  QPointer<CurrencyService> m_currency;

  std::optional<QString> m_initialEditPurchaseId;
  QList<PurchaseModel> m_purchasesList;
  QList<ProductModel> m_supplierProducts;
  ProductIndex m_allProducts;
  QList<PurchaseModel> m_selectedInvoices;
  QStringList m_nameSuggestions;
  QStringList m_unitSuggestions;
  QStringList m_categorySuggestions;
  double m_totalPurchases = 0;
  bool m_loaded = false;

  PurchaseCart m_cart;
  std::optional<QString> m_editingPurchaseId;
  SupplierPrinting m_printing;
};
