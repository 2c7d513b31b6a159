/*
 * Presents one customer's account to QML and carries out what its screens ask for. setCustomer
 * opens the shared controller in the account registry; from then on its signals drive show(),
 * which rebuilds the ledger, the sale cards and the picker as display text. Row indexes coming
 * back from QML are positions in the controller's lists, so they are checked and the row is copied
 * before anything waits. Actions that ask the user first run as detached coroutines, which check
 * after the wait that this object still exists. An opened sale has its own state, the sale and its
 * lines, loaded and reloaded separately from the account.
 */
#include "presentation/people/accounts/customer_account_state.h"

#include <QJsonObject>
#include <cmath>

#include "core/clock.h"
#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/main_controller.h"
#include "presentation/frame/navigator.h"
#include "presentation/people/accounts/account_confirmation.h"
#include "presentation/people/accounts/customer_account_rules.h"
#include "presentation/people/accounts/customer_accounts.h"
#include "presentation/people/accounts/customer_details_controller.h"
#include "presentation/people/accounts/person_edit_form.h"
#include "presentation/sales/history/sales_history.h"
#include "presentation/sales/pos/sales_controller.h"
#include "presentation/sales/returns/partial_return_dialog_state.h"
#include "presentation/widgets/periods/day_range_request.h"
#include "services/auth/auth_service.h"
#include "services/invoices/invoice_returns.h"
#include "services/rules/vault_ledger.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"

namespace {

// Stands in for amounts while privacy mode is on.
const QString kMasked = QStringLiteral("****");
constexpr int kPosTab = 1;
// The statement's period may start no earlier than this day.
const QDate kFirstStatementDay(2000, 1, 1);

QString number(double value) {
  return SmartFormatter::format(QJsonValue(value));
}

}  // namespace

CustomerAccountState::CustomerAccountState(CustomerAccountServices services, QObject* parent)
    : QObject(parent),
      m_accounts(services.accounts),
      m_navigator(services.navigator),
      m_settings(services.settings),
      m_currency(services.currency),
      m_auth(services.auth),
      m_pointOfSale(std::move(services.pointOfSale)),
      m_tabs(std::move(services.tabs)),
      m_ledger({"title", "detail", "amountText", "effect", "tone", "icon", "dateText", "archived", "canPrint",
                "canArchive"}),
      m_saleLines({"name", "detail", "returnedText", "amountText", "returnable"}),
      m_products([this](const std::optional<QString>& id, const QString& name) {
        // The point of sale is asked for at each lookup instead of being kept, so a lookup made
        // while it cannot be reached finds no product.
        SalesController* pos = pointOfSale();
        return pos ? pos->catalogue()->productOfLine(id, name) : std::nullopt;
      }) {
  // Amounts are stored in the rows as finished text, so a change of privacy mode or currency has
  // to rebuild them.
  if (m_settings) connect(m_settings, &SettingsService::isPrivacyModeEnabledChanged, this, &CustomerAccountState::show);
  if (m_currency) connect(m_currency, &CurrencyService::currencyChanged, this, &CustomerAccountState::show);
  if (m_auth) connect(m_auth, &AuthService::accessChanged, this, &CustomerAccountState::accessChanged);
}

SalesController* CustomerAccountState::pointOfSale() const {
  return m_pointOfSale ? m_pointOfSale() : nullptr;
}

// The account belongs to the screens that show it: the last one to close ends it.
CustomerAccountState::~CustomerAccountState() {
  // Closes only what setCustomer opened. The registry counts screens, so a close without its open
  // would take the account from another screen that still shows it.
  if (m_accounts && m_controller) m_accounts->close(m_key);
}

void CustomerAccountState::setCustomer(const QVariantMap& customer) {
  // The customer can be set once: a second open would count this screen twice, while the
  // destructor closes it once.
  if (m_controller || !m_accounts) return;
  m_customer = customer;
  const PersonModel person = PersonModel::fromMap(QJsonObject::fromVariantMap(customer));
  // Kept for the destructor, which must close the entry under the key it was opened with, even if
  // the customer's data is edited in the meantime.
  m_key = CustomerAccounts::keyOf(person);
  m_controller = m_accounts->open(person);
  connect(m_controller, &CustomerDetailsController::accountChanged, this, &CustomerAccountState::show);
  connect(m_controller, &CustomerDetailsController::busyChanged, this, &CustomerAccountState::loadingChanged);
  connect(m_controller, &CustomerDetailsController::selectionChanged, this, &CustomerAccountState::selectionChanged);
  // A reload can change which invoices exist, so what depends on the selection is refreshed with
  // the account too.
  connect(m_controller, &CustomerDetailsController::accountChanged, this, &CustomerAccountState::selectionChanged);
  connect(this, &CustomerAccountState::selectionChanged, this, &CustomerAccountState::showPicker);
  // A deleted customer's screens close: its dialog and the account.
  connect(m_controller, &CustomerDetailsController::personDeleted, this, [this] {
    if (m_navigator) m_navigator->popToRoot();
  });
  emit customerChanged();
  // The controller may already be open for another screen and have its data loaded, in which case
  // no accountChanged need follow; the rows are filled right away.
  show();
}

QString CustomerAccountState::name() const {
  return m_controller ? m_controller->customer().name : QString();
}

bool CustomerAccountState::isPrivate() const {
  return m_settings && m_settings->isPrivacyModeEnabled();
}

// Masking comes first and hides the currency symbol as well. Without a symbol the bare number is
// returned, with no trailing space.
QString CustomerAccountState::money(double amount) const {
  if (isPrivate()) return kMasked;
  const QString symbol = m_currency ? m_currency->currencySymbol() : QString();
  return symbol.isEmpty() ? number(amount) : number(amount) + u' ' + symbol;
}

QString CustomerAccountState::balanceText() const {
  // The balance can be negative, so its sign is kept in front of the number when the text also
  // holds a currency symbol.
  return SmartFormatter::keepSignBefore(money(m_controller ? m_controller->currentBalance() : 0));
}

QString CustomerAccountState::salesText() const {
  return money(m_controller ? m_controller->totalSales() : 0);
}

QString CustomerAccountState::paidText() const {
  return money(m_controller ? m_controller->totalPaid() : 0);
}

QString CustomerAccountState::cardLabel() const {
  return CustomerAccountRules::balanceCard(m_controller ? m_controller->currentBalance() : 0).label;
}

QString CustomerAccountState::cardTone() const {
  return CustomerAccountRules::balanceCard(m_controller ? m_controller->currentBalance() : 0).tone;
}

QString CustomerAccountState::cardText() const {
  // The card's label already says which side owes, so the figure is unsigned: a balance of -250
  // shows 250 under "له (رصيد دائن)".
  return money(std::abs(m_controller ? m_controller->currentBalance() : 0));
}

bool CustomerAccountState::isLoading() const {
  return m_controller && m_controller->isLoading();
}

bool CustomerAccountState::canTrade() const {
  // Without an auth service the permission is refused, not granted.
  return m_auth && m_auth->hasPermission(QStringLiteral("sales"));
}

bool CustomerAccountState::canManageVault() const {
  return m_auth && m_auth->hasPermission(QStringLiteral("vault"));
}

// Rebuilds all rows from the controller's lists. There is one ledger row per transaction and one
// card per sale, in the same order and with archived ones included, because printRow, archiveRow
// and the sale actions use the row's index directly in those lists. Leaving a row out or sorting
// here would make them act on the wrong entry.
void CustomerAccountState::show() {
  if (!m_controller) return;
  const QString customerName = m_controller->customer().name;
  QList<QVariantMap> ledger;
  for (const VaultTransactionModel& row : m_controller->transactions()) {
    const CustomerAccountRules::RowLook look = CustomerAccountRules::rowLook(row.type, row.amount);
    const CustomerAccountRules::RowTitle title = CustomerAccountRules::rowTitle(row, customerName);
    const VaultLedger::Effect effect = VaultLedger::effectOf(row.type, row.amount, true);
    // The amount goes in without its sign, since signedText is given the direction separately as
    // the effect.
    const QString amount = isPrivate() ? kMasked : number(std::abs(row.amount));
    ledger << QVariantMap{
        {"title", title.main},
        {"detail", title.detail},
        {"amountText", VaultLedger::signedText(effect, amount)},
        {"effect", VaultLedger::toneOf(effect)},
        {"tone", look.tone},
        {"icon", look.icon},
        {"dateText",
         SmartFormatter::screenDateTime(row.date, m_settings ? std::optional(m_settings->is24Hour()) : std::nullopt)},
        {"archived", row.isDeleted},
        {"canPrint", !row.isDeleted},
        {"canArchive", m_controller->canArchive(row)}};
  }
  m_ledger.setRows(std::move(ledger));
  QList<InvoiceCard> sales;
  for (const SaleModel& sale : m_controller->sales())
    sales << InvoiceCard{.title = (sale.isDeleted ? QStringLiteral("[ملغاة] ") : QString()) +
                                  (sale.isReturn ? QStringLiteral("مرتجع") : QStringLiteral("فاتورة")) + u' ' +
                                  sale.displayInvoiceNumber(),
                         .date = SmartFormatter::screenDate(sale.date),
                         .amount = money(sale.total),
                         .items = QString::number(sale.itemsCount) + QStringLiteral(" منتجات"),
                         .tone = CustomerAccountRules::saleState(sale).tone,
                         .cancelled = sale.isDeleted,
                         .returned = sale.isReturn,
                         .deletable = isCancellable(sale) && canTrade()};
  m_sales.setCards(std::move(sales));
  // The picker's amounts go through money() too, so a privacy or currency change must reach its
  // cards as well.
  showPicker();
  emit accountChanged();
}

void CustomerAccountState::printRow(int index) {
  // The list may have become shorter since QML drew the row, so the index is checked against the
  // present one.
  if (!m_controller || index < 0 || index >= m_controller->transactions().size()) return;
  detach(m_controller->printTransaction(m_controller->transactions().at(index)), lcUi(),
         QStringLiteral("CustomerAccountState printTransaction"));
}

void CustomerAccountState::archiveRow(int index) {
  detach(askArchive(index), lcUi(), QStringLiteral("CustomerAccountState archive"));
}

// The confirmation closes first; the archiving then shows its own result.
QCoro::Task<> CustomerAccountState::askArchive(int index) {
  if (!m_controller || !m_navigator || index < 0 || index >= m_controller->transactions().size()) co_return;
  // Copied before the dialog opens: a reload during the wait can shift the list, and the index
  // would then name another transaction.
  const VaultTransactionModel row = m_controller->transactions().at(index);
  const AliveGuard self(this);
  const QVariantMap properties{
      {"title", QStringLiteral("أرشفة المعاملة")},
      {"message",
       QStringLiteral("هل أنت متأكد من أرشفة هذه المعاملة؟\nسيتم إهمال المبلغ وإعادة حساب رصيد العميل فوراً.")},
      {"confirmText", QStringLiteral("تأكيد الأرشفة")},
      {"destructive", true}};
  // GCC 12: named first.
  QCoro::Task<QVariant> asked = m_navigator->openDialog(QStringLiteral("ConfirmDialog"), properties);
  const QVariant answer = co_await std::move(asked);
  // The screen and the account are both checked again after the wait, and a dismissed dialog
  // counts as a no.
  if (!self || !m_controller || !answer.toBool()) co_return;
  co_await m_controller->deleteTransaction(row);
}

QVariantMap CustomerAccountState::sheet() const {
  // Until loadLines has set a stored sale there is nothing to describe, and the sheet gets an
  // empty map.
  if (!m_openSale.id) return {};
  const SaleModel& sale = m_openSale;
  const CustomerAccountRules::SaleState state = CustomerAccountRules::saleState(sale);
  return {{"title", QStringLiteral("فاتورة #") + sale.displayInvoiceNumber()},
          {"stateLabel", state.label},
          {"tone", state.tone},
          {"totalText", money(sale.total)},
          {"itemsText", QString::number(sale.itemsCount)},
          {"dateText", m_settings ? m_settings->formatDateOnly(sale.date) : SmartFormatter::screenDate(sale.date)},
          {"createdBy", sale.createdByName.value_or(QString())},
          {"canPrint", state.canPrint},
          {"canEdit", state.canEdit && canTrade()}};
}

// Hands the sheet this object and the sale's index; the lines are not read here but by readLines.
void CustomerAccountState::openSale(int index) {
  if (m_navigator)
    m_navigator->showBottomSheet(QStringLiteral("CustomerSaleSheet"),
                                 {{"account", QVariant::fromValue(this)}, {"index", index}});
}

void CustomerAccountState::readLines(int index) {
  if (!m_controller || index < 0 || index >= m_controller->sales().size()) return;
  detach(loadLines(m_controller->sales().at(index)), lcUi(), QStringLiteral("CustomerAccountState lines"));
}

// Makes `sale` the open one, empties the old lines, then reads and shows the new ones. The sale is
// taken by value because a reference into the controller's list could dangle while the read is
// awaited.
QCoro::Task<> CustomerAccountState::loadLines(SaleModel sale) {
  const AliveGuard self(this);
  m_openSale = sale;
  // Cleared together with the rows, so that during the read returnPart finds no line of the sale
  // shown before.
  m_lines.clear();
  m_saleLines.setRows({});
  m_linesLoading = true;
  emit linesChanged();
  // GCC 12: named first.
  QCoro::Task<QList<SaleItemModel>> reading = m_controller->getInvoiceItems(sale.id.value_or(QString()));
  QList<SaleItemModel> lines = co_await std::move(reading);
  // If sale A is opened and then sale B, A's lines may arrive after B became the open one; they
  // are dropped, and the loading flag stays set until B's own read ends.
  if (!self || m_openSale.id != sale.id) co_return;
  // A line can be returned only if its sale allows partial returns, the user may trade and some of
  // it is left. With 5 sold and 2 returned, 3 remain and the line is offered; with 5 returned, 0
  // remain and it is not. The amount shown is price times the quantity sold: 5 at 20 gives 100,
  // whatever was returned.
  const bool returnable = SalesHistory::actionsFor(sale).partialReturn && canTrade();
  QList<QVariantMap> rows;
  for (const SaleItemModel& line : lines)
    rows << QVariantMap{
        {"name", line.productName},
        {"detail", QStringLiteral("الكمية: ") + SmartFormatter::formatQuantity(line.quantity) +
                       QStringLiteral(" | السعر: ") + money(line.price)},
        {"returnedText", line.returnedQuantity > 0
                             ? QStringLiteral("مرتجع: ") + SmartFormatter::formatQuantity(line.returnedQuantity)
                             : QString()},
        {"amountText", isPrivate() ? kMasked : number(line.price * line.quantity)},
        {"returnable", returnable && line.quantity - line.returnedQuantity > PartialReturnForm::kTolerance}};
  // The lines and their rows are replaced together with no wait between them, because returnPart
  // uses one index for both.
  m_lines = std::move(lines);
  m_saleLines.setRows(std::move(rows));
  m_linesLoading = false;
  emit linesChanged();
}

void CustomerAccountState::printSale(int index, bool thermal) {
  if (!m_controller || index < 0 || index >= m_controller->sales().size()) return;
  const SaleModel sale = m_controller->sales().at(index);
  if (thermal)
    detach(m_controller->printThermalInvoice(sale), lcUi(), QStringLiteral("CustomerAccountState thermal"));
  else
    detach(m_controller->printInvoice(sale), lcUi(), QStringLiteral("CustomerAccountState invoice"));
}

// The sale opens at the point of sale for editing, over the root.
void CustomerAccountState::editSale(int index) {
  if (!m_controller || index < 0 || index >= m_controller->sales().size()) return;
  // Looked up before anything closes, so the account stays on screen when the point of sale cannot
  // be reached.
  SalesController* pos = pointOfSale();
  if (!pos) return;
  // Copied first, because closing the screens can end the account whose list holds the sale.
  const SaleModel sale = m_controller->sales().at(index);
  if (m_navigator) m_navigator->popToRoot();
  if (MainController* tabs = m_tabs ? m_tabs() : nullptr) tabs->navigateTo(kPosTab);
  detach(pos->cartImport()->loadSaleForEdit(sale), lcUi(), QStringLiteral("SalesController loadSaleForEdit"));
}

void CustomerAccountState::confirmReturn(int index) {
  if (!m_navigator || !m_controller || index < 0 || index >= m_controller->sales().size()) return;
  auto* confirmation = new AccountConfirmation(
      {QStringLiteral("تأكيد إرجاع الفاتورة"),
       QStringLiteral("هل أنت متأكد من إرجاع هذه الفاتورة بالكامل؟ سيتم خصم قيمتها من رصيد العميل."),
       QStringLiteral("تأكيد الإرجاع"), QStringLiteral("إلغاء"), QStringLiteral("\ue872")},
      [controller = m_controller, sale = m_controller->sales().at(index)] {
        return controller ? controller->processReturn(sale) : DialogSubmission::notWritten();
      });
  m_navigator->showDialog(QStringLiteral("PersonConfirmDialog"), {{"confirmation", QVariant::fromValue(confirmation)}});
}

void CustomerAccountState::returnPart(int row) {
  SalesController* pos = pointOfSale();
  // The row's own flag is checked again here, so the limits worked out in loadLines also hold for
  // a call that does not come from an enabled button. The range check on the lines covers the rows
  // too, as both have the same length.
  if (!pos || !m_navigator || row < 0 || row >= m_lines.size() ||
      !m_saleLines.rows().at(row).value(QStringLiteral("returnable")).toBool())
    return;
  const SaleItemModel& line = m_lines.at(row);
  auto* form = new PartialReturnDialogState(line, m_products.find(line.productId, line.productName),
                                            m_currency ? m_currency->currencySymbol() : QString(), pos, m_navigator);
  // With this object as the context, the connection ends with it, and a return finished later does
  // not call into a deleted screen. The open sale's id is read when the return is done, not when
  // the dialog opens.
  connect(form, &PartialReturnDialogState::done, this, [this] {
    detach(reloadSale(m_openSale.id.value_or(QString())), lcUi(),
           QStringLiteral("CustomerAccountState sale after a partial return"));
  });
  m_navigator->showDialog(QStringLiteral("PartialReturnDialog"), {{QStringLiteral("form"), QVariant::fromValue(form)}});
}

// The sale's total and state change with the return: the sheet shows the sale as stored now.
QCoro::Task<> CustomerAccountState::reloadSale(QString saleId) {
  if (!m_controller) co_return;
  const AliveGuard self(this);
  // GCC 12: named first.
  QCoro::Task<std::optional<SaleModel>> reading = m_controller->readSale(saleId);
  const std::optional<SaleModel> sale = co_await std::move(reading);
  // Nothing is replaced when the sale was not found or when another sale was opened during the
  // read.
  if (!self || !sale || m_openSale.id != sale->id) co_return;
  co_await loadLines(*sale);
}

void CustomerAccountState::deleteSale(int index) {
  detach(askCancel(index), lcUi(), QStringLiteral("CustomerAccountState cancel"));
}

QCoro::Task<> CustomerAccountState::askCancel(int index) {
  if (!m_controller || !m_navigator || index < 0 || index >= m_controller->sales().size()) co_return;
  // Copied for the same reason as in askArchive: the index may point to another sale once the user
  // has answered.
  const SaleModel sale = m_controller->sales().at(index);
  const AliveGuard self(this);
  const QVariantMap properties{
      {"title", QStringLiteral("إلغاء وأرشفة الفاتورة")},
      {"message",
       QStringLiteral("هل أنت متأكد من إلغاء وأرشفة هذه الفاتورة؟ سيتم عكس كافة تأثيراتها المالية واستعادة المخزون.")},
      {"confirmText", QStringLiteral("حذف نهائياً")},
      {"destructive", true}};
  // GCC 12: named first.
  QCoro::Task<QVariant> asked = m_navigator->openDialog(QStringLiteral("ConfirmDialog"), properties);
  const QVariant answer = co_await std::move(asked);
  if (!self || !m_controller || !answer.toBool()) co_return;
  co_await m_controller->deleteSale(sale);
}

// A new sale for this customer: only when the point of sale can be reached.
void CustomerAccountState::newInvoice() {
  SalesController* pos = pointOfSale();
  if (!pos || !m_controller) return;
  // The customer is handed over before the screens close, since closing them can end the account
  // it is read from.
  pos->setSelectedCustomer(m_controller->customer());
  if (MainController* tabs = m_tabs ? m_tabs() : nullptr) tabs->navigateTo(kPosTab);
  if (m_navigator) m_navigator->popToRoot();
}

void CustomerAccountState::editCustomer() {
  if (m_navigator && m_controller)
    m_navigator->showBottomSheet(
        QStringLiteral("PersonEditSheet"),
        {{"form", QVariant::fromValue(new PersonEditForm(PersonEditForm::customer(), m_controller, m_navigator))}});
}

// The dialog stays open while the deletion runs; the deleted customer's screens then close.
void CustomerAccountState::confirmDelete() {
  if (!m_navigator || !m_controller) return;
  // The deletion itself runs inside the dialog's submission; the screens close through the
  // personDeleted connection made in setCustomer.
  auto* confirmation =
      AccountConfirmation::deletion(m_controller, QStringLiteral("حذف العميل"), QStringLiteral("\ue872"));
  m_navigator->showDialog(QStringLiteral("PersonConfirmDialog"), {{"confirmation", QVariant::fromValue(confirmation)}});
}

void CustomerAccountState::statementOptions() {
  if (m_navigator)
    m_navigator->showBottomSheet(QStringLiteral("CustomerMoreSheet"),
                                 {{"account", QVariant::fromValue(this)}, {"statement", true}});
}

void CustomerAccountState::printStatement() {
  if (m_controller)
    detach(m_controller->printAccountStatement(std::nullopt), lcUi(),
           QStringLiteral("CustomerDetailsController printAccountStatement"));
}

void CustomerAccountState::printPeriodStatement() {
  if (m_controller && m_navigator) detach(askPeriod(), lcUi(), QStringLiteral("CustomerAccountState period statement"));
}

QCoro::Task<> CustomerAccountState::askPeriod() {
  const AliveGuard self(this);
  // GCC 12: named first.
  QCoro::Task<std::optional<Period>> asked =
      askDayRange(m_navigator, kFirstStatementDay, Clock::now().date(), QStringLiteral("#10B981"));
  const std::optional<Period> period = co_await std::move(asked);
  // A cancelled choice gives no period and must stop here: passing it on would print the statement
  // without a period instead.
  if (!self || !m_controller || !period) co_return;
  co_await m_controller->printAccountStatement(period);
}

void CustomerAccountState::pickInvoices() {
  if (!m_controller || !m_navigator) return;
  // A copy, because each toggle below changes the controller's own selection, which must not be
  // altered while it is looped over. Toggling the chosen invoices deselects them, so the picker
  // opens with nothing selected even if an earlier choice was left behind.
  const QList<SaleModel> chosen = m_controller->selectedInvoices();
  for (const SaleModel& sale : chosen) m_controller->toggleInvoiceSelection(sale);
  m_navigator->showBottomSheet(QStringLiteral("CustomerInvoicePickerSheet"), {{"account", QVariant::fromValue(this)}});
}

void CustomerAccountState::toggleInvoice(int index) {
  // The picker's cards follow the order of sales(), so a card's index is the sale's index.
  if (m_controller && index >= 0 && index < m_controller->sales().size())
    m_controller->toggleInvoiceSelection(m_controller->sales().at(index));
}

void CustomerAccountState::printChosen() {
  if (m_controller)
    detach(m_controller->printSelectedInvoices(), lcUi(), QStringLiteral("CustomerDetailsController printSelected"));
}

// Rebuilds the picker's cards from the sales and the current selection. Without a controller the
// list is emptied.
void CustomerAccountState::showPicker() {
  QList<InvoiceCard> rows;
  if (m_controller) {
    const QList<SaleModel>& chosen = m_controller->selectedInvoices();
    for (const SaleModel& sale : m_controller->sales()) {
      // Matched by id and not by position: the selection holds its own sales in its own order, and
      // the sales list may have been read again since they were chosen.
      const bool picked =
          std::any_of(chosen.cbegin(), chosen.cend(), [&sale](const SaleModel& other) { return other.id == sale.id; });
      rows << InvoiceCard{.title = QString(sale.isReturn ? "مرتجع" : "فاتورة") + " #" + sale.displayInvoiceNumber(),
                          .date = SmartFormatter::screenDate(sale.date),
                          .amount = money(sale.total),
                          .returned = sale.isReturn,
                          .chosen = picked};
    }
  }
  m_picker.setCards(std::move(rows));
}

bool CustomerAccountState::anyChosen() const {
  return m_controller && !m_controller->selectedInvoices().isEmpty();
}

QString CustomerAccountState::printChosenText() const {
  // This check also covers a missing controller, so the count below can be read without another
  // test; three chosen invoices give "طباعة المحدد (3)".
  if (!anyChosen()) return QStringLiteral("يرجى اختيار فواتير");
  return QStringLiteral("طباعة المحدد (%1)").arg(m_controller->selectedInvoices().size());
}
