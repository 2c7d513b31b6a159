/*
 * Collects the amount, notes and date of a payment or a discount and submits them to a supplier's
 * account. The kind given at construction selects both the account's call and the wording of a
 * rejected amount. The date dialog and the write suspend, so each checks a guarded pointer before
 * it touches the form again. The done signal follows only a successful write, once the form is no
 * longer busy.
 */
#include "presentation/purchases/supplier_entry_form.h"

#include "core/clock.h"
#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/money.h"
#include "presentation/frame/navigator.h"
#include "presentation/purchases/supplier_details_controller.h"

namespace {
// Used both to write the dialog's dates and to read its answer; the literal minimum date has to
// follow the same format.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
}  // namespace

SupplierEntryForm::SupplierEntryForm(Kind kind, SupplierDetailsController* account, Navigator* navigator,
                                     QObject* parent)
    : QObject(parent),
      m_kind(kind),
      m_account(account),
      m_navigator(navigator),
      m_date(DateTime::fromQDateTime(Clock::now())) {}

void SupplierEntryForm::setAmountText(const QString& text) {
  if (text == m_amountText) return;
  m_amountText = text;
  emit changed();
}

void SupplierEntryForm::setNotes(const QString& notes) {
  if (notes == m_notes) return;
  m_notes = notes;
  emit changed();
}

QString SupplierEntryForm::dateText() const {
  return m_date.toQDateTime().toString(QStringLiteral("yyyy/MM/dd"));
}

void SupplierEntryForm::pickDate() {
  detach(askDate(), lcUi(), QStringLiteral("SupplierEntryForm date"));
}

QCoro::Task<> SupplierEntryForm::askDate() {
  if (!m_navigator) co_return;
  const QVariantMap properties{{"selectedDate", m_date.toQDateTime().date().toString(kDateFormat)},
                               {"minimumDate", QStringLiteral("2000-01-01")},
                               {"maximumDate", Clock::now().date().toString(kDateFormat)}};
  QPointer<SupplierEntryForm> self(this);
  // GCC 12 coroutine workaround: see docs/architecture.md (named first).
  QCoro::Task<QVariant> asked = m_navigator->openDialog(QStringLiteral("DatePickerDialog"), properties);
  const QVariant picked = co_await std::move(asked);
  if (!self) co_return;
  const QDate day = QDate::fromString(picked.toString(), kDateFormat);
  // Text that is not a date, an empty answer included, keeps the former date.
  if (!day.isValid()) co_return;
  // Picking a day drops the time: a form opened at 14:30 holds 14:30 until then, and afterwards
  // the start of the picked day.
  m_date = DateTime::fromQDateTime(day.startOfDay());
  emit changed();
}

void SupplierEntryForm::confirm() {
  detach(submit(), lcUi(), QStringLiteral("SupplierEntryForm submit"));
}

QCoro::Task<bool> SupplierEntryForm::submit() {
  // Since m_busy is set before the first suspension, a second confirmation during the write ends
  // here and cannot record the amount twice.
  if (m_busy || !m_account) co_return false;
  const Money::ParseResult amount = Money::parse(m_amountText);
  // The parse is checked before the value is dereferenced; zero and negative amounts are refused
  // too.
  if (!amount.ok() || *amount.value <= 0) {
    if (m_navigator) {
      SnackbarRequest request;
      request.title = isPayment() ? QStringLiteral("خطأ") : QStringLiteral("تنبيه");
      request.message =
          isPayment() ? QStringLiteral("يرجى إدخال مبلغ صحيح") : QStringLiteral("يرجى إدخال قيمة صحيحة للخصم");
      request.tone = isPayment() ? SnackbarRequest::Tone::Error : SnackbarRequest::Tone::Warning;
      m_navigator->showSnackbar(request);
    }
    co_return false;
  }
  m_busy = true;
  emit changed();
  // The date goes only with a payment; a discount is passed without one.
  QPointer<SupplierEntryForm> self(this);
  // GCC 12 coroutine workaround: see docs/architecture.md (named first).
  QCoro::Task<bool> writing = isPayment() ? m_account->makePayment(*amount.value, m_notes, m_date)
                                          : m_account->addDiscount(*amount.value, m_notes);
  const bool written = co_await std::move(writing);
  // The write's result is still returned when the form has been closed meanwhile.
  if (!self) co_return written;
  m_busy = false;
  emit changed();
  if (written) emit done();
  co_return written;
}
