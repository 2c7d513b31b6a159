/*
 * Holds the purchases and supplier names last loaded and derives from them, in one filter pass,
 * the tabs and figures the screen reads. Loads start on init, on changes to the watched tables and
 * when the setting for deleted transactions changes; an accepted load replaces both lists and ends
 * in filterPurchases(), which signals the change. Returns and cancellations are handed to
 * m_returns as a write closure, a success text and a failure prefix. They do not touch the loaded
 * lists, which change only through a load. Printing reads the supplier and lines afresh.
 */
#include "presentation/purchases/register/purchases_controller.h"

#include <QScopeGuard>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/utils/money.h"
#include "presentation/frame/balance_snapshot.h"
#include "presentation/frame/navigator.h"
#include "presentation/purchases/printing/purchase_documents.h"
#include "services/invoices/invoice_returns.h"
#include "services/localdb/cache_tables.h"
#include "services/repository/local_repository.h"
#include "services/rules/partial_return_form.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"

namespace {

const QString kError = QStringLiteral("خطأ");
const QString kAlert = QStringLiteral("تنبيه");
const QString kNoRight = QStringLiteral("ليس لديك صلاحية تنفيذ عمليات المشتريات");

}  // namespace

PurchasesController::PurchasesController(PurchasesServices services, QObject* parent)
    : ScreenController(&services.repository.changes(), services.navigator, parent),
      m_repository(services.repository),
      m_settings(services.settings),
      m_mayBuy(std::move(services.mayBuy)),
      m_currency(services.currency),
      m_documents(services.documents),
      m_navigator(services.navigator),
      m_search(this, [this] { filterPurchases(); }),
      m_returns(
          *this, *this, [this] { return mayBuy(); },
          QStringLiteral("لم يُعثر على المنتجات التالية فلم تُخرج كمياتها من المخزون: ")) {
  // Persons are watched too, because the supplier names held here are filled from them and passed
  // to the filter.
  reloadOn({CacheTable::kPurchases, CacheTable::kPurchaseItems, CacheTable::kPersons},
           [this] { return fetchPurchases(); });
}

PurchasesController::~PurchasesController() = default;

void PurchasesController::onInit() {
  detach(fetchPurchases(), lcUi(), QStringLiteral("PurchasesController fetchPurchases"));
  // The setting decides what the store query returns, so a change needs a new read; filtering the
  // loaded list again could not bring in purchases that were never fetched.
  if (m_settings)
    connect(m_settings, &SettingsService::showDeletedTransactionsChanged, this,
            [this] { detach(fetchPurchases(), lcUi(), QStringLiteral("PurchasesController fetchPurchases")); });
}

QCoro::Task<> PurchasesController::fetchPurchases() {
  QPointer<PurchasesController> self(this);
  // Taken before the first wait, so that tickets follow the order in which loads start, not the
  // order in which they answer.
  const int ticket = m_loads.begin();
  // Only a load over an empty list shows as busy; a reload leaves the current rows on screen
  // without the loading state.
  if (m_purchases.isEmpty()) setBusy(Work::Reading, true);
  // Clears the busy state on each way out, early returns and exceptions included. It holds a
  // QPointer because the coroutine may finish after the controller has been destroyed.
  const auto done = qScopeGuard([self] {
    if (self) self->setBusy(Work::Reading, false);
  });
  try {
    const bool includeDeleted = m_settings && m_settings->showDeletedTransactions();
    QList<PurchaseModel> purchases = co_await m_repository.getPurchases(std::nullopt, includeDeleted);
    if (!self) co_return;
    const QList<PersonModel> suppliers = co_await m_repository.getPersons(QStringLiteral("supplier"));
    // If load 1 starts, then load 2, and 2 answers first, load 1 is dropped here when it arrives.
    // Nothing is stored before this point, so purchases and names always come from the same load.
    if (!self || !m_loads.accept(ticket)) co_return;
    m_purchases = std::move(purchases);
    m_supplierNames.clear();
    for (const PersonModel& supplier : suppliers)
      if (supplier.id) m_supplierNames.insert(*supplier.id, supplier.name);
    filterPurchases();
  } catch (const std::exception& error) {
    // A failed load is only logged: the purchases and names of the last good load stay in place.
    qCWarning(lcUi).noquote() << "[PurchasesController]"
                              << "Error fetching purchases:" << ControllerFailures::text(error);
  }
}

void PurchasesController::filterPurchases() {
  ++m_filterRuns;
  // Starts from the full loaded list on each run, so widening a filter needs no new read. The
  // current date is also taken anew each time, not kept from the load.
  const QList<PurchaseModel> kept = PurchasesList::filter(m_purchases, m_search.text(), m_supplierNames, m_period,
                                                          m_paymentFilter, Clock::now().date());
  m_tabs = PurchasesList::Tabs::of(kept);
  m_figures = PurchasesList::Figures::of(m_tabs.live);
  // Emitted on each run, even if the result is the same; open details sheets listen to it as well.
  emit purchasesChanged();
}

void PurchasesController::setSearchQuery(const QString& text) {
  // Does not filter by itself: the run comes later from the callback given to m_search in the
  // constructor.
  if (m_search.change(text)) emit searchQueryChanged();
}

void PurchasesController::filterPurchasesByDate(const QString& mode, std::optional<QDate> date) {
  m_period = PeriodFilter::of(mode, date);
  // Choosing the same period again still filters, unlike the payment type below.
  filterPurchases();
}

void PurchasesController::filterPurchasesByDateRange(QDate first, QDate last) {
  m_period = PeriodFilter::between(first, last);
  filterPurchases();
}

void PurchasesController::filterPurchasesByPaymentType(const QString& key) {
  // As the property's setter, this can be called with the value it already holds; leaving early
  // avoids another filter run and signal.
  if (key == m_paymentFilter) return;
  m_paymentFilter = key;
  filterPurchases();
}

QCoro::Task<std::optional<PersonModel>> PurchasesController::getSupplier(std::optional<QString> supplierId) {
  // A missing id and an empty one give no supplier without asking the store. A store error is not
  // caught here, so callers must expect it.
  if (!supplierId || supplierId->isEmpty()) co_return std::nullopt;
  co_return co_await m_repository.getPerson(*supplierId);
}

QCoro::Task<QList<PurchaseItemModel>> PurchasesController::getInvoiceItems(QString purchaseId) {
  try {
    // Awaited inside the try so that an error raised during the read is caught here. Callers then
    // get an empty list, the same result as for an invoice without lines.
    co_return co_await m_repository.getPurchaseItems(purchaseId);
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[PurchasesController]"
                              << "Error fetching invoice items:" << ControllerFailures::text(error);
  }
  co_return QList<PurchaseItemModel>();
}

QCoro::Task<bool> PurchasesController::returnPurchase(PurchaseModel purchase) {
  // Looks only at the caller's copy, to answer early without starting a write.
  if (purchase.isReturn) {
    show(kAlert, QStringLiteral("هذه الفاتورة مُرتجَعة بالفعل"), Tone::Warning);
    co_return false;
  }
  if (!purchase.id) co_return false;
  // Id and number are copied so that the closures own what they use. The right to buy is not
  // tested in this function: mayBuy() was given to m_returns in the constructor.
  const QString id = *purchase.id;
  const QString number = purchase.displayInvoiceNumber();
  // GCC 12: closures and job named first.
  std::function<QCoro::Task<Written>()> write = [this, id] { return m_repository.returnPurchase(id, decimals()); };
  std::function<QString(const Written&)> success = [number](const Written&) {
    return QStringLiteral("تم إرجاع فاتورة الشراء #") + number + QStringLiteral(" بنجاح");
  };
  QCoro::Task<bool> writing =
      m_returns.write(std::move(write), std::move(success), QStringLiteral("حدث خطأ أثناء إرجاع الفاتورة: "));
  co_return co_await std::move(writing);
}

QCoro::Task<bool> PurchasesController::deletePurchase(PurchaseModel purchase) {
  // There is no check for an earlier return here, unlike in returnPurchase(). The write marks a
  // cancellation through cancelPurchase and takes no currency decimals.
  if (!purchase.id) co_return false;
  const QString id = *purchase.id;
  const QString number = purchase.displayInvoiceNumber();
  // GCC 12: closures and job named first.
  std::function<QCoro::Task<Written>()> write = [this, id] { return m_repository.cancelPurchase(id); };
  std::function<QString(const Written&)> success = [number](const Written&) {
    return QStringLiteral("تم حذف فاتورة الشراء #") + number + QStringLiteral(" بنجاح");
  };
  QCoro::Task<bool> writing =
      m_returns.write(std::move(write), std::move(success), QStringLiteral("حدث خطأ أثناء حذف الفاتورة: "));
  co_return co_await std::move(writing);
}

QCoro::Task<bool> PurchasesController::processItemPartialReturn(PurchaseItemModel line, QString unitMode,
                                                                double quantity, double baseQuantity) {
  // Written as a negated comparison so that NaN is refused too; quantity <= 0 would let it
  // through.
  if (!(quantity > 0) || !line.id) co_return false;
  // The small margin absorbs rounding in doubles: 0.3 less 0.1 gives slightly under 0.2, and
  // returning 0.2 must still pass. With 5 bought and 2 returned, 3 is accepted and 3.5 is refused.
  if (quantity > line.quantity - line.returnedQuantity + 0.0001) {
    show(kError, QStringLiteral("الكمية المرتجعة أكبر من الكمية المتاحة"), Tone::Error);
    co_return false;
  }
  // One text serves both the stored return and the success message. The base quantity goes only
  // into this text; the amount written is the quantity in the line's unit.
  const QString quantityText = PartialReturnForm::quantityText(unitMode, quantity, baseQuantity, line.unit);
  const QString lineId = *line.id;
  const QString productName = line.productName;
  // GCC 12: closures and job named first.
  std::function<QCoro::Task<Written>()> write = [this, lineId, quantity, quantityText] {
    return m_repository.returnPurchaseLine(lineId, quantity, quantityText, decimals());
  };
  std::function<QString(const Written&)> success = [quantityText, productName](const Written&) {
    return QStringLiteral("تم إرجاع ") + quantityText + QStringLiteral(" من ") + productName + QStringLiteral(" بنجاح");
  };
  QCoro::Task<bool> writing =
      m_returns.write(std::move(write), std::move(success), QStringLiteral("فشل في إكمال العملية: "));
  co_return co_await std::move(writing);
}

std::optional<double> PurchasesController::previousBalanceOf(const PurchaseModel& purchase) const {
  return BalanceSnapshot::printed(m_settings, purchase.previousBalance);
}

QCoro::Task<std::optional<ProductModel>> PurchasesController::productOfLine(PurchaseItemModel line) {
  std::optional<ProductModel> product;
  if (line.productId && !line.productId->isEmpty()) {
    // GCC 12: named first.
    QCoro::Task<std::optional<ProductModel>> byId = m_repository.getProduct(*line.productId);
    product = co_await std::move(byId);
  }
  // Also reached when the line has an id that finds no product. A store error does not fall
  // through to the name; it goes to the caller.
  if (!product) {
    QCoro::Task<std::optional<ProductModel>> byName = m_repository.getProductByName(line.productName);
    product = co_await std::move(byName);
  }
  co_return product;
}

QCoro::Task<> PurchasesController::printInvoice(PurchaseModel purchase) {
  const AliveGuard self = alive();
  try {
    const std::optional<PersonModel> supplier = co_await getSupplier(purchase.supplierId);
    // The guard is tested after each read, before the next use of a member.
    if (!self) co_return;
    QList<PurchaseItemModel> lines = co_await getInvoiceItems(purchase.id.value_or(QString()));
    if (!self) co_return;
    // Thrown inside the try so that a missing print service is reported to the user in the same
    // way as a failed print.
    if (!m_documents) throw AppError(QStringLiteral("لا توجد خدمة طباعة"));
    co_await m_documents->showInvoice(lines, previousBalanceOf(purchase), purchase, supplier);
  } catch (const std::exception& error) {
    // The exception may come from a wait that outlived the controller, so the guard is needed
    // before showing anything.
    if (self) showFailure(FailureText::fixed(QStringLiteral("فشل طباعة الفاتورة")), error);
  }
}

QCoro::Task<> PurchasesController::printThermalInvoice(PurchaseModel purchase) {
  const AliveGuard self = alive();
  try {
    // Follows the same order of reads and guards as printInvoice(); a change to one usually
    // belongs in the other.
    const std::optional<PersonModel> supplier = co_await getSupplier(purchase.supplierId);
    if (!self) co_return;
    QList<PurchaseItemModel> lines = co_await getInvoiceItems(purchase.id.value_or(QString()));
    if (!self) co_return;
    if (!m_documents) throw AppError(QStringLiteral("لا توجد خدمة طباعة"));
    co_await m_documents->printReceipt(lines, previousBalanceOf(purchase), purchase, supplier);
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText{QStringLiteral("فشل طباعة الفاتورة حرارياً: ")}, error);
  }
}

// Checked in each operation, not only by the screens that offer it.
bool PurchasesController::mayBuy() {
  // canBuy() is also false when no rights function was supplied, so a controller composed without
  // one refuses.
  if (canBuy()) return true;
  show(kAlert, kNoRight, Tone::Error);
  return false;
}

int PurchasesController::decimals() const {
  // Used by the full and the partial return. Without a currency service the default number of
  // decimals applies.
  return m_currency ? Money::decimalsFor(m_currency->currencyCode()) : Money::kDefaultDecimals;
}
