/*
 * Checks the fields of a new customer, stores the customer through the sales controller and
 * reports the outcome to the sheet. submit starts save as a detached task; save validates, raises
 * the saving flag, awaits the store and emits saved. Refusals go through refuse, which sets the
 * sheet's message and shows a snackbar.
 */
#include "presentation/sales/quick_customer_form.h"

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/countries.h"
#include "core/utils/money.h"
#include "core/utils/phone_helper.h"
#include "presentation/frame/navigator.h"
#include "presentation/sales/sales_controller.h"

QuickCustomerForm::QuickCustomerForm(SalesController& sales, Navigator* navigator, QObject* parent)
    : QObject(parent), m_sales(&sales), m_navigator(navigator) {}

QString QuickCustomerForm::storedPhone(const QString& dialCode, const QString& typed) {
  // Tested before the dial code is added, since afterwards a blank field would no longer look
  // empty.
  if (PhoneHelper::convertArabicToEnglishDigits(typed).trimmed().isEmpty()) return {};
  return PhoneHelper::normalize(dialCode + u' ' + typed);
}

QStringList QuickCustomerForm::countryChoices() {
  QStringList choices;
  for (const Country& country : arabCountries()) choices << country.flag + u' ' + country.dialCode;
  return choices;
}

// Rejecting an index outside the list keeps m_countryIndex valid, which save relies on when it
// looks up the dial code.
void QuickCustomerForm::setCountryIndex(int index) {
  if (index < 0 || index >= arabCountries().size() || index == m_countryIndex) return;
  m_countryIndex = index;
  emit countryIndexChanged();
}

void QuickCustomerForm::refuse(const QString& title, const QString& message) {
  m_message = message;
  emit messageChanged();
  if (m_navigator)
    m_navigator->showSnackbar({.title = title, .message = message, .tone = SnackbarRequest::Tone::Error});
}

void QuickCustomerForm::setSaving(bool saving) {
  m_saving = saving;
  emit savingChanged();
}

QCoro::Task<bool> QuickCustomerForm::save(QString name, QString phone, QString address, QString openingBalance) {
  // The flag is raised before the first await, so a second press during the store stops here.
  if (!m_sales || m_saving) co_return false;
  if (name.trimmed().isEmpty()) {
    refuse(QStringLiteral("خطأ"), QStringLiteral("الاسم حقل مطلوب"));
    co_return false;
  }
  const Money::ParseResult balance = Money::parse(openingBalance, {.allowNegative = true});
  // An empty balance is reported as a parse error but is allowed; it has no value and becomes 0
  // below. Negative amounts are accepted too.
  if (!balance.ok() && balance.error != Money::ParseError::Empty) {
    refuse(QStringLiteral("تنبيه"), balance.message());
    co_return false;
  }
  // Removes the message of an earlier refused try.
  m_message.clear();
  emit messageChanged();
  setSaving(true);
  const QPointer<QuickCustomerForm> self(this);
  try {
    co_await m_sales->addQuickCustomer(address.trimmed(), name.trimmed(),
                                       storedPhone(arabCountries()[m_countryIndex].dialCode, phone),
                                       balance.value.value_or(0));
  } catch (...) {
    // The sheet stays open with its fields for another try; the failure goes on to be logged.
    if (self) setSaving(false);
    throw;
  }
  // The customer is stored even if the sheet has gone meanwhile, so the result is true, but no
  // member may be touched.
  if (!self) co_return true;
  setSaving(false);
  emit saved();
  co_return true;
}

// The result of save is dropped here; the sheet learns of success from saved(). The texts are
// copied into the task, so these references need not outlive the call.
void QuickCustomerForm::submit(const QString& name, const QString& phone, const QString& address,
                               const QString& openingBalance) {
  detach(save(name, phone, address, openingBalance), lcUi(), QStringLiteral("QuickCustomerForm save"));
}

void QuickCustomerForm::importContact() {
  refuse(QStringLiteral("تنبيه"), kNoContactBook);
}
