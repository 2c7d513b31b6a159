/*
 * Feeds a supplier account screen from a SupplierDetailsController that is opened by key in
 * SupplierAccounts and closed by the same key in the destructor. The controller's signals are
 * passed on as accountChanged and selectionChanged, and these refill the four list models as well
 * as notifying the properties. Actions coming back from the screen carry a list index, which is
 * checked against the controller's current lists before use. Sheets and dialogs go through the
 * navigator, while printing and confirmed deletions run as detached coroutines that check the
 * object is still alive after waiting for an answer.
 */
#include "presentation/purchases/accounts/supplier_account_state.h"

#include <QJsonObject>

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/navigator.h"
#include "presentation/people/accounts/account_confirmation.h"
#include "presentation/people/accounts/ledger_entry_form.h"
#include "presentation/people/accounts/person_edit_form.h"
#include "presentation/purchases/accounts/supplier_accounts.h"
#include "presentation/purchases/accounts/supplier_details_controller.h"
#include "presentation/purchases/accounts/supplier_ledger.h"
#include "presentation/purchases/register/purchase_details_state.h"
#include "presentation/purchases/register/purchases_controller.h"
#include "presentation/widgets/periods/day_range_request.h"
#include "services/auth/auth_service.h"
#include "services/invoices/invoice_returns.h"
#include "services/repository/local_repository.h"
#include "services/rules/supplier_statement.h"
#include "services/rules/vault_ledger.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"

namespace {

// An invoice without a short number still gets a readable title, "فاتورة #---", instead of one
// ending in a bare "#".
QString invoiceNumber(const PurchaseModel& purchase) {
  const QString number = SupplierStatement::shortNumber(purchase);
  return QStringLiteral("فاتورة #") + (number.isEmpty() ? QStringLiteral("---") : number);
}

struct Status {
  QString word;
  QString colour;
};

// The return test comes first, so a return bought on credit reads "مرتجع" and not "آجل". A payment
// type other than "credit" or "partial", an empty one included, falls through to cash.
Status statusOf(const PurchaseModel& purchase) {
  if (purchase.isReturn) return {QStringLiteral("مرتجع"), QStringLiteral("#EF4444")};
  if (purchase.paymentType == u"credit") return {QStringLiteral("آجل"), QStringLiteral("#F97316")};
  if (purchase.paymentType == u"partial") return {QStringLiteral("جزئي"), QStringLiteral("#8B5CF6")};
  return {QStringLiteral("نقدي"), QStringLiteral("#10B981")};
}

}  // namespace

SupplierAccountState::SupplierAccountState(SupplierAccountServices services, QObject* parent)
    : QObject(parent),
      m_accounts(services.accounts),
      m_purchases(std::move(services.purchases)),
      m_auth(services.auth),
      m_settings(services.settings),
      m_currency(services.currency),
      m_navigator(services.navigator) {
  // Amounts are stored in the models as finished text with the currency symbol, so a new currency
  // means rebuilding them, not just repainting.
  if (m_currency) connect(m_currency, &CurrencyService::currencyChanged, this, &SupplierAccountState::accountChanged);
  if (m_auth) {
    // The rows' and invoices' buttons follow the rights too.
    connect(m_auth, &AuthService::accessChanged, this, &SupplierAccountState::accessChanged);
    // canArchive and deletable are worked out while the rows are built, so a change of rights has
    // to refill the lists; accessChanged alone would update only canManageVault.
    connect(m_auth, &AuthService::accessChanged, this, &SupplierAccountState::accountChanged);
  }
  // The models are refilled by the signal itself, so code that changes the account only has to
  // emit accountChanged. These connections are made in the constructor and therefore run before
  // handlers connected later, which find the lists already renewed.
  connect(this, &SupplierAccountState::accountChanged, this, &SupplierAccountState::showRows);
  connect(this, &SupplierAccountState::accountChanged, this, &SupplierAccountState::showInvoices);
  connect(this, &SupplierAccountState::accountChanged, this, &SupplierAccountState::showProducts);
  connect(this, &SupplierAccountState::accountChanged, this, &SupplierAccountState::showPicker);
  // The picker's ticks depend on the selection, which can change while the account's data stays
  // the same.
  connect(this, &SupplierAccountState::selectionChanged, this, &SupplierAccountState::showPicker);
}

bool SupplierAccountState::canManageVault() const {
  return m_account && m_account->canManageVault();
}

SupplierAccountState::~SupplierAccountState() {
  // A filled key records that open() asked for the account, so each such request is matched by one
  // close. The registry may already be gone at shutdown, hence the pointer test.
  if (m_accounts && !m_openedKey.isEmpty()) m_accounts->close(m_openedKey);
}

void SupplierAccountState::componentComplete() {
  // QML assigns the initial properties in no promised order. Holding the opening back until this
  // point means editPurchaseId is known even when supplier was set first.
  m_complete = true;
  open();
}

// Before completion this only stores the map. Once an account is open, open() returns at once, so
// a new map does not switch the screen to another supplier.
void SupplierAccountState::setSupplier(const QVariantMap& supplier) {
  m_supplier = supplier;
  open();
  emit accountChanged();
}

// The id is read only when open() runs; a value set after that changes the property but starts no
// edit.
void SupplierAccountState::setEditPurchaseId(const QString& id) {
  m_editPurchaseId = id;
  emit accountChanged();
}

void SupplierAccountState::open() {
  // A filled key makes this a one-time step, so the signals below are connected once and the
  // destructor has a single key to close.
  if (!m_complete || !m_accounts || !m_openedKey.isEmpty() || m_supplier.isEmpty()) return;
  const PersonModel person = PersonModel::fromMap(QJsonObject::fromVariantMap(m_supplier));
  // Stored before the account is requested, so the destructor still closes this key when open
  // returns null.
  m_openedKey = SupplierAccounts::keyOf(person);
  m_account =
      m_accounts->open(person, m_editPurchaseId.isEmpty() ? std::nullopt : std::optional<QString>(m_editPurchaseId));
  if (!m_account) return;
  connect(m_account, &SupplierDetailsController::accountChanged, this, &SupplierAccountState::accountChanged);
  // loading() has accountChanged as its notify signal, so the busy state has to be passed on
  // through it. This also refills the lists whenever the busy state changes.
  connect(m_account, &SupplierDetailsController::busyChanged, this, &SupplierAccountState::accountChanged);
  connect(m_account, &SupplierDetailsController::selectionChanged, this, &SupplierAccountState::selectionChanged);
  // An edit the account started (on opening, or from an invoice) shows the purchase sheet over the screen.
  connect(m_account, &SupplierDetailsController::editStarted, this, &SupplierAccountState::newPurchase);
  // The deletion's dialog closes, then the screen (by name: the success message is on top by then).
  connect(m_account, &SupplierDetailsController::personDeleted, this, [this] {
    if (m_navigator && m_deleteDialog) m_navigator->closeRoute(m_deleteDialog);
    emit closeRequested();
  });
  // Whatever the controller emitted while it was being opened came before the connections above,
  // so this emission gives the lists and figures their first fill.
  emit accountChanged();
  // What the account may do is the account controller's to say.
  emit accessChanged();
}

QString SupplierAccountState::accountKey() const {
  return m_openedKey;
}

SupplierDetailsController* SupplierAccountState::account() const {
  return m_account;
}

// Gives the number, a space and the symbol; without a currency service the symbol is "ج.م". Cards
// and figures both use it, so they stay in one format.
QString SupplierAccountState::amount(double value) const {
  return SmartFormatter::format(value) + u' ' + (m_currency ? m_currency->currencySymbol() : QStringLiteral("ج.م"));
}

// Until the controller exists the name comes from the map the screen was given, so the heading is
// not blank while the account is being opened.
QString SupplierAccountState::title() const {
  return m_account ? m_account->supplier().name : m_supplier.value(QStringLiteral("name")).toString();
}

QString SupplierAccountState::balanceText() const {
  // The sign is placed after the currency has been added, so the helper sees the whole text. With
  // no account the balance is shown as 0.
  return SmartFormatter::keepSignBefore(amount(m_account ? m_account->currentBalance() : 0));
}

QString SupplierAccountState::balanceTone() const {
  return VaultLedger::toneOf(VaultLedger::effectOfBalance(m_account ? m_account->currentBalance() : 0));
}

QString SupplierAccountState::purchasesText() const {
  return amount(m_account ? m_account->totalPurchases() : 0);
}

QString SupplierAccountState::paidText() const {
  return amount(m_account ? m_account->totalPaid() : 0);
}

bool SupplierAccountState::loading() const {
  return m_account && m_account->isLoading();
}

// Rows keep the order of transactions(), because confirmArchive and printRow use a row's position
// as an index into that list. Filtering or sorting here alone would make them act on another
// entry.
void SupplierAccountState::showRows() {
  QList<QVariantMap> shown;
  // Without an account the loop runs over an empty list, so its body can use m_account freely and
  // the model is simply cleared.
  for (const VaultTransactionModel& row : m_account ? m_account->transactions() : QList<VaultTransactionModel>()) {
    const SupplierLedger::Title title = SupplierLedger::titleOf(
        SupplierStatement::describeRow(row, m_account->purchases()), m_account->supplier().name, row.isDeleted);
    const SupplierLedger::Look look = SupplierLedger::lookOf(row.type, row.amount, row.isDeleted);
    // Unlike lookOf, this is not told whether the row is archived, so an archived row keeps the
    // sign and tone that its type and amount give.
    const VaultLedger::Effect effect = VaultLedger::effectOf(row.type, row.amount, false);
    // The sign is written by signedText from the effect. std::abs strips the number's own minus
    // first, so -250 is handed over as 250 and cannot carry two signs.
    shown << QVariantMap{{"title", title.main},
                         {"sub", title.sub},
                         {"amount", VaultLedger::signedText(effect, SmartFormatter::format(std::abs(row.amount)))},
                         {"date", SmartFormatter::screenDateTime(row.date)},
                         {"from", look.from},
                         {"to", look.to},
                         {"icon", look.icon},
                         {"effect", VaultLedger::toneOf(effect)},
                         {"archived", row.isDeleted},
                         {"canArchive", m_account->canArchive(row)}};
  }
  m_rows.setRows(std::move(shown));
}

// Cancelled invoices stay in the list, marked in the title, so a card's position equals its index
// in purchases(). openInvoice and confirmDelete depend on that match.
void SupplierAccountState::showInvoices() {
  QList<InvoiceCard> shown;
  if (m_account)
    for (const PurchaseModel& purchase : m_account->purchases()) {
      const Status status = statusOf(purchase);
      // Dates and times follow the settings service when there is one and SmartFormatter
      // otherwise. deletable uses the same two conditions that confirmDelete checks again, so the
      // button and the action must be changed together.
      shown << InvoiceCard{
          .title = (purchase.isDeleted ? QStringLiteral("[ملغاة] ") : QString()) + invoiceNumber(purchase),
          .date = m_settings ? m_settings->formatDateOnly(purchase.date) : SmartFormatter::screenDate(purchase.date),
          .time = m_settings ? m_settings->formatTime(purchase.date) : SmartFormatter::formatTimeOnly(purchase.date),
          .amount = amount(purchase.total),
          .badge = status.word,
          .items = QString::number(purchase.itemsCount) + QStringLiteral(" منتجات"),
          .accent = status.colour,
          .icon = purchase.isReturn ? QStringLiteral("\ue166") : QStringLiteral("\ue8b0"),
          .cancelled = purchase.isDeleted,
          .returned = purchase.isReturn,
          .deletable = isCancellable(purchase) && m_account->canTrade()};
    }
  m_invoices.setCards(std::move(shown));
}

void SupplierAccountState::showProducts() {
  QList<QVariantMap> shown;
  if (m_account)
    for (const ProductModel& product : m_account->supplierProducts())
      shown << QVariantMap{{"name", product.name},
                           {"cost", amount(product.costPrice)},
                           {"stock", SmartFormatter::formatQuantity(product.stock)}};
  m_products.setRows(std::move(shown));
}

// Cards follow purchases() one for one, since toggleInvoice takes the card's index back into that
// list.
void SupplierAccountState::showPicker() {
  QList<InvoiceCard> shown;
  if (m_account)
    for (const PurchaseModel& purchase : m_account->purchases()) {
      // Chosen invoices are matched by id, not by position. The two iterators come from separate
      // calls, so selectedInvoices() has to hand out the same list both times.
      const bool chosen = std::any_of(m_account->selectedInvoices().cbegin(), m_account->selectedInvoices().cend(),
                                      [&purchase](const PurchaseModel& picked) { return picked.id == purchase.id; });
      shown << InvoiceCard{.title = invoiceNumber(purchase),
                           .date = SmartFormatter::screenDate(purchase.date),
                           .amount = amount(purchase.total),
                           .returned = purchase.isReturn,
                           .chosen = chosen};
    }
  m_picker.setCards(std::move(shown));
}

QString SupplierAccountState::chosenText() const {
  return QStringLiteral("تم اختيار %1 فواتير").arg(m_account ? m_account->selectedInvoices().size() : 0);
}

// Adds the totals as they are stored: invoices of 100 and 250 give 350, and an empty selection
// gives 0.
QString SupplierAccountState::chosenTotal() const {
  double total = 0;
  if (m_account)
    for (const PurchaseModel& purchase : m_account->selectedInvoices()) total += purchase.total;
  return QStringLiteral("الإجمالي: ") + amount(total);
}

// Also runs when the controller emits editStarted, so new and edited purchases share one sheet.
// The sheet gets the account's key rather than a pointer to it.
void SupplierAccountState::newPurchase() {
  if (m_account && m_navigator)
    m_navigator->showBottomSheet(QStringLiteral("PurchaseSheet"), {{QStringLiteral("accountKey"), m_openedKey}});
}

// Differs from addDiscount only in the entry type, "payment" against "discount"; both use the same
// form and dialog.
void SupplierAccountState::pay() {
  if (!m_account || !m_navigator) return;
  auto* form =
      new LedgerEntryForm(LedgerEntryForm::Holder::Supplier, QStringLiteral("payment"), m_account, m_navigator);
  m_navigator->showDialog(QStringLiteral("LedgerEntryDialog"), {{QStringLiteral("form"), QVariant::fromValue(form)}});
}

void SupplierAccountState::addDiscount() {
  if (!m_account || !m_navigator) return;
  auto* form =
      new LedgerEntryForm(LedgerEntryForm::Holder::Supplier, QStringLiteral("discount"), m_account, m_navigator);
  m_navigator->showDialog(QStringLiteral("LedgerEntryDialog"), {{QStringLiteral("form"), QVariant::fromValue(form)}});
}

// Opens the same sheet as statementOptions; the "statement" flag tells it which set of actions is
// wanted.
void SupplierAccountState::moreActions() {
  if (m_navigator)
    m_navigator->showBottomSheet(QStringLiteral("SupplierActionsSheet"),
                                 {{QStringLiteral("account"), QVariant::fromValue(this)}, {"statement", false}});
}

void SupplierAccountState::statementOptions() {
  if (m_navigator)
    m_navigator->showBottomSheet(QStringLiteral("SupplierActionsSheet"),
                                 {{QStringLiteral("account"), QVariant::fromValue(this)}, {"statement", true}});
}

void SupplierAccountState::printFullStatement() {
  // nullopt stands for no period limit; printPeriodStatement reaches the same printing call with
  // the chosen days.
  if (m_account)
    detach(m_account->printing().printAccountStatement(std::nullopt), lcUi(), QStringLiteral("Supplier statement"));
}

void SupplierAccountState::printPeriodStatement() {
  detach(askPeriod(), lcUi(), QStringLiteral("Supplier period statement"));
}

QCoro::Task<> SupplierAccountState::askPeriod() {
  // The screen may close while the range dialog is open. The guard is taken before the wait so
  // that it can be asked afterwards whether this object still exists.
  const AliveGuard self(this);
  // GCC 12: named first.
  QCoro::Task<std::optional<Period>> asked =
      askDayRange(m_navigator, QDate(2000, 1, 1), QDate::currentDate(), QStringLiteral("#0EA5E9"));
  const std::optional<Period> period = co_await std::move(asked);
  // The guard is tested first because reading m_account needs a live object. An empty period means
  // no range was chosen, and nothing is printed.
  if (!self || !m_account || !period) co_return;
  co_await m_account->printing().printAccountStatement(period);
}

void SupplierAccountState::pickInvoices() {
  if (!m_account || !m_navigator) return;
  // Iterates over a copy because each toggle changes the controller's own selection. Toggling
  // every chosen invoice once leaves none chosen: with two picked, the first call drops one and
  // the second the other.
  const QList<PurchaseModel> chosen = m_account->selectedInvoices();
  for (const PurchaseModel& purchase : chosen) m_account->toggleInvoiceSelection(purchase);
  m_navigator->showBottomSheet(QStringLiteral("InvoicePickerSheet"),
                               {{QStringLiteral("account"), QVariant::fromValue(this)}});
}

void SupplierAccountState::toggleInvoice(int index) {
  // The list may have been reloaded since the picker was drawn, so an index outside it is ignored.
  if (m_account && index >= 0 && index < m_account->purchases().size())
    m_account->toggleInvoiceSelection(m_account->purchases().at(index));
}

void SupplierAccountState::printChosen() {
  if (m_account)
    detach(m_account->printing().printSelectedInvoices(), lcUi(), QStringLiteral("Supplier chosen invoices"));
}

void SupplierAccountState::openInvoice(int index) {
  if (!m_account || !m_navigator || index < 0 || index >= m_account->purchases().size()) return;
  // The purchases controller is requested only now, and an empty function gives nullptr instead of
  // being called, which would throw.
  auto* details = new PurchaseDetailsState(m_account->purchases().at(index), m_account->supplier().name,
                                           m_purchases ? m_purchases() : nullptr, m_currency, m_navigator);
  m_navigator->showBottomSheet(QStringLiteral("PurchaseDetailsSheet"),
                               {{QStringLiteral("details"), QVariant::fromValue(details)}});
}

// A button press cannot wait for a coroutine, so the question and the archiving run detached under
// a name for the log.
void SupplierAccountState::askArchiveRow(int index) {
  detach(confirmArchive(index), lcUi(), QStringLiteral("Supplier row archive"));
}

QCoro::Task<> SupplierAccountState::confirmArchive(int index) {
  if (!m_account || !m_navigator || index < 0 || index >= m_account->transactions().size()) co_return;
  // Copied before the dialog opens: the list can be reloaded while the question is up, and the
  // index could then point to another row. The answer therefore applies to the row that was asked
  // about.
  const VaultTransactionModel row = m_account->transactions().at(index);
  // Checked again here although the row carries canArchive, since the list on screen may be older
  // than the account's rights.
  if (!m_account->canArchive(row)) co_return;
  const QVariantMap question{
      {QStringLiteral("title"), QStringLiteral("أرشفة المعاملة")},
      {QStringLiteral("message"), QStringLiteral("هل أنت متأكد من أرشفة هذه المعاملة؟\nسيتم إهمال المبلغ وإعادة حساب "
                                                 "رصيد المورد فوراً.")},
      {QStringLiteral("confirmText"), QStringLiteral("تأكيد الأرشفة")},
      {QStringLiteral("destructive"), true}};
  const AliveGuard self(this);
  // GCC 12: named first.
  QCoro::Task<QVariant> asked = m_navigator->openDialog(QStringLiteral("ConfirmDialog"), question);
  const QVariant answer = co_await std::move(asked);
  // An invalid QVariant converts to false, so a dialog that closes without an answer counts as a
  // no. The screen and the account are tested again because either may have gone during the wait.
  if (!self || !m_account || !answer.toBool()) co_return;
  co_await m_account->deleteTransaction(row);
}

void SupplierAccountState::askDeleteInvoice(int index) {
  detach(confirmDelete(index), lcUi(), QStringLiteral("Supplier invoice cancel"));
}

QCoro::Task<> SupplierAccountState::confirmDelete(int index) {
  if (!m_account || !m_navigator || index < 0 || index >= m_account->purchases().size()) co_return;
  // As with an archived row, the invoice is held by value, so a reload behind the dialog cannot
  // swap in another one.
  const PurchaseModel purchase = m_account->purchases().at(index);
  // Both the invoice's state and the account's right are tested before the question, so no
  // confirmation is shown for a cancellation that would not be allowed.
  if (!isCancellable(purchase) || !m_account->canTrade()) co_return;
  const QVariantMap question{
      {QStringLiteral("title"), QStringLiteral("إلغاء وأرشفة الفاتورة")},
      {QStringLiteral("message"), QStringLiteral("هل أنت متأكد من إلغاء وأرشفة هذه الفاتورة؟ سيتم عكس كافة تأثيراتها "
                                                 "المالية واستعادة المخزون.")},
      {QStringLiteral("confirmText"), QStringLiteral("حذف نهائياً")},
      {QStringLiteral("destructive"), true}};
  const AliveGuard self(this);
  // GCC 12: named first.
  QCoro::Task<QVariant> asked = m_navigator->openDialog(QStringLiteral("ConfirmDialog"), question);
  const QVariant answer = co_await std::move(asked);
  if (!self || !m_account || !answer.toBool()) co_return;
  co_await m_account->deletePurchase(purchase);
}

void SupplierAccountState::printRow(int index) {
  // Printing changes no data, so it starts without a confirmation, and an outdated index does
  // nothing.
  if (m_account && index >= 0 && index < m_account->transactions().size())
    detach(m_account->printing().printTransaction(m_account->transactions().at(index)), lcUi(),
           QStringLiteral("Supplier row voucher"));
}

void SupplierAccountState::editSupplier() {
  if (m_account && m_navigator)
    m_navigator->showBottomSheet(QStringLiteral("PersonEditSheet"),
                                 {{QStringLiteral("form"), QVariant::fromValue(new PersonEditForm(
                                                               PersonEditForm::supplier(), m_account, m_navigator))}});
}

// The dialog stays open while the deletion runs; once the supplier is deleted it closes, then the screen.
void SupplierAccountState::askDeleteSupplier() {
  if (!m_account || !m_navigator) return;
  auto* confirmation = AccountConfirmation::deletion(m_account, QStringLiteral("حذف المورد"), QStringLiteral("\ue92b"));
  m_navigator->showDialog(QStringLiteral("PersonConfirmDialog"),
                          {{QStringLiteral("confirmation"), QVariant::fromValue(confirmation)}});
  // Must follow showDialog directly, while the new dialog is still the top route. The
  // personDeleted handler closes this very item; if the dialog has been destroyed by then, the
  // QPointer is null and only the screen is asked to close.
  m_deleteDialog = m_navigator->topRoute();
}
