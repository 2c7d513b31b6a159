/*
 * Holds the customers and suppliers in memory, split from one read of the repository, and derives
 * the shown lists from them on demand. onInit() restores the sort options and starts
 * fetchPeople(), which the reloadOn() registration runs again when the watched tables change.
 * addPerson() therefore never touches the lists itself: it writes the person and waits for the
 * reloads to settle. The search and sort setters change only their own option and emit
 * listsChanged, after which filteredCustomers() and filteredSuppliers() give the new result, also
 * used by the balances report.
 */
#include "presentation/people/lists/people_controller.h"

#include <QPointer>
#include <QScopeGuard>

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/money.h"
#include "data/models/record_id.h"
#include "platform/key_value_store.h"
#include "presentation/frame/navigator.h"
#include "presentation/people/lists/people_documents.h"
#include "presentation/people/lists/people_list.h"
#include "services/localdb/cache_tables.h"
#include "services/repository/local_repository.h"
#include "services/rules/vault_ledger.h"

namespace {

const QString kAlert = QStringLiteral("تنبيه");

}  // namespace

PeopleController::PeopleController(PeopleServices services, QObject* parent)
    : ScreenController(&services.repository.changes(), services.navigator, parent),
      m_repository(services.repository),
      m_preferences(services.preferences),
      m_may(std::move(services.may)),
      m_documents(services.documents),
      m_customerSortOption(PeopleList::kByName),
      m_supplierSortOption(PeopleList::kByName) {
  // The vault table is watched as well as the persons, because a new ledger row can change the
  // last transaction dates that the lists are sorted with.
  reloadOn({CacheTable::kPersons, CacheTable::kVault}, [this] { return fetchPeople(); });
}

PeopleController::~PeopleController() = default;

void PeopleController::onInit() {
  if (m_preferences) {
    // The members are assigned directly because the setters would write the values just read back
    // to the preferences and emit once for each list.
    m_customerSortOption = m_preferences->value(kCustomerSortKey, PeopleList::kByName).toString();
    m_supplierSortOption = m_preferences->value(kSupplierSortKey, PeopleList::kByName).toString();
    emit listsChanged();
  }
  detach(fetchPeople(), lcUi(), QStringLiteral("PeopleController fetchPeople"));
}

QCoro::Task<> PeopleController::fetchPeople() {
  QPointer<PeopleController> self(this);
  // Loads can overlap, so the ticket is taken before the first read and accept() decides after the
  // last one whether this result may still be applied.
  const int ticket = m_loads.begin();
  // Only a load that starts with both lists empty shows as loading; a reload behind filled lists
  // stays silent. The answer is kept because the lists may be filled by the time the guard below
  // runs.
  const bool showsLoading = m_customers.isEmpty() && m_suppliers.isEmpty();
  if (showsLoading) setBusy(Work::Reading, true);
  // Runs on every way out, including the early returns and a failed read, so the busy state cannot
  // stay on. It captures a QPointer because the controller may be gone by then.
  const auto done = qScopeGuard([self, showsLoading] {
    if (self && showsLoading) self->setBusy(Work::Reading, false);
  });
  try {
    QList<PersonModel> persons = co_await m_repository.getPersons();
    if (!self) co_return;
    QHash<QString, DateTime> dates = co_await m_repository.getLastTransactionDates();
    // Nothing has been changed up to here, and no await follows, so lists and dates are replaced
    // together; a failed or overtaken load leaves the previous ones whole.
    if (!self || !m_loads.accept(ticket)) co_return;
    m_customers.clear();
    m_suppliers.clear();
    // A person of any other type goes into neither list.
    for (PersonModel& person : persons) {
      if (person.type == VaultLedger::kCustomer)
        m_customers << std::move(person);
      else if (person.type == VaultLedger::kSupplier)
        m_suppliers << std::move(person);
    }
    m_lastTransactionDates = std::move(dates);
    emit listsChanged();
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[PeopleController]"
                              << "Error fetching people:" << ControllerFailures::text(error);
  }
}

void PeopleController::setCustomerSearch(const QString& text) {
  if (m_customerSearch == text) return;
  m_customerSearch = text;
  emit listsChanged();
}

void PeopleController::setSupplierSearch(const QString& text) {
  if (m_supplierSearch == text) return;
  m_supplierSearch = text;
  emit listsChanged();
}

void PeopleController::setCustomerSortOption(const QString& option) {
  if (m_customerSortOption == option) return;
  m_customerSortOption = option;
  // Saved at once, so the next onInit() starts with this option. An unchanged option returned
  // above, without a write or a signal.
  if (m_preferences) m_preferences->setValue(kCustomerSortKey, option);
  emit listsChanged();
}

void PeopleController::setSupplierSortOption(const QString& option) {
  if (m_supplierSortOption == option) return;
  m_supplierSortOption = option;
  if (m_preferences) m_preferences->setValue(kSupplierSortKey, option);
  emit listsChanged();
}

QList<PersonModel> PeopleController::filteredCustomers() const {
  // The search comes first, so only the matches are sorted, and the loaded list keeps its own
  // order.
  QList<PersonModel> shown = PeopleList::search(m_customers, m_customerSearch);
  PeopleList::sort(shown, m_customerSortOption, m_lastTransactionDates);
  return shown;
}

QList<PersonModel> PeopleController::filteredSuppliers() const {
  QList<PersonModel> shown = PeopleList::search(m_suppliers, m_supplierSearch);
  PeopleList::sort(shown, m_supplierSortOption, m_lastTransactionDates);
  return shown;
}

QCoro::Task<std::optional<PersonModel>> PeopleController::addPerson(QString name, QString phone, QString type,
                                                                    QString address, double openingBalance) {
  const bool isCustomer = type == VaultLedger::kCustomer;
  // The type is settled before the permission because it selects which permission is asked for. An
  // unknown type ends here without a message.
  if (!isCustomer && type != VaultLedger::kSupplier) co_return std::nullopt;
  // An unset `m_may` counts as a refusal; it is tested first because calling an empty
  // std::function throws.
  if (!(m_may && m_may(isCustomer ? QStringLiteral("sales") : QStringLiteral("purchases")))) {
    show(
        kAlert,
        isCustomer ? QStringLiteral("ليس لديك صلاحية إضافة العملاء") : QStringLiteral("ليس لديك صلاحية إضافة الموردين"),
        Tone::Error);
    co_return std::nullopt;
  }
  if (name.trimmed().isEmpty()) {
    show(kAlert, QStringLiteral("يرجى إدخال الاسم"), Tone::Warning);
    co_return std::nullopt;
  }
  // A negative opening balance such as -250 is allowed here, unlike a ledger amount. What gets
  // stored is the checked value, not the parameter.
  const Money::ParseResult opening =
      Money::check(openingBalance, false, Money::kDefaultDecimals, Money::ParseRules{.allowNegative = true});
  if (!opening.ok()) {
    show(kAlert, opening.message(), Tone::Warning);
    co_return std::nullopt;
  }
  PersonModel person;
  person.name = name.trimmed();
  person.phone = phone.trimmed();
  person.type = type;
  if (!address.trimmed().isEmpty()) person.address = address.trimmed();
  // No ledger row is written for the opening amount, so both fields start equal: an opening of 150
  // gives a balance of 150.
  person.openingBalance = *opening.value;
  person.balance = *opening.value;
  // The id is made here, so the returned person already carries it without being read back.
  person.id = newRecordId();
  const AliveGuard self = alive();
  try {
    co_await m_repository.upsertPerson(person);
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText{QStringLiteral("فشل في الحفظ: ")}, error);
    co_return std::nullopt;
  }
  // Lets the reloads settle before the caller resumes. If the controller was destroyed during the
  // write the wait is skipped, but the person is still returned because the write succeeded.
  if (self) co_await reloadsSettled();
  co_return person;
}

QCoro::Task<> PeopleController::printBalancesReport(QString type) {
  if (!m_documents) {
    show(kAlert, QStringLiteral("الطباعة غير متاحة"), Tone::Warning);
    co_return;
  }
  // Any type other than customer means suppliers here, whereas addPerson() refuses an unknown one.
  // The report gets its own copy of the list, so a later search or reload does not alter it.
  const bool suppliers = type != VaultLedger::kCustomer;
  // GCC 12: the arguments named before the await.
  QList<PersonModel> shown = suppliers ? filteredSuppliers() : filteredCustomers();
  const AliveGuard self = alive();
  try {
    co_await m_documents->showBalancesReport(std::move(shown), suppliers);
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText::fixed(ControllerFailures::kReportFailed), error);
  }
}
