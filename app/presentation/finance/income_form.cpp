/*
 * Checks the typed amount and reason, then writes the income and says so. save starts submit
 * detached for QML; submit hands a closure to the base class, and that closure runs the free
 * addIncome, which works on guarded pointers and its own copies instead of the form.
 */
#include "presentation/finance/income_form.h"

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/money.h"
#include "presentation/finance/finance_controller.h"
#include "presentation/frame/navigator.h"

namespace {

// The income written, then its success said; the sheet may be gone by then.
QCoro::Task<bool> addIncome(QPointer<FinanceController> finance, QPointer<Navigator> navigator, QString reason,
                            double amount, QString notes) {
  if (!finance) co_return false;
  // GCC 12: named first.
  QCoro::Task<bool> adding = finance->addIncome(reason, amount, notes);
  const bool written = co_await std::move(adding);
  // The navigator is tested after the await, as it may have been destroyed during the write. A
  // refused write says nothing here.
  if (written && navigator) {
    SnackbarRequest request;
    request.title = QStringLiteral("نجاح");
    request.message = QStringLiteral("تمت إضافة المبلغ للخزينة بنجاح");
    request.tone = SnackbarRequest::Tone::Success;
    request.tinted = true;
    navigator->showSnackbar(request);
  }
  co_return written;
}

}  // namespace

IncomeForm::IncomeForm(FinanceController* finance, Navigator* navigator, QObject* parent)
    : DialogSubmission(parent), m_finance(finance), m_navigator(navigator) {}

void IncomeForm::warn(const QString& message) {
  if (m_navigator) m_navigator->showSnackbar(QStringLiteral("تنبيه"), message, QStringLiteral("warning"));
}

void IncomeForm::save(const QString& amount, const QString& reason, const QString& notes) {
  detach(submit(amount, reason, notes), lcUi(), QStringLiteral("IncomeForm save"));
}

QCoro::Task<bool> IncomeForm::submit(QString amount, QString reason, QString notes) {
  // A second save during a running write ends here without a warning.
  if (!m_finance || busy()) co_return false;
  const Money::ParseResult read = Money::parse(amount);
  // A failed parse is carried on unchanged, so its error still chooses the message below.
  const Money::ParseResult checked = read.ok() ? Money::check(*read.value, true) : read;
  if (!checked.ok()) {
    // These two errors show their own text; the others share the general message.
    const bool unclear =
        checked.error == Money::ParseError::AmbiguousGrouping || checked.error == Money::ParseError::TooLarge;
    warn(unclear ? checked.message() : QStringLiteral("يرجى إدخال مبلغ صحيح"));
    co_return false;
  }
  if (reason.isEmpty()) {
    warn(QStringLiteral("يرجى إدخال سبب الدخل"));
    co_return false;
  }
  // Captures values and guarded pointers, never the form, and passes on the checked amount instead
  // of the typed text.
  Write write = [finance = m_finance, navigator = m_navigator, reason, amount = *checked.value, notes] {
    return addIncome(finance, navigator, reason, amount, notes);
  };
  // GCC 12: named first.
  QCoro::Task<bool> writing = submitWrite(std::move(write));
  co_return co_await std::move(writing);
}
