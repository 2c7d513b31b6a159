/*
 * Turns the typed text of an add sheet into one addPerson call on the people controller, with its
 * labels chosen by comparing m_kind with VaultLedger::kCustomer. The sheet calls submit, which
 * starts save as a detached coroutine. save checks the name, then the balance, and raises the
 * saving flag only when both pass. Refusals go through refuse, which keeps the message for the
 * sheet and also shows it as a snackbar.
 */
#include "presentation/people/person_entry_form.h"

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/countries.h"
#include "core/utils/money.h"
#include "presentation/frame/navigator.h"
#include "presentation/people/people_controller.h"
#include "presentation/sales/quick_customer_form.h"
#include "services/rules/vault_ledger.h"

PersonEntryForm::PersonEntryForm(QString kind, PeopleController& people, Navigator* navigator, QObject* parent)
    : QObject(parent), m_kind(std::move(kind)), m_people(&people), m_navigator(navigator) {}

bool PersonEntryForm::isCustomer() const {
  return m_kind == VaultLedger::kCustomer;
}

QString PersonEntryForm::heading() const {
  return isCustomer() ? QStringLiteral("إضافة عميل جديد") : QStringLiteral("إضافة مورد جديد");
}

QString PersonEntryForm::nameLabel() const {
  return isCustomer() ? QStringLiteral("اسم العميل *") : QStringLiteral("اسم المورد");
}

QString PersonEntryForm::nameHint() const {
  return isCustomer() ? QStringLiteral("أدخل اسم العميل هنا") : QStringLiteral("أدخل اسم المورد هنا");
}

QString PersonEntryForm::addressLabel() const {
  return isCustomer() ? QStringLiteral("العنوان (اختياري)") : QStringLiteral("العنوان");
}

QString PersonEntryForm::openingLabel() const {
  return isCustomer() ? QStringLiteral("الرصيد الافتتاحي (دين عليه)") : QStringLiteral("الرصيد الافتتاحي");
}

QString PersonEntryForm::openingHint() const {
  return isCustomer() ? QString() : QStringLiteral("0.00");
}

QStringList PersonEntryForm::countries() const {
  return QuickCustomerForm::countryChoices();
}

void PersonEntryForm::setCountryIndex(int index) {
  // Keeps m_countryIndex inside arabCountries(), which save indexes without a check of its own. An
  // unchanged index returns early, so a binding that writes the value back causes no further
  // signal.
  if (index < 0 || index >= arabCountries().size() || index == m_countryIndex) return;
  m_countryIndex = index;
  emit countryIndexChanged();
}

void PersonEntryForm::refuse(const QString& title, const QString& message) {
  m_message = message;
  emit messageChanged();
  if (m_navigator)
    m_navigator->showSnackbar({.title = title, .message = message, .tone = SnackbarRequest::Tone::Error});
}

void PersonEntryForm::setSaving(bool saving) {
  m_saving = saving;
  emit savingChanged();
}

// The texts are taken by value because the coroutine outlives the call: submit's references may be
// gone by the time the write resumes it.
QCoro::Task<bool> PersonEntryForm::save(QString name, QString phone, QString address, QString openingBalance) {
  // Nothing suspends between this test and setSaving(true), so a second press on the same thread
  // finds the flag raised.
  if (!m_people || m_saving) co_return false;
  if (name.trimmed().isEmpty()) {
    refuse(QStringLiteral("خطأ"), QStringLiteral("الاسم حقل مطلوب"));
    co_return false;
  }
  // Empty is the one parse error let through; its missing value becomes 0 in the call below. "-50"
  // passes too, because allowNegative is set.
  const Money::ParseResult balance = Money::parse(openingBalance, {.allowNegative = true});
  if (!balance.ok() && balance.error != Money::ParseError::Empty) {
    refuse(QStringLiteral("تنبيه"), balance.message());
    co_return false;
  }
  m_message.clear();
  emit messageChanged();
  setSaving(true);
  // The sheet can be destroyed during the write, so no member may be touched after the await until
  // this pointer is tested.
  const QPointer<PersonEntryForm> self(this);
  // GCC 12 coroutine workaround: see docs/architecture.md (the write named before the await).
  QCoro::Task<bool> adding =
      m_people->addPerson(name, QuickCustomerForm::storedPhone(arabCountries()[m_countryIndex].dialCode, phone), m_kind,
                          address, balance.value.value_or(0));
  const bool written = co_await std::move(adding);
  if (!self) co_return written;
  // Lowered before saved is emitted, so its handlers see an idle form; after a failed write the
  // form takes presses again.
  setSaving(false);
  if (written) emit saved();
  co_return written;
}

void PersonEntryForm::submit(const QString& name, const QString& phone, const QString& address,
                             const QString& openingBalance) {
  detach(save(name, phone, address, openingBalance), lcUi(), QStringLiteral("PersonEntryForm save"));
}

void PersonEntryForm::importContact() {
  // No field is filled here: the notice takes the same path as a refused save, so it also replaces
  // m_message.
  refuse(QStringLiteral("تنبيه"), QuickCustomerForm::kNoContactBook);
}
