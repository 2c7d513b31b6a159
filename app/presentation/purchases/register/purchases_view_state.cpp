/*
 * Presents the purchases controller's state to the register's screen and passes the user's choices
 * back to it. The controller's changes are emitted again as purchasesChanged, and that signal
 * rebuilds the card and supplier models. Choosing a supplier, directly or after adding one,
 * follows one path that pushes the supplier's screen and opens the purchase sheet over it.
 * Dialogs, reads and the report run as detached coroutines; the screen may be destroyed while they
 * wait, so they check a guard before they use it again.
 */
#include "presentation/purchases/register/purchases_view_state.h"

#include <QQuickItem>
#include <algorithm>

#include "core/clock.h"
#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/register_card.h"
#include "presentation/people/lists/people_controller.h"
#include "presentation/purchases/accounts/supplier_accounts.h"
#include "presentation/purchases/register/purchase_details_state.h"
#include "presentation/purchases/register/purchases_controller.h"
#include "presentation/purchases/register/purchases_register.h"
#include "presentation/widgets/dialogs/person_entry_form.h"
#include "services/documents/pdf_service.h"
#include "services/invoices/invoice_returns.h"
#include "services/repository/local_repository.h"
#include "services/rules/vault_ledger.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"

namespace {
// The supplier typed into the add sheet, written by the lists' controller; then the purchase starts for them.
QCoro::Task<bool> addSupplierThenBuy(QPointer<PeopleController> people, QPointer<PurchasesViewState> view,
                                     PersonEntryForm::Entry entry) {
  // The form can be submitted after the controller is gone; false then tells the form that nothing
  // was added.
  if (!people) co_return false;
  // GCC 12: named first.
  QCoro::Task<std::optional<PersonModel>> adding =
      people->addPerson(entry.name, entry.phone, VaultLedger::kSupplier, entry.address, entry.openingBalance);
  const std::optional<PersonModel> added = co_await std::move(adding);
  if (!added) co_return false;
  // The supplier is already written here. If the register has closed meanwhile, only the step into
  // the purchase is skipped and the result stays true.
  if (view) view->chooseSupplier(added->id.value_or(QString()));
  co_return true;
}
}  // namespace

PurchasesViewState::PurchasesViewState(PurchasesController* purchases, SettingsService* settings,
                                       CurrencyService* currency, Navigator* navigator, PdfService* documents,
                                       std::function<PeopleController*()> people, QObject* parent)
    : QObject(parent),
      m_purchases(purchases),
      m_people(std::move(people)),
      m_settings(settings),
      m_currency(currency),
      m_navigator(navigator),
      m_documents(documents),
      m_periodBar(new PeriodFilterBarState(navigator, PeriodFilterBarState::Pickers::Dialogs, this)) {
  if (m_purchases) {
    // The bar starts from the period the controller already holds, so a register opened again
    // shows the filter in force.
    m_periodBar->setFilter(m_purchases->period());
    connect(m_purchases, &PurchasesController::purchasesChanged, this, [this] {
      // The bar is updated before the signal goes on, so whoever handles purchasesChanged reads a
      // bar that agrees with the controller.
      m_periodBar->setFilter(m_purchases->period());
      emit purchasesChanged();
    });
    connect(m_purchases, &PurchasesController::busyChanged, this, &PurchasesViewState::purchasesChanged);
    connect(m_purchases, &PurchasesController::searchQueryChanged, this, &PurchasesViewState::searchChanged);
  }
  connect(m_periodBar, &PeriodFilterBarState::chosen, this, [this](const PeriodFilter& filter) {
    if (!m_purchases) return;
    // Both ends must be set before they are dereferenced; a range lacking one goes to the other
    // branch, with its mode and reference.
    if (filter.isRange() && filter.rangeStart && filter.rangeEnd)
      m_purchases->filterPurchasesByDateRange(*filter.rangeStart, *filter.rangeEnd);
    else
      m_purchases->filterPurchasesByDate(filter.mode, filter.reference);
  });
  // The cards and figures hold finished texts with the currency symbol in them, so a new currency
  // means building them again.
  if (m_currency) connect(m_currency, &CurrencyService::currencyChanged, this, &PurchasesViewState::purchasesChanged);
  // Listening to its own signal gives one place of rebuilding for the controller, the currency and
  // the tab alike. Directly connected slots run in the order of connection, so the models are up
  // to date before handlers attached after construction run.
  connect(this, &PurchasesViewState::purchasesChanged, this, &PurchasesViewState::showCards);
  connect(this, &PurchasesViewState::purchasesChanged, this, &PurchasesViewState::showSuppliers);
  // The first fill uses what the controller already holds; the reload starts only in
  // componentComplete.
  showCards();
  showSuppliers();
}

PurchasesViewState::~PurchasesViewState() = default;

void PurchasesViewState::componentComplete() {
  if (m_purchases) detach(m_purchases->fetchPurchases(), lcUi(), QStringLiteral("The purchases register's load"));
}

void PurchasesViewState::setTab(int tab) {
  // The current tab and an unknown index are ignored without a signal, so m_tab is always one of
  // the two constants.
  if (tab == m_tab || (tab != kPurchasesTab && tab != kReturnsTab)) return;
  m_tab = tab;
  emit tabChanged();
  // The cards depend on the tab, and showCards hangs on this signal; without it the new tab would
  // keep the old tab's cards.
  emit purchasesChanged();
}

bool PurchasesViewState::loading() const {
  return m_purchases && m_purchases->isLoading();
}

QString PurchasesViewState::paymentFilter() const {
  return m_purchases ? m_purchases->paymentFilter() : QStringLiteral("all");
}

QString PurchasesViewState::search() const {
  return m_purchases ? m_purchases->searchQuery() : QString();
}

void PurchasesViewState::setSearch(const QString& text) {
  if (m_purchases) m_purchases->setSearchQuery(text);
}

void PurchasesViewState::choosePayment(const QString& key) {
  if (m_purchases) m_purchases->filterPurchasesByPaymentType(key);
}

QString PurchasesViewState::totalText() const {
  return amount(m_purchases ? m_purchases->statTotal() : 0);
}

QString PurchasesViewState::creditText() const {
  return amount(m_purchases ? m_purchases->statRemaining() : 0);
}

QString PurchasesViewState::cashText() const {
  return amount(m_purchases ? m_purchases->statPaid() : 0);
}

QString PurchasesViewState::emptyMessage() const {
  return m_tab == kPurchasesTab ? QStringLiteral("لا توجد مشتريات مسجلة حتى الآن")
                                : QStringLiteral("لا توجد فواتير ملغاة أو مرتجعة حتى الآن");
}

// Replaces the whole list instead of patching it, so cards of purchases no longer listed
// disappear, and without a controller the model is emptied.
void PurchasesViewState::showCards() {
  QList<InvoiceCard> cards;
  if (m_purchases) {
    const QList<PurchaseModel>& listed =
        m_tab == kPurchasesTab ? m_purchases->filteredPurchases() : m_purchases->returnedOrDeletedPurchases();
    for (const PurchaseModel& purchase : listed) cards << card(purchase);
  }
  m_cards.setCards(std::move(cards));
}

void PurchasesViewState::showSuppliers() {
  QList<QVariantMap> suppliers;
  if (m_purchases)
    for (auto it = m_purchases->supplierNames().cbegin(); it != m_purchases->supplierNames().cend(); ++it)
      suppliers << QVariantMap{{QStringLiteral("supplierId"), it.key()}, {QStringLiteral("name"), it.value()}};
  // A hash has no useful order, so the rows are sorted here. QString's operator compares by
  // character code, not by the rules of a locale.
  std::sort(suppliers.begin(), suppliers.end(), [](const QVariantMap& a, const QVariantMap& b) {
    return a.value(QStringLiteral("name")).toString() < b.value(QStringLiteral("name")).toString();
  });
  m_suppliers.setRows(std::move(suppliers));
}

// The register's own names come first, so the people controller, built at its first use, is asked
// for only when an id is not among them. No match in either gives nullopt, which the card shows as
// an unknown supplier.
std::optional<QString> PurchasesViewState::supplierOf(const QString& supplierId) const {
  if (m_purchases && m_purchases->supplierNames().contains(supplierId))
    return m_purchases->supplierNames().value(supplierId);
  if (PeopleController* people = m_people ? m_people() : nullptr)
    for (const PersonModel& person : people->suppliers())
      if (person.id == supplierId) return person.name;
  return std::nullopt;
}

// Searches the controller's purchases() and not the list of the open tab. The copy returned stays
// valid if the controller's lists are replaced while a sheet or a confirmation is open.
std::optional<PurchaseModel> PurchasesViewState::purchaseOf(const QString& purchaseId) const {
  if (m_purchases)
    for (const PurchaseModel& purchase : m_purchases->purchases())
      if (purchase.id == purchaseId) return purchase;
  return std::nullopt;
}

InvoiceCard PurchasesViewState::card(const PurchaseModel& purchase) const {
  return RegisterCard::of(purchase, {.date = m_settings ? m_settings->formatDateTime(purchase.date) : QString(),
                                     .amount = amount(purchase.total),
                                     .person = PurchasesRegister::supplierName(
                                         purchase, [this](const QString& id) { return supplierOf(id); }),
                                     .badge = PurchasesRegister::paymentLabel(purchase.effectivePaymentType()),
                                     .deletable = isCancellable(purchase) && m_purchases && m_purchases->canBuy()});
}

QString PurchasesViewState::amount(double value) const {
  return SmartFormatter::formatAmount(value, m_currency ? m_currency->currencySymbol() : QString());
}

void PurchasesViewState::openDetails(const QString& purchaseId) {
  const std::optional<PurchaseModel> purchase = purchaseOf(purchaseId);
  if (!purchase || !m_navigator || !m_purchases) return;
  // Only the register's names are consulted here; a supplier missing from them is handed to the
  // details as nullopt.
  const std::optional<QString> supplier =
      purchase->supplierId && m_purchases->supplierNames().contains(*purchase->supplierId)
          ? std::optional<QString>(m_purchases->supplierNames().value(*purchase->supplierId))
          : std::nullopt;
  auto* details = new PurchaseDetailsState(*purchase, supplier, m_purchases, m_currency, m_navigator);
  m_navigator->showBottomSheet(QStringLiteral("PurchaseDetailsSheet"),
                               {{QStringLiteral("details"), QVariant::fromValue(details)}});
}

void PurchasesViewState::askDelete(const QString& purchaseId) {
  if (const std::optional<PurchaseModel> purchase = purchaseOf(purchaseId))
    detach(confirmDelete(*purchase), lcUi(), QStringLiteral("PurchasesViewState delete"));
}

// Takes the purchase by value because askDelete's local copy ends as soon as this coroutine first
// suspends, while the purchase is still needed after the answer.
QCoro::Task<> PurchasesViewState::confirmDelete(PurchaseModel purchase) {
  if (!m_navigator || !m_purchases || !isCancellable(purchase)) co_return;
  const QVariantMap question{
      {QStringLiteral("title"), QStringLiteral("تأكيد الحذف")},
      {QStringLiteral("message"),
       QStringLiteral("هل أنت متأكد من إلغاء وأرشفة هذه الفاتورة؟ وسيتم عكس كافة تأثيراتها المالية والمخزنية.")},
      {QStringLiteral("confirmText"), QStringLiteral("حذف نهائياً")},
      {QStringLiteral("destructive"), true}};
  const AliveGuard self(this);
  // GCC 12: named first.
  QCoro::Task<QVariant> asked = m_navigator->openDialog(QStringLiteral("ConfirmDialog"), question);
  const QVariant answer = co_await std::move(asked);
  // The guard comes first, since m_purchases is itself a member of the view. An answer that does
  // not convert to true, such as an invalid variant, leaves the purchase as it is.
  if (!self || !m_purchases || !answer.toBool()) co_return;
  co_await m_purchases->deletePurchase(purchase);
}

void PurchasesViewState::addPurchase() {
  if (m_navigator)
    m_navigator->showBottomSheet(QStringLiteral("SupplierChooserSheet"),
                                 {{QStringLiteral("registerView"), QVariant::fromValue(this)}});
}

void PurchasesViewState::chooseSupplier(const QString& supplierId) {
  detach(openSupplier(supplierId), lcUi(), QStringLiteral("PurchasesViewState supplier"));
}

// The id is taken by value so that it lives in the coroutine's frame; the caller's string may be
// gone once the read suspends.
QCoro::Task<> PurchasesViewState::openSupplier(QString supplierId) {
  if (!m_purchases) co_return;
  const AliveGuard self(this);
  // GCC 12: named first.
  QCoro::Task<std::optional<PersonModel>> reading = m_purchases->getSupplier(supplierId);
  const std::optional<PersonModel> supplier = co_await std::move(reading);
  // Nothing is opened when the view has closed during the read or no supplier was found for the
  // id.
  if (!self || !supplier) co_return;
  startPurchase(*supplier);
}

// The account's screen opens the supplier's account as it is built, so the purchase sheet over it finds its cart.
void PurchasesViewState::startPurchase(const PersonModel& supplier) {
  if (!m_navigator) return;
  m_navigator->pushScreen(QStringLiteral("SupplierDetailsView"),
                          {{QStringLiteral("supplier"), supplier.toMap().toVariantMap()}});
  // The sheet receives only the key. It is derived from the same supplier the screen was given, so
  // both refer to the same account.
  m_navigator->showBottomSheet(QStringLiteral("PurchaseSheet"),
                               {{QStringLiteral("accountKey"), SupplierAccounts::keyOf(supplier)}});
}

void PurchasesViewState::addSupplier() {
  PeopleController* people = m_people ? m_people() : nullptr;
  if (!m_navigator || !people) return;
  // Both pointers are guarded because the sheet can outlive the register. The lambda is no
  // coroutine itself: it copies the pointers into the parameters of addSupplierThenBuy, so the
  // task does not depend on the lambda's lifetime while it waits.
  const auto write = [people = QPointer<PeopleController>(people), view = QPointer<PurchasesViewState>(this)](
                         PersonEntryForm::Entry entry) { return addSupplierThenBuy(people, view, std::move(entry)); };
  m_navigator->showBottomSheet(
      QStringLiteral("PersonAddSheet"),
      {{QStringLiteral("form"), QVariant::fromValue(new PersonEntryForm(VaultLedger::kSupplier, write, m_navigator))}});
}

void PurchasesViewState::warn(const QString& title, const QString& message, bool error) {
  if (!m_navigator) return;
  SnackbarRequest request;
  request.title = title;
  request.message = message;
  request.tone = error ? SnackbarRequest::Tone::Error : SnackbarRequest::Tone::Warning;
  m_navigator->showSnackbar(request);
}

void PurchasesViewState::printReport() {
  detach(buildReport(), lcUi(), QStringLiteral("PurchasesViewState report"));
}

QCoro::Task<> PurchasesViewState::buildReport() {
  if (!m_purchases) co_return;
  // Judged on the filtered purchases whichever tab is open, because the report lists these and not
  // the returned or cancelled ones.
  if (m_purchases->filteredPurchases().isEmpty()) {
    warn(QStringLiteral("تنبيه"), QStringLiteral("لا توجد مشتريات لطباعتها في هذه الفترة"), false);
    co_return;
  }
  // The callbacks capture the view without a guard, which holds only because report() calls them
  // before it returns and keeps neither. This must stay ahead of the first co_await.
  HistoryReportInput input = PurchasesRegister::report(
      m_purchases->filteredPurchases(), m_purchases->period(), Clock::now().date(), m_purchases->searchQuery(),
      m_purchases->paymentFilter(), [this](const QString& id) { return supplierOf(id); },
      [this](const DateTime& date) {
        return m_settings ? m_settings->formatDateTime(date) : SmartFormatter::screenDateTime(date);
      });
  if (!m_documents) {
    warn(QStringLiteral("خطأ"), QStringLiteral("فشلت عملية الطباعة: الطباعة غير متاحة"), true);
    co_return;
  }
  const AliveGuard self(this);
  // A spinner nobody can dismiss while the report is laid out; it goes before the preview or the failure shows.
  QPointer<Navigator> navigator = m_navigator;
  if (navigator) navigator->showDialog(QStringLiteral("ExportProgressDialog"));
  // Read right after the dialog is shown, while it is the top route. Keeping that item lets
  // closeProgress close this very route even if another has come on top since.
  QPointer<QQuickItem> progress = navigator ? navigator->topRoute() : nullptr;
  // Captures the guarded pointers and not the view, so the spinner is still closed when the
  // register is destroyed during the layout.
  const auto closeProgress = [navigator, progress] {
    if (navigator && progress) navigator->closeRoute(progress);
  };
  try {
    // GCC 12: named first.
    QCoro::Task<QByteArray> making = m_documents->generateHistoryReport(std::move(input));
    const QByteArray pdf = co_await std::move(making);
    // Runs before the check of the view: leaving first would strand a spinner that the user cannot
    // dismiss.
    closeProgress();
    if (!self || !m_navigator) co_return;
    m_navigator->pushScreen(
        QStringLiteral("ReportPreviewView"),
        {{QStringLiteral("pdfBytes"), pdf},
         {QStringLiteral("title"), QStringLiteral("Purchases_History_%1").arg(Clock::now().toMSecsSinceEpoch())}});
  } catch (const std::exception& error) {
    closeProgress();
    qCWarning(lcUi).noquote() << "[PurchasesViewState]"
                              << "Error printing the purchases report:" << error.what();
    // The failure is logged in either case, but shown only while the view exists, since warn()
    // reads its navigator.
    if (self)
      warn(QStringLiteral("خطأ"), QStringLiteral("فشلت عملية الطباعة: ") + QString::fromUtf8(error.what()), true);
  }
}
