/*
 * Checks what was typed into an add sheet and hands the cleaned entry to the writer given at
 * construction. submit() starts save() without waiting for it; save() refuses a blank name first,
 * then an unreadable balance, and leaves the busy flag and the closing signal to submitWrite() of
 * the base class. The texts follow the kind, and any kind but the customer gets the supplier's.
 */
#include "presentation/widgets/dialogs/person_entry_form.h"

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/countries.h"
#include "core/utils/money.h"
#include "core/utils/phone_helper.h"
#include "presentation/frame/navigator.h"
#include "services/rules/vault_ledger.h"

PersonEntryForm::PersonEntryForm(QString kind, Write write, Navigator* navigator, QObject* parent)
    : DialogSubmission(parent), m_kind(std::move(kind)), m_write(std::move(write)), m_navigator(navigator) {}

// The blank test has to come first: the dial code is put before whatever was typed, so an empty
// field would otherwise reach normalize() as a bare dial code.
QString PersonEntryForm::storedPhone(const QString& dialCode, const QString& typed) {
  if (PhoneHelper::convertArabicToEnglishDigits(typed).trimmed().isEmpty()) return {};
  return PhoneHelper::normalize(dialCode + u' ' + typed);
}

// Keeps the order of arabCountries(), so a position in this list is also the index that save()
// uses to look up the dial code.
QStringList PersonEntryForm::countryChoices() {
  QStringList choices;
  for (const Country& country : arabCountries()) choices << country.flag + u' ' + country.dialCode;
  return choices;
}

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

void PersonEntryForm::setCountryIndex(int index) {
  // save() indexes the countries with m_countryIndex unchecked, so a value out of range, such as
  // -1 for no selection, is dropped here.
  if (index < 0 || index >= arabCountries().size() || index == m_countryIndex) return;
  m_countryIndex = index;
  emit countryIndexChanged();
}

// The reason is kept in `message` for the sheet as well as shown in a snackbar, so it is not lost
// when there is no navigator.
void PersonEntryForm::refuse(const QString& title, const QString& message) {
  m_message = message;
  emit messageChanged();
  if (m_navigator)
    m_navigator->showSnackbar({.title = title, .message = message, .tone = SnackbarRequest::Tone::Error});
}

// The texts are taken by value because the coroutine can outlive the caller's strings.
QCoro::Task<bool> PersonEntryForm::save(QString name, QString phone, QString address, QString openingBalance) {
  // submitWrite() tests busy too, but testing it here keeps a second press from showing a refusal
  // or clearing the message during a running save.
  if (!m_write || busy()) co_return false;
  if (name.trimmed().isEmpty()) {
    refuse(QStringLiteral("خطأ"), QStringLiteral("الاسم حقل مطلوب"));
    co_return false;
  }
  const Money::ParseResult balance = Money::parse(openingBalance, {.allowNegative = true});
  // An empty field is an error to parse() but not here; value_or(0) below turns it into 0.
  if (!balance.ok() && balance.error != Money::ParseError::Empty) {
    refuse(QStringLiteral("تنبيه"), balance.message());
    co_return false;
  }
  m_message.clear();
  emit messageChanged();
  // The closure below copies this entry and the writer, so the running write needs nothing from
  // the form, which may be gone before it ends.
  const Entry entry{.name = name.trimmed(),
                    .phone = storedPhone(arabCountries()[m_countryIndex].dialCode, phone),
                    .address = address.trimmed(),
                    .openingBalance = balance.value.value_or(0)};
  // A throw leaves the sheet open with its fields for another try, and goes on to be logged.
  DialogSubmission::Write write = [writer = m_write, entry] { return writer(entry); };
  // GCC 12: named first.
  QCoro::Task<bool> writing = submitWrite(std::move(write));
  co_return co_await std::move(writing);
}

void PersonEntryForm::submit(const QString& name, const QString& phone, const QString& address,
                             const QString& openingBalance) {
  detach(save(name, phone, address, openingBalance), lcUi(), QStringLiteral("PersonEntryForm save"));
}
