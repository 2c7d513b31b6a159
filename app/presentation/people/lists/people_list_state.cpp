/*
 * Shows either the customers or the suppliers of one people controller, chosen by m_kind. Search
 * text and sort key are written to the controller and read back from it; its listsChanged signal
 * then leads to refresh, which refills the row model and emits listChanged. The rows come from the
 * controller's filtered lists, while the total and the count read the unfiltered ones. The
 * services are held as guarded pointers and checked before use, so a missing one gives a fallback
 * value or makes the action do nothing.
 */
#include "presentation/people/lists/people_list_state.h"

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/row_list_model.h"
#include "presentation/people/lists/people_controller.h"
#include "presentation/people/lists/people_list.h"
#include "presentation/widgets/dialogs/person_entry_form.h"
#include "services/auth/auth_service.h"
#include "services/repository/local_repository.h"
#include "services/rules/vault_ledger.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"

namespace {
// Lives at namespace scope so that everyone() can return a reference to it when there is no
// controller.
const QList<PersonModel> kNobody;

// The add sheet's person written by the lists' controller.
QCoro::Task<bool> addPerson(QPointer<PeopleController> people, QString kind, PersonEntryForm::Entry entry) {
  // The sheet can outlive the controller, so the guarded pointer is checked before the call; it
  // isn't read again after the wait. All parameters are taken by value, so the coroutine owns them
  // while it is suspended.
  if (!people) co_return false;
  // GCC 12: named first.
  QCoro::Task<std::optional<PersonModel>> adding =
      people->addPerson(entry.name, entry.phone, kind, entry.address, entry.openingBalance);
  // An empty optional from the controller becomes false, which tells the form that no person was
  // added.
  co_return (co_await std::move(adding)).has_value();
}
}  // namespace

// Each service may be null. Members are initialised before the body runs, so the closing refresh
// already finds the row model and the customer kind in place.
PeopleListState::PeopleListState(PeopleController* people, AuthService* auth, SettingsService* settings,
                                 CurrencyService* currency, Navigator* navigator, QObject* parent)
    : QObject(parent),
      m_people(people),
      m_auth(auth),
      m_settings(settings),
      m_currency(currency),
      m_navigator(navigator),
      m_persons(std::make_unique<RowListModel>(QList<QByteArray>{"person", "personId"})),
      m_kind(VaultLedger::kCustomer) {
  if (m_people) {
    // New lists need the rows rebuilt; a change of the busy state only needs isLoading read again,
    // so it goes straight to the signal.
    connect(m_people, &PeopleController::listsChanged, this, &PeopleListState::refresh);
    connect(m_people, &PeopleController::busyChanged, this, &PeopleListState::listChanged);
  }
  // canAdd depends on the account's permissions, hence its own signal apart from the list's.
  if (m_auth) connect(m_auth, &AuthService::accessChanged, this, &PeopleListState::accessChanged);
  // Currency and privacy mode alter the text of the total but no row, so the rows are left as they
  // are.
  if (m_currency) connect(m_currency, &CurrencyService::currencyChanged, this, &PeopleListState::listChanged);
  if (m_settings)
    connect(m_settings, &SettingsService::isPrivacyModeEnabledChanged, this, &PeopleListState::listChanged);
  // Fills the rows from what the controller already holds; otherwise the list would stay empty
  // until its next listsChanged.
  refresh();
}

// Defaulted here because the header only forward-declares RowListModel, and unique_ptr needs the
// complete type to delete it.
PeopleListState::~PeopleListState() = default;

// Any value other than the supplier kind becomes customer, so m_kind holds one of two values; an
// empty string, for instance, selects customers. Choosing the current kind again emits nothing.
void PeopleListState::setKind(const QString& kind) {
  const QString chosen = kind == VaultLedger::kSupplier ? VaultLedger::kSupplier : VaultLedger::kCustomer;
  if (chosen == m_kind) return;
  // Stored before the signals, since the bindings they wake read m_kind at once. accessChanged is
  // among them because each kind asks for a different permission.
  m_kind = chosen;
  emit kindChanged();
  emit accessChanged();
  refresh();
}

bool PeopleListState::isCustomers() const {
  return m_kind == VaultLedger::kCustomer;
}

QString PeopleListState::title() const {
  return isCustomers() ? QStringLiteral("العملاء") : QStringLiteral("الموردين");
}

QString PeopleListState::accent() const {
  return isCustomers() ? QStringLiteral("#10B981") : QStringLiteral("#0EA5E9");
}

QString PeopleListState::totalTitle() const {
  return isCustomers() ? QStringLiteral("إجمالي المستحقات") : QStringLiteral("إجمالي الديون");
}

QString PeopleListState::countTitle() const {
  return isCustomers() ? QStringLiteral("عدد العملاء") : QStringLiteral("عدد الموردين");
}

QString PeopleListState::searchHint() const {
  return isCustomers() ? QStringLiteral("بحث باسم العميل أو الهاتف...")
                       : QStringLiteral("بحث باسم المورد أو الهاتف...");
}

QString PeopleListState::printTip() const {
  return isCustomers() ? QStringLiteral("طباعة كشف العملاء (A4)") : QStringLiteral("طباعة كشف الموردين (A4)");
}

QString PeopleListState::emptyText() const {
  return isCustomers() ? QStringLiteral("لا يوجد عملاء يطابقون بحثك") : QStringLiteral("لا يوجد موردين يطابقون بحثك");
}

QString PeopleListState::addText() const {
  return isCustomers() ? QStringLiteral("إضافة عميل") : QStringLiteral("إضافة مورد");
}

// The whole list of the current kind, untouched by the search, so the total and the count stay the
// same while the user types.
const QList<PersonModel>& PeopleListState::everyone() const {
  if (!m_people) return kNobody;
  return isCustomers() ? m_people->customers() : m_people->suppliers();
}

// Balances are added with their signs, so opposite ones offset each other: 150 and -50 give 100.
// In privacy mode the mask is returned before anything is summed.
QString PeopleListState::totalText() const {
  if (m_settings && m_settings->isPrivacyModeEnabled()) return QStringLiteral("****");
  double sum = 0;
  for (const PersonModel& person : everyone()) sum += person.balance;
  return SmartFormatter::format(sum) + u' ' + (m_currency ? m_currency->currencySymbol() : QStringLiteral("ج.م"));
}

QString PeopleListState::countText() const {
  return QString::number(everyone().size());
}

QString PeopleListState::search() const {
  if (!m_people) return {};
  return isCustomers() ? m_people->customerSearch() : m_people->supplierSearch();
}

// Keeps no copy and emits nothing itself; bindings hear of the new text through the controller's
// signals. Each kind has its own search text, so switching the kind brings back the other one's.
void PeopleListState::setSearch(const QString& text) {
  if (!m_people) return;
  if (isCustomers())
    m_people->setCustomerSearch(text);
  else
    m_people->setSupplierSearch(text);
}

QString PeopleListState::sortOption() const {
  if (!m_people) return PeopleList::kByName;
  return isCustomers() ? m_people->customerSortOption() : m_people->supplierSortOption();
}

void PeopleListState::setSortOption(const QString& key) {
  if (!m_people) return;
  if (isCustomers())
    m_people->setCustomerSortOption(key);
  else
    m_people->setSupplierSortOption(key);
}

// The keys are the ones PeopleList::sort compares. An option added here needs a branch there too,
// or it will sort by name.
QVariantList PeopleListState::sortOptions() {
  const auto option = [](const QString& key, const QString& label, const QString& icon) {
    return QVariantMap{{"key", key}, {"label", label}, {"icon", icon}};
  };
  return {option(PeopleList::kByName, QStringLiteral("الاسم (أبجدي)"), QStringLiteral("\ue262")),
          option(PeopleList::kBalanceDescending, QStringLiteral("الرصيد (الأعلى أولاً)"), QStringLiteral("\ue5d8")),
          option(PeopleList::kBalanceAscending, QStringLiteral("الرصيد (الأقل أولاً)"), QStringLiteral("\ue5db")),
          option(PeopleList::kLastTransaction, QStringLiteral("آخر عملية (الأحدث أولاً)"), QStringLiteral("\ue889")),
          option(PeopleList::kOldestTransaction, QStringLiteral("أقدم حركة"), QStringLiteral("\ue192"))};
}

bool PeopleListState::isLoading() const {
  return m_people && m_people->isLoading();
}

// False without a controller or an auth service. Adding a customer needs the "sales" permission,
// adding a supplier "purchases".
bool PeopleListState::canAdd() const {
  return m_people && m_auth &&
         m_auth->hasPermission(isCustomers() ? QStringLiteral("sales") : QStringLiteral("purchases"));
}

QAbstractItemModel* PeopleListState::persons() const {
  return m_persons.get();
}

// Replaces the contents of the one row model, whose pointer is exposed as a constant property and
// so must not change. Without a controller the model is emptied; a person without an id gets an
// empty "personId".
void PeopleListState::refresh() {
  QList<QVariantMap> rows;
  if (m_people)
    for (const PersonModel& person : isCustomers() ? m_people->filteredCustomers() : m_people->filteredSuppliers())
      rows << QVariantMap{{"person", person.toMap().toVariantMap()}, {"personId", person.id.value_or(QString())}};
  m_persons->setRows(std::move(rows));
  // Emitted after the rows are set, so a handler that reads the model finds the new ones.
  emit listChanged();
}

// The sheet receives this object itself, so a sort chosen there can go through setSortOption.
void PeopleListState::openSort() {
  if (m_navigator)
    m_navigator->showBottomSheet(QStringLiteral("PeopleSortSheet"), {{"list", QVariant::fromValue(this)}});
}

void PeopleListState::printReport() {
  // Starts the report without waiting for it; the task is detached with a log category and a
  // label.
  if (m_people) detach(m_people->printBalancesReport(m_kind), lcUi(), QStringLiteral("PeopleListState report"));
}

// The permission is asked again here because QML can invoke this directly, whatever the add button
// shows.
void PeopleListState::openAdd() {
  if (!m_navigator || !canAdd()) return;
  // Captures the guarded controller pointer and the kind by value instead of this. A sheet opened
  // for suppliers therefore still writes a supplier if the screen switches to customers, or goes
  // away, before the form is saved.
  const auto write = [people = m_people, kind = m_kind](PersonEntryForm::Entry entry) {
    return addPerson(people, kind, std::move(entry));
  };
  m_navigator->showBottomSheet(QStringLiteral("PersonAddSheet"),
                               {{"form", QVariant::fromValue(new PersonEntryForm(m_kind, write, m_navigator))}});
}
