/*
 * Turns the text typed in a ledger dialog into one write on the account's controller. confirm()
 * passes the raw text to refusal(), shows the refusal if there is one, and otherwise reads the
 * amount again and hands the controller operation for the current kind to the account state's
 * write(). The date is the moment of construction until pickDate() runs askDate(), which ends in
 * pick().
 */
#include "presentation/people/ledger_entry_form.h"

#include "core/clock.h"
#include "core/detach.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "core/utils/formatters.h"
#include "core/utils/money.h"
#include "presentation/frame/navigator.h"
#include "presentation/people/customer_account_state.h"
#include "presentation/people/customer_details_controller.h"

namespace {

const QDate kFirstDay(2020, 1, 1);
constexpr int kDaysAhead = 365;
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

}  // namespace

LedgerEntryForm::LedgerEntryForm(QObject* parent)
    : QObject(parent),
      m_navigator(ServiceLocator::findIfRegistered<Navigator>()),
      m_openedAt(DateTime::fromQDateTime(Clock::now())) {}

void LedgerEntryForm::setAccount(CustomerAccountState* account) {
  if (m_account == account) return;
  m_account = account;
  emit accountChanged();
}

void LedgerEntryForm::setKind(const QString& kind) {
  if (m_kind == kind) return;
  m_kind = kind;
  emit accountChanged();
}

DateTime LedgerEntryForm::date() const {
  // A picked day loses its time: choosing today gives 00:00, not the time the form was created.
  return m_picked ? DateTime::fromQDateTime(m_picked->startOfDay()) : m_openedAt;
}

QString LedgerEntryForm::dateText() const {
  return SmartFormatter::formatDate(date());
}

void LedgerEntryForm::pickDate() {
  detach(askDate(), lcUi(), QStringLiteral("LedgerEntryForm pickDate"));
}

QCoro::Task<> LedgerEntryForm::askDate() {
  if (!m_navigator) co_return;
  const QDate last = Clock::now().date().addDays(kDaysAhead);
  // pick() accepts days outside the range, so the day shown is moved to the nearest bound:
  // 2019-12-31 opens as 2020-01-01.
  const QDate shown = std::clamp(date().toQDateTime().date(), kFirstDay, last);
  const QVariantMap properties{{"selectedDate", shown.toString(kDateFormat)},
                               {"minimumDate", kFirstDay.toString(kDateFormat)},
                               {"maximumDate", last.toString(kDateFormat)}};
  // The form can be destroyed while the dialog is open, so `self` must be tested after the await
  // before any member is used.
  QPointer<LedgerEntryForm> self(this);
  // GCC 12 coroutine workaround: see docs/architecture.md (named first).
  QCoro::Task<QVariant> asked = m_navigator->openDialog(QStringLiteral("DatePickerDialog"), properties);
  const QVariant picked = co_await std::move(asked);
  if (!self || !picked.isValid() || picked.toString().isEmpty()) co_return;
  // Text that is not an ISO date gives an invalid QDate, which pick() ignores, leaving the date as
  // it was.
  pick(QDate::fromString(picked.toString(), Qt::ISODate));
}

void LedgerEntryForm::pick(QDate day) {
  if (!day.isValid()) return;
  m_picked = day;
  emit dateChanged();
}

std::optional<std::pair<QString, QString>> LedgerEntryForm::refusal(const QString& amount, const QString& notes) const {
  const Money::ParseResult read = Money::parse(amount);
  // Unreadable text keeps its parse result, so `checked` carries the error of whichever step
  // failed and an absent value is never dereferenced.
  const Money::ParseResult checked = read.ok() ? Money::check(*read.value, true) : read;
  const bool positive = checked.ok();
  if (m_kind == u"discount") {
    if (!positive) return std::pair(QStringLiteral("تنبيه"), QStringLiteral("يرجى إدخال قيمة صحيحة للخصم"));
  } else if (m_kind == u"debt") {
    if (!positive) return std::pair(QStringLiteral("خطأ"), QStringLiteral("يرجى إدخال مبلغ صحيح"));
    // Only a debt increase needs notes, and blanks alone do not count. The amount is tested first,
    // so its message wins when both are wrong.
    if (notes.trimmed().isEmpty())
      return std::pair(QStringLiteral("خطأ"), QStringLiteral("يرجى كتابة سبب زيادة المديونية"));
  } else if (!positive) {
    return std::pair(QStringLiteral("تنبيه"), checked.message());
  }
  return std::nullopt;
}

void LedgerEntryForm::confirm(const QString& amount, const QString& notes) {
  if (!m_account || !m_account->controller() || m_account->isWriting()) return;
  if (const auto refused = refusal(amount, notes)) {
    if (m_navigator) m_navigator->showSnackbar(refused->first, refused->second, QStringLiteral("error"));
    return;
  }
  CustomerDetailsController* controller = m_account->controller();
  // Both dereferences rely on refusal() having passed the same text through the same parse and
  // check.
  const double value = *Money::check(*Money::parse(amount).value, true).value;
  // A discount takes no date, so a picked day has no effect on it; a kind that is neither discount
  // nor debt is written as a payment.
  QCoro::Task<bool> operation = m_kind == u"discount" ? controller->addDiscount(value, notes)
                                : m_kind == u"debt"   ? controller->increaseDebt(value, notes, date())
                                                      : controller->receivePayment(value, notes, date());
  detach(m_account->write(std::move(operation)), lcUi(), QStringLiteral("LedgerEntryForm confirm"));
}
