/*
 * Presents one supplier's record as a list card and runs its call, WhatsApp and account actions.
 * setPerson stores the record and emits changed, after which the getters work out their texts from
 * the stored copy. The people controller supplies the last movement date and the currency service
 * the symbol; a change in either emits the same signal. Missing services are tolerated: texts fall
 * back, and actions warn or do nothing.
 */
#include "presentation/purchases/supplier_card_state.h"

#include <QJsonObject>
#include <QUrl>

#include "core/service_locator.h"
#include "core/utils/formatters.h"
#include "core/utils/phone_helper.h"
#include "presentation/frame/navigator.h"
#include "presentation/people/people_controller.h"
#include "presentation/sales/link_opener.h"
#include "services/repository/local_repository.h"
#include "services/settings/currency_service.h"

namespace {
// The people controller is built over the local repository: without one (no store yet) no movement is shown.
PeopleController* registeredPeople() {
  // The repository is tested first, so the controller isn't even looked up when there is nothing
  // to build it over.
  return ServiceLocator::isRegistered<LocalRepository>() ? ServiceLocator::findIfRegistered<PeopleController>()
                                                         : nullptr;
}
}  // namespace

// Resolves the services and delegates, so the signal connections are made in the other constructor
// alone. A lookup that finds nothing passes on null.
SupplierCardState::SupplierCardState(QObject* parent)
    : SupplierCardState(registeredPeople(), ServiceLocator::findIfRegistered<CurrencyService>(),
                        ServiceLocator::findIfRegistered<LinkOpener>(), ServiceLocator::findIfRegistered<Navigator>(),
                        parent) {}

SupplierCardState::SupplierCardState(PeopleController* people, CurrencyService* currency, LinkOpener* links,
                                     Navigator* navigator, QObject* parent)
    : QObject(parent), m_people(people), m_currency(currency), m_links(links), m_navigator(navigator) {
  // Makes the bindings read the movement date again; the stored record itself stays until the next
  // setPerson.
  if (m_people) connect(m_people, &PeopleController::listsChanged, this, &SupplierCardState::changed);
  if (m_currency) connect(m_currency, &CurrencyService::currencyChanged, this, &SupplierCardState::changed);
}

void SupplierCardState::setPerson(const QVariantMap& person) {
  m_person = PersonModel::fromMap(QJsonObject::fromVariantMap(person));
  emit changed();
}

QString SupplierCardState::avatar() const {
  return m_person.name.isEmpty() ? QStringLiteral("?") : m_person.name.left(1).toUpper();
}

// Blanks around the number are removed here, so a phone of blanks alone offers no call and shows
// the "no number" text.
QString SupplierCardState::phone() const {
  return m_person.phone.trimmed();
}

// Tests the trimmed phone but shows it as stored.
QString SupplierCardState::phoneText() const {
  return phone().isEmpty() ? QStringLiteral("لا يوجد رقم") : m_person.phone;
}

bool SupplierCardState::canCall() const {
  return !phone().isEmpty();
}

// Three cases give an empty text: no controller, a record without an id, and an id without a
// recorded movement.
QString SupplierCardState::lastMovement() const {
  if (!m_people || !m_person.id) return {};
  const auto found = m_people->lastTransactionDates().constFind(*m_person.id);
  if (found == m_people->lastTransactionDates().cend()) return {};
  // Keeps the part before the "T", so 2024-03-05T14:30:00 shows as 2024-03-05.
  return QStringLiteral("آخر حركة: ") + found->toIsoString().section(u'T', 0, 0);
}

// The balance keeps its sign, and without a currency service the symbol falls back to "ج.م".
QString SupplierCardState::balanceText() const {
  return SmartFormatter::format(m_person.balance) + u' ' +
         (m_currency ? m_currency->currencySymbol() : QStringLiteral("ج.م"));
}

void SupplierCardState::warn(const QString& title, const QString& message, bool error) {
  if (!m_navigator) return;
  SnackbarRequest request;
  request.title = title;
  request.message = message;
  request.tone = error ? SnackbarRequest::Tone::Error : SnackbarRequest::Tone::Warning;
  m_navigator->showSnackbar(request);
}

// The guard keeps an empty number out of the link. The error appears when there is no link opener
// or when it reports failure.
void SupplierCardState::call() {
  if (!canCall()) return;
  if (!m_links || !m_links->open(QUrl(QStringLiteral("tel:") + phone())))
    warn(QStringLiteral("خطأ"), QStringLiteral("لا يمكن فتح الاتصال"), true);
}

// Has no phone check of its own: whether the number is usable is decided by the helper, whose
// empty result leads to the warning and an early return, so no empty link is opened.
void SupplierCardState::whatsApp() {
  const QString url = PhoneHelper::getWhatsAppUrl(m_person.phone);
  if (url.isEmpty()) {
    warn(QStringLiteral("تنبيه"), QStringLiteral("لا يوجد رقم هاتف صالح لهذا المورد"), false);
    return;
  }
  if (!m_links || !m_links->open(QUrl(url)))
    warn(QStringLiteral("خطأ"), QStringLiteral("لا يمكن فتح تطبيق واتساب"), true);
}

// Hands the details screen the whole record as a map, not just its id.
void SupplierCardState::openAccount() {
  if (m_navigator)
    m_navigator->pushScreen(QStringLiteral("SupplierDetailsView"), {{QStringLiteral("supplier"), person()}});
}
