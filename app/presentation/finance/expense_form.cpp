/*
 * Holds the state behind the dialog that adds or edits an expense; a present m_expense means
 * editing. The date lives here and changes through the picker, while amount, category and title
 * arrive as text on saving. submit checks them and passes the write to submitWrite as a closure.
 */
#include "presentation/finance/expense_form.h"

#include <algorithm>

#include "core/clock.h"
#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "core/utils/money.h"
#include "presentation/finance/finance_controller.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/navigator.h"

namespace {

// These bound both the days the picker offers and the day it opens on.
const QDate kFirstDay(2000, 1, 1);
const QDate kLastDay(2100, 1, 1);

}  // namespace

// Editing starts from the expense's own date in local time, a new one from the clock. m_date reads
// the member m_expense, as the parameter has already been moved from.
ExpenseForm::ExpenseForm(FinanceController* finance, Navigator* navigator, std::optional<ExpenseModel> expense,
                         QStringList categories, QObject* parent)
    : DialogSubmission(parent),
      m_finance(finance),
      m_navigator(navigator),
      m_expense(std::move(expense)),
      m_categories(std::move(categories)),
      m_date(m_expense ? m_expense->date.toLocal() : DateTime::fromQDateTime(Clock::now())) {}

QString ExpenseForm::amountText() const {
  return m_expense ? SmartFormatter::formatEdit(m_expense->amount) : QString();
}

QString ExpenseForm::dateText() const {
  return SmartFormatter::screenDate(m_date);
}

void ExpenseForm::pickDate() {
  detach(askDate(), lcUi(), QStringLiteral("ExpenseForm pickDate"));
}

QCoro::Task<> ExpenseForm::askDate() {
  if (!m_navigator) co_return;
  // Only the day shown is clamped. An expense from 1999 opens the picker on 1 January 2000, but
  // keeps its date if the dialog is dismissed.
  const QDate shown = std::clamp(m_date.toQDateTime().date(), kFirstDay, kLastDay);
  const QVariantMap properties{{"selectedDate", shown.toString(Qt::ISODate)},
                               {"minimumDate", kFirstDay.toString(Qt::ISODate)},
                               {"maximumDate", kLastDay.toString(Qt::ISODate)},
                               {"accent", QStringLiteral("#6366F1")}};
  // Taken before the wait, because the form may be destroyed while the dialog is open.
  const AliveGuard self(this);
  // GCC 12: named first.
  QCoro::Task<QVariant> asked = m_navigator->openDialog(QStringLiteral("DatePickerDialog"), properties);
  const QVariant picked = co_await std::move(asked);
  if (!self || !picked.isValid()) co_return;
  pick(QDate::fromString(picked.toString(), Qt::ISODate));
}

// The day changes; the time of day stays, to the second.
void ExpenseForm::pick(QDate day) {
  // Text that is not an ISO date arrives here as an invalid day and leaves the date alone.
  if (!day.isValid()) return;
  const QTime time = m_date.toQDateTime().time();
  // 14:35:20.480 becomes 14:35:20.000 on the new day.
  m_date = DateTime::fromQDateTime(QDateTime(day, QTime(time.hour(), time.minute(), time.second())));
  emit dateChanged();
}

void ExpenseForm::save(const QString& amount, const QString& category, const QString& title) {
  detach(submit(amount, category, title), lcUi(), QStringLiteral("ExpenseForm save"));
}

// The texts are taken by value so that they outlive the caller while the coroutine is suspended. A
// submission already under way makes this one return false.
QCoro::Task<bool> ExpenseForm::submit(QString amount, QString category, QString title) {
  if (!m_finance || busy()) co_return false;
  const Money::ParseResult read = Money::parse(amount);
  // A failed parse is carried on unchanged, so read.value is dereferenced only when it exists.
  const Money::ParseResult checked = read.ok() ? Money::check(*read.value, true) : read;
  std::optional<QString> refusal;
  // Only the first problem is reported, in the order amount, title, category. Ambiguous grouping
  // and too large a sum keep their own message; other amount errors share a general one.
  if (!checked.ok())
    refusal = checked.error == Money::ParseError::AmbiguousGrouping || checked.error == Money::ParseError::TooLarge
                  ? checked.message()
                  : QStringLiteral("الرجاء إدخال مبلغ صحيح");
  else if (title.trimmed().isEmpty())
    refusal = QStringLiteral("الرجاء إدخال اسم المصروف");
  else if (category.trimmed().isEmpty())
    refusal = QStringLiteral("الرجاء إدخال الفئة أو سبب المصروف");
  if (refusal) {
    if (m_navigator) m_navigator->showSnackbar(QStringLiteral("تنبيه"), *refusal, QStringLiteral("warning"));
    co_return false;
  }
  // The closure owns copies of all it needs and does not capture the form. It checks finance again
  // when it runs.
  Write write = [finance = m_finance, expense = m_expense, title = title.trimmed(), amount = *checked.value,
                 category = category.trimmed(), date = m_date] {
    if (!finance) return notWritten();
    return expense ? finance->updateExpense(*expense, title, amount, category, date)
                   : finance->addExpense(title, amount, category, date);
  };
  // GCC 12: named first.
  QCoro::Task<bool> writing = submitWrite(std::move(write));
  co_return co_await std::move(writing);
}
