/*
 * Turns one person's record into the texts of a list card and carries out its quick actions.
 * setPerson stores a copy of the record, and the getters derive their values from it on each read;
 * the controller is asked only for the date of the last movement. One signal, changed, covers all
 * the properties, so a new person, new lists, another currency or a privacy switch makes every
 * binding read again. Actions that fail report through the navigator's snackbar.
 */
#include "presentation/people/lists/person_card_state.h"

#include <QJsonObject>
#include <QUrl>
#include <cmath>

#include "core/utils/formatters.h"
#include "core/utils/phone_helper.h"
#include "presentation/frame/link_opener.h"
#include "presentation/frame/navigator.h"
#include "presentation/people/lists/people_controller.h"
#include "services/repository/local_repository.h"
#include "services/rules/vault_ledger.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"

PersonCardState::PersonCardState(PeopleController* people, CurrencyService* currency, SettingsService* settings,
                                 LinkOpener* links, Navigator* navigator, QObject* parent)
    : QObject(parent),
      m_people(people),
      m_currency(currency),
      m_settings(settings),
      m_links(links),
      m_navigator(navigator) {
  // Brings the last movement up to date. The stored record isn't reloaded here, so the balance
  // stays as it was until setPerson is called again.
  if (m_people) connect(m_people, &PeopleController::listsChanged, this, &PersonCardState::changed);
  if (m_currency) connect(m_currency, &CurrencyService::currencyChanged, this, &PersonCardState::changed);
  if (m_settings) connect(m_settings, &SettingsService::isPrivacyModeEnabledChanged, this, &PersonCardState::changed);
}

void PersonCardState::setPerson(const QVariantMap& person) {
  m_person = PersonModel::fromMap(QJsonObject::fromVariantMap(person));
  emit changed();
}

// Any type other than customer follows the supplier rules in the badge, the amount and the account
// screen.
bool PersonCardState::isCustomer() const {
  return m_person.type == VaultLedger::kCustomer;
}

QString PersonCardState::avatar() const {
  return m_person.name.isEmpty() ? QStringLiteral("?") : m_person.name.left(1).toUpper();
}

// Trimmed, so a phone made of blanks counts as none; call() also dials this form.
QString PersonCardState::phone() const {
  return m_person.phone.trimmed();
}

QString PersonCardState::phoneText() const {
  return phone().isEmpty() ? QStringLiteral("لا يوجد رقم") : m_person.phone;
}

bool PersonCardState::hasPhone() const {
  return !phone().isEmpty();
}

// Empty without a controller, without an id or when the id has no entry, so a default date is
// never shown as a movement.
QString PersonCardState::lastMovement() const {
  if (!m_people || !m_person.id) return {};
  const auto found = m_people->lastTransactionDates().constFind(*m_person.id);
  if (found == m_people->lastTransactionDates().cend()) return {};
  return QStringLiteral("آخر حركة: ") + SmartFormatter::screenDate(*found);
}

// Both comparisons are strict, so a balance of exactly 0.001 still reads as settled, as does
// 0.0005; 5 reads "عليه (مدين)" and -5 "له (دائن)".
QString PersonCardState::badge() const {
  if (!isCustomer()) return QStringLiteral("الرصيد");
  if (m_person.balance > kSettledWithin) return QStringLiteral("عليه (مدين)");
  if (m_person.balance < -kSettledWithin) return QStringLiteral("له (دائن)");
  return QStringLiteral("خالص");
}

// At -250 a customer's card shows 250, while a supplier's keeps the minus sign. The mask comes
// first and hides the currency symbol too.
QString PersonCardState::balanceText() const {
  if (m_settings && m_settings->isPrivacyModeEnabled()) return QStringLiteral("****");
  // A customer's card says who owes by its badge, so its amount has no sign (and never reads "-0").
  const double shown = isCustomer() ? std::abs(m_person.balance) + 0.0 : m_person.balance;
  return SmartFormatter::keepSignBefore(SmartFormatter::format(shown)) + u' ' +
         (m_currency ? m_currency->currencySymbol() : QStringLiteral("ج.م"));
}

// Judged from the signed balance, not from the absolute amount a customer's card shows.
QString PersonCardState::balanceTone() const {
  return VaultLedger::toneOf(VaultLedger::effectOfBalance(m_person.balance));
}

// Without a navigator the message is dropped.
void PersonCardState::warn(const QString& title, const QString& message, bool error) {
  if (!m_navigator) return;
  SnackbarRequest request;
  request.title = title;
  request.message = message;
  request.tone = error ? SnackbarRequest::Tone::Error : SnackbarRequest::Tone::Warning;
  m_navigator->showSnackbar(request);
}

void PersonCardState::call() {
  if (!hasPhone()) return;
  // A missing link opener and a refused link end in the same error message.
  if (!m_links || !m_links->open(QUrl(QStringLiteral("tel:") + phone())))
    warn(QStringLiteral("خطأ"), QStringLiteral("لا يمكن فتح الاتصال"), true);
}

// Does nothing without a phone. A stored phone that yields no link gets a warning about the
// number, whereas a link that doesn't open gets an error about the app.
void PersonCardState::whatsApp() {
  if (!hasPhone()) return;
  const QString url = PhoneHelper::getWhatsAppUrl(m_person.phone);
  if (url.isEmpty()) {
    warn(QStringLiteral("تنبيه"),
         isCustomer() ? QStringLiteral("لا يوجد رقم هاتف صالح لهذا العميل")
                      : QStringLiteral("لا يوجد رقم هاتف صالح لهذا المورد"),
         false);
    return;
  }
  if (!m_links || !m_links->open(QUrl(url)))
    warn(QStringLiteral("خطأ"), QStringLiteral("لا يمكن فتح تطبيق واتساب"), true);
}

// The two detail screens expect the record under different names, "customer" and "supplier"; both
// receive a fresh map of the stored person.
void PersonCardState::openAccount() {
  if (!m_navigator) return;
  if (isCustomer())
    m_navigator->pushScreen(QStringLiteral("CustomerDetailsView"), {{QStringLiteral("customer"), person()}});
  else
    m_navigator->pushScreen(QStringLiteral("SupplierDetailsView"), {{QStringLiteral("supplier"), person()}});
}
