/*
 * Loads one person's ledger, invoices and balances, and carries out the operations that customer
 * and supplier accounts share. fetchData() runs at onInit(), after changes to the watched tables
 * and when the deleted-rows setting flips, and publishes its results together through
 * accountChanged. Archiving and returning an invoice check the permission, call the repository and
 * wait in afterWrite() before reporting success. m_kind supplies the texts and the sign that tell
 * the two accounts apart. After an await, members are touched only once the controller is known to
 * be alive.
 */
#include "presentation/people/accounts/person_account_controller.h"

#include <QPointer>
#include <QScopeGuard>
#include <cmath>
#include <utility>

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/money.h"
#include "presentation/frame/navigator.h"
#include "services/repository/local_repository.h"
#include "services/rules/person_deletion.h"
#include "services/rules/vault_ledger.h"
#include "services/settings/settings_service.h"

namespace {

const QString kAlert = QStringLiteral("تنبيه");
const QString kSuccess = QStringLiteral("نجاح");
const QString kVault = QStringLiteral("vault");
// Ledger rows this small are not listed; balances closer than this are equal.
constexpr double kAmountTolerance = 0.001;

}  // namespace

PersonAccountController::PersonAccountController(AccountServices services, PersonModel person, Kind kind,
                                                 QObject* parent)
    : ScreenController(&services.repository.changes(), services.navigator, parent),
      m_repository(services.repository),
      m_settings(services.settings),
      m_navigator(services.navigator),
      m_person(std::move(person)),
      m_may(std::move(services.may)),
      m_kind(std::move(kind)) {
  // Reads m_kind, since the kind parameter has been moved from by now.
  reloadOn(m_kind.tables, [this] { return fetchData(); });
}

PersonAccountController::~PersonAccountController() = default;

void PersonAccountController::onInit() {
  detach(fetchData(), lcUi(), m_kind.component + QStringLiteral(" fetchData"));
  // The setting changes which rows and invoices the queries return, so a flip needs a new read,
  // not just a repaint. Without settings, deleted rows stay out.
  if (m_settings)
    connect(m_settings, &SettingsService::showDeletedTransactionsChanged, this,
            [this] { detach(fetchData(), lcUi(), m_kind.component + QStringLiteral(" fetchData")); });
}

// Gathers everything in locals and assigns the members only after the last read, so a failed or
// outdated load leaves the earlier ledger and invoices standing. readInvoices() fits in by
// returning a closure that is run at the end.
QCoro::Task<> PersonAccountController::fetchData(bool recalculateBalance) {
  if (!m_person.id) co_return;
  const QString id = *m_person.id;
  QPointer<PersonAccountController> self(this);
  const int ticket = m_loads.begin();
  // Only a load over an empty ledger shows as busy; a refresh of listed rows runs quietly. The
  // choice is kept because m_ledger may be filled by the time the guard below runs.
  const bool showsLoading = m_ledger.isEmpty();
  if (showsLoading) setBusy(Work::Reading, true);
  const auto done = qScopeGuard([self, showsLoading] {
    if (self && showsLoading) self->setBusy(Work::Reading, false);
  });
  try {
    // Has to come before getPerson(), which then reads the balance after the recalculation.
    if (recalculateBalance) co_await m_repository.recalculatePersonBalance(id);
    if (!self) co_return;
    const bool includeDeleted = m_settings && m_settings->showDeletedTransactions();
    QList<VaultTransactionModel> rows = co_await m_repository.getTransactions(id, includeDeleted);
    if (!self) co_return;
    const std::function<void()> showInvoices = co_await readInvoices(id, includeDeleted);
    if (!self) co_return;
    const std::optional<PersonModel> person = co_await m_repository.getPerson(id);
    // No await follows this check, so ledger, balances and invoices change as one. A load whose
    // ticket is not accepted is dropped whole.
    if (!self || !m_loads.accept(ticket)) co_return;
    // m_ledger keeps every row for calculateTotalPaid(), m_transactions only the listed ones: an
    // amount of -0.001 is left out there, 0.01 stays.
    m_ledger = rows;
    rows.removeIf([](const VaultTransactionModel& row) { return std::abs(row.amount) <= kAmountTolerance; });
    m_transactions = std::move(rows);
    // Only the two balances are taken over; a person who is not found leaves them unchanged.
    if (person) {
      m_person.balance = person->balance;
      m_person.openingBalance = person->openingBalance;
    }
    showInvoices();
    calculateTotalPaid();
    emit accountChanged();
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText{QStringLiteral("حدث خطأ أثناء جلب البيانات: ")}, error);
  }
}

// Every row read counts, the hidden small ones too, as in the balance; a customer's money in is positive, a
// supplier's money out negative.
void PersonAccountController::calculateTotalPaid() {
  // A customer's rows of 100 and -30 with a debt increase of 50 total 70; a supplier's rows of
  // -200 and 50 total 150.
  const double sign = m_kind.isCustomer ? 1 : -1;
  m_totalPaid = 0;
  for (const VaultTransactionModel& row : std::as_const(m_ledger))
    if (!row.isDeleted && row.type != VaultLedger::kDebtIncrease && row.type != VaultLedger::kDebtDecrease)
      m_totalPaid += sign * row.amount;
}

// Shows the refusal itself, so a caller only has to stop. canManageVault() asks the same question
// without a message.
bool PersonAccountController::allowed(const QString& permission) {
  if (holds(permission)) return true;
  show(kAlert, permission == kVault ? m_kind.vaultRefusal : m_kind.tradeRefusal, Tone::Error);
  return false;
}

std::optional<double> PersonAccountController::checkedAmount(double amount) {
  const Money::ParseResult checked = Money::check(amount, true);
  if (!checked.ok()) show(kAlert, checked.message(), Tone::Warning);
  // Callers must write this value and not their own argument, since the check also rounds.
  return checked.value;
}

// Checks neither permission nor amount and catches nothing: an exception from the store reaches
// the caller, who has to report it.
QCoro::Task<VaultTransactionModel> PersonAccountController::writeLedgerRow(QString type, QString title, double amount,
                                                                           DateTime date) {
  const AliveGuard self = alive();
  VaultTransactionModel row;
  row.type = type;
  row.title = title;
  row.amount = amount;
  row.date = date;
  row.personId = m_person.id;
  const VaultTransactionModel stored = co_await m_repository.addLedgerRow(row);
  if (!self) co_return stored;
  // The balance stored with the row is shown at once, ahead of the reload; a row without one
  // leaves the old figure.
  m_person.balance = stored.balanceAfter.value_or(m_person.balance);
  emit accountChanged();
  co_await afterWrite();
  co_return stored;
}

bool PersonAccountController::canArchive(const VaultTransactionModel& row) const {
  return row.id && !row.isDeleted && !ownedByInvoice(row) && canManageVault();
}

bool PersonAccountController::canManageVault() const {
  return holds(kVault);
}

QCoro::Task<bool> PersonAccountController::deleteTransaction(VaultTransactionModel row) {
  if (!row.id || !m_person.id) co_return false;
  // Tested before the permission, so a row of an invoice gets this explanation even when the
  // account may not archive.
  if (ownedByInvoice(row)) {
    show(kAlert, QStringLiteral("هذه المعاملة تابعة لفاتورة: تُلغى بإرجاع الفاتورة أو حذفها"), Tone::Warning);
    co_return false;
  }
  if (!allowed(kVault)) co_return false;
  const AliveGuard self = alive();
  try {
    co_await m_repository.deleteTransaction(*row.id);
    // The row is already archived here, so the answer is true even if the controller is gone; only
    // the reload and the message are skipped.
    if (!self) co_return true;
    co_await afterWrite();
    if (self) show(kSuccess, QStringLiteral("تم أرشفة المعاملة وتحديث الرصيد بنجاح"), Tone::Success);
    co_return true;
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText{QStringLiteral("فشل في أرشفة المعاملة: ")}, error);
  }
  co_return false;
}

// The caller supplies the store operation as `returning`; the permission check, the wait for
// reloads, the messages and the handling of exceptions are added around it.
QCoro::Task<bool> PersonAccountController::returnWhole(std::optional<QString> invoiceId,
                                                       std::function<QCoro::Task<>(QString)> returning) {
  if (!invoiceId || !mayTrade()) co_return false;
  const AliveGuard self = alive();
  try {
    // GCC 12: named first.
    QCoro::Task<> returned = returning(*invoiceId);
    co_await std::move(returned);
    if (!self) co_return true;
    co_await afterWrite();
    if (self) show(kSuccess, QStringLiteral("تم إرجاع الفاتورة بالكامل بنجاح"), Tone::Success);
    co_return true;
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText::orRefusal(QStringLiteral("فشل إرجاع الفاتورة: ")), error);
  }
  co_return false;
}

QCoro::Task<> PersonAccountController::afterWrite() {
  return reloadsSettled();
}

QCoro::Task<bool> PersonAccountController::updatePerson(QString name, QString phone, QString address) {
  if (!mayTrade()) co_return false;
  if (name.trimmed().isEmpty()) {
    show(kAlert, QStringLiteral("يرجى إدخال الاسم"), Tone::Warning);
    co_return false;
  }
  // Only what the sheet changed goes to the store, onto the person as stored now: the balance and the archived
  // state are never written from this screen's copy.
  PersonChanges changes;
  if (name.trimmed() != m_person.name) changes.name = name.trimmed();
  if (phone.trimmed() != m_person.phone) changes.phone = phone;
  // A missing address compares as empty, so a field left blank is no change, while clearing a
  // stored address is.
  if (address.trimmed() != m_person.address.value_or(QString())) changes.address = address;
  const AliveGuard self = alive();
  try {
    const PersonModel stored = co_await m_repository.updatePerson(m_person.id.value_or(QString()), changes);
    if (!self) co_return true;
    // Takes the whole stored person, so changes made elsewhere since the last load appear too.
    m_person = stored;
    emit accountChanged();
    show(kSuccess, m_kind.updated, Tone::Success);
    co_return true;
  } catch (const std::exception& error) {
    if (self)
      showFailure(FailureText{m_kind.isCustomer ? QStringLiteral("فشل تحديث بيانات العميل: ")
                                                : QStringLiteral("فشل تحديث بيانات المورد: ")},
                  error);
  }
  co_return false;
}

QString PersonAccountController::deleteConfirmationText() const {
  return PersonDeletion::confirmation(m_kind.isCustomer, m_person.name);
}

QCoro::Task<bool> PersonAccountController::deletePerson() {
  if (!m_person.id || !allowed(kVault)) co_return false;
  const QString id = *m_person.id;
  const AliveGuard self = alive();
  try {
    // The rule below must judge a balance worked out now, not the one on screen, which may be
    // older.
    const double balance = co_await m_repository.recalculatePersonBalance(id);
    // Nothing has been deleted yet, hence false; after deletePerson() the same check answers true.
    if (!self) co_return false;
    m_person.balance = balance;
    emit accountChanged();
    if (const std::optional<QString> refused = PersonDeletion::refusal(m_kind.isCustomer, balance)) {
      show(kAlert, *refused, Tone::Warning);
      co_return false;
    }
    co_await m_repository.deletePerson(id);
    if (!self) co_return true;
    show(kSuccess, m_kind.deleted, Tone::Success);
    // Comes last because a listener may close the account: nothing of the controller is used
    // afterwards.
    emit personDeleted();
    co_return true;
  } catch (const std::exception& error) {
    if (self)
      showFailure(
          FailureText{m_kind.isCustomer ? QStringLiteral("فشل حذف العميل: ") : QStringLiteral("فشل حذف المورد: ")},
          error);
  }
  co_return false;
}

AccountStatement PersonAccountController::statement(const std::optional<Period>& period) const {
  // Built from what statementItems() and statementReturns() give, starting at the opening balance,
  // with no read of the store here.
  return AccountStatements::build(m_person.openingBalance, statementItems(), statementReturns(), period);
}

double PersonAccountController::calculateBalanceBefore(const DateTime& moment) const {
  return AccountStatements::balanceBefore(m_person.openingBalance, statementItems(), moment);
}

QCoro::Task<std::optional<PersonModel>> PersonAccountController::storedPerson() {
  // The person as loaded, taken before the read: the account may close meanwhile.
  const PersonModel loaded = m_person;
  const std::optional<PersonModel> stored = co_await m_repository.getPerson(loaded.id.value_or(QString()));
  // A person the store does not find falls back to the loaded copy, so the result holds a value; a
  // read that throws passes its exception to the caller.
  co_return stored ? stored : std::optional<PersonModel>(loaded);
}
