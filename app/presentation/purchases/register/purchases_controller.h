#pragma once

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/utils/period.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/invoices/purchase_item_model.h"
#include "data/models/invoices/purchase_model.h"
#include "presentation/frame/controller_messages.h"
#include "presentation/frame/invoice_return_job.h"
#include "presentation/frame/load_order.h"
#include "presentation/frame/screen_controller.h"
#include "presentation/frame/settled_search.h"
#include "presentation/purchases/register/purchases_list.h"

class CurrencyService;
class LocalRepository;
class Navigator;
class PurchaseDocuments;
class SettingsService;

// What the purchases register works with. Only the repository is required: without settings cancelled purchases
// are never loaded, without documents nothing prints, without a navigator messages only reach messageShown.
struct PurchasesServices {
  LocalRepository& repository;
  SettingsService* settings = nullptr;
  // Whether the signed-in account may save, edit, return and cancel purchases (owners and administrators always).
  std::function<bool()> mayBuy;
  CurrencyService* currency = nullptr;
  PurchaseDocuments* documents = nullptr;
  Navigator* navigator = nullptr;
};

// The purchases register: every purchase with its supplier's name, narrowed by a search, a period and a payment
// type into live purchases and returned-or-cancelled ones, the three figures over the live ones, and the operations
// on one purchase (full return, cancellation, partial return of a line, printing). A screen controller, registered
// lazily and re-creatable; its filters live as long as it does.
class APP_EXPORT PurchasesController : public ScreenController {
  Q_OBJECT
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY busyChanged)
  Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY busyChanged)
  Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
  Q_PROPERTY(QString dateMode READ dateMode NOTIFY purchasesChanged)
  Q_PROPERTY(QString paymentFilter READ paymentFilter WRITE filterPurchasesByPaymentType NOTIFY purchasesChanged)
  Q_PROPERTY(double statTotal READ statTotal NOTIFY purchasesChanged)
  Q_PROPERTY(double statPaid READ statPaid NOTIFY purchasesChanged)
  Q_PROPERTY(double statRemaining READ statRemaining NOTIFY purchasesChanged)

 public:
  static constexpr std::chrono::milliseconds kSearchDebounce = SettledSearch::kDelay;

  PurchasesController(PurchasesServices services, QObject* parent = nullptr);
  // Composed from the registered services (startup/compose_purchases.cpp), as the screen controllers are registered.
  explicit PurchasesController(QObject* parent);
  ~PurchasesController() override;

  void onInit();

  // The purchases and their suppliers' names; an older load that answers after a newer one is dropped (LoadOrder).
  QCoro::Task<> fetchPurchases();
  // Filters the loaded purchases again; counted by filterRuns, for the debounce's tests.
  void filterPurchases();
  int filterRuns() const { return m_filterRuns; }

  const QList<PurchaseModel>& purchases() const { return m_purchases; }
  const QList<PurchaseModel>& filteredPurchases() const { return m_tabs.live; }
  const QList<PurchaseModel>& returnedOrDeletedPurchases() const { return m_tabs.returnedOrDeleted; }
  const QHash<QString, QString>& supplierNames() const { return m_supplierNames; }
  bool isLoading() const { return isBusyWith(Work::Reading); }
  bool isProcessing() const { return isBusyWith(Work::Writing); }

  QString searchQuery() const { return m_search.text(); }
  // The filter runs 300 ms after the last change.
  void setSearchQuery(const QString& text);
  QString dateMode() const { return m_period.mode; }
  const PeriodFilter& period() const { return m_period; }
  QString paymentFilter() const { return m_paymentFilter; }
  void filterPurchasesByDate(const QString& mode, std::optional<QDate> date);
  void filterPurchasesByDateRange(QDate first, QDate last);
  void filterPurchasesByPaymentType(const QString& key);

  double statTotal() const { return m_figures.total; }
  double statPaid() const { return m_figures.paid; }
  double statRemaining() const { return m_figures.remaining; }

  QCoro::Task<std::optional<PersonModel>> getSupplier(std::optional<QString> supplierId);
  QCoro::Task<QList<PurchaseItemModel>> getInvoiceItems(QString purchaseId);
  // The stored product of an invoice line: by its id, else by its name; none when neither finds one.
  QCoro::Task<std::optional<ProductModel>> productOfLine(PurchaseItemModel line);

  // Each is one store transaction that reads the purchase again: a second return or a cancelled purchase is
  // refused with its message. True when written.
  QCoro::Task<bool> returnPurchase(PurchaseModel purchase);
  QCoro::Task<bool> deletePurchase(PurchaseModel purchase);
  // `quantity` in the line's unit; `baseQuantity` names it in pieces in the refund row for the "baseUnit" mode.
  QCoro::Task<bool> processItemPartialReturn(PurchaseItemModel line, QString unitMode, double quantity,
                                             double baseQuantity);
  QCoro::Task<> printInvoice(PurchaseModel purchase);
  QCoro::Task<> printThermalInvoice(PurchaseModel purchase);

  // Whether the signed-in account may save, return or cancel purchases: the screens offer those only then.
  bool canBuy() const { return m_mayBuy && m_mayBuy(); }

 signals:
  void searchQueryChanged();
  void purchasesChanged();

 private:
  using Written = InvoiceReturnJob<PurchaseModel>::Written;
  // Checks the right in the operation; a refusal is shown.
  bool mayBuy();
  int decimals() const;
  // The balance before an invoice that its documents print (BalanceSnapshot).
  std::optional<double> previousBalanceOf(const PurchaseModel& purchase) const;

  LocalRepository& m_repository;
  SettingsService* m_settings;
  std::function<bool()> m_mayBuy;
  CurrencyService* m_currency;
  PurchaseDocuments* m_documents;
  Navigator* m_navigator;

  LoadOrder m_loads;
  QList<PurchaseModel> m_purchases;
  QHash<QString, QString> m_supplierNames;
  PurchasesList::Tabs m_tabs;
  PurchasesList::Figures m_figures;
  SettledSearch m_search;
  int m_filterRuns = 0;
  PeriodFilter m_period;
  QString m_paymentFilter = QStringLiteral("all");
  // Returns and cancellations, run by the register and awaiting its reloads.
  InvoiceReturnJob<PurchaseModel> m_returns;
};
