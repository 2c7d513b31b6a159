/*
 * Checks a typed amount, note and date, then hands the entry to the account controller. confirm()
 * starts submit(), which asks refusal() first and shows its sentence, or else wraps writeEntry()
 * in a closure for submitWrite(). Holder and kind choose, through entryOf(), the texts, whether
 * notes are required and whether a date is asked; daysOf() bounds the date dialog.
 */
#include "presentation/people/accounts/ledger_entry_form.h"

#include "core/clock.h"
#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "core/utils/money.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/navigator.h"
#include "presentation/people/accounts/customer_account_state.h"
#include "presentation/people/accounts/person_account_controller.h"

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// What an entry refuses and asks.
struct Entry {
  QString refusalTitle;
  QString amountRefusal;  // empty: the money module's own sentence
  SnackbarRequest::Tone tone = SnackbarRequest::Tone::Error;
  QString notesRefusal;  // set: the notes are required
  bool asksDate = true;
};

Entry entryOf(LedgerEntryForm::Holder holder, const QString& kind) {
  const bool discount = kind == u"discount";
  if (holder == LedgerEntryForm::Holder::Supplier) {
    if (discount)
      return {QStringLiteral("تنبيه"),
              QStringLiteral("يرجى إدخال قيمة صحيحة للخصم"),
              SnackbarRequest::Tone::Warning,
              {},
              false};
    // For a supplier any kind but a discount lands here and is treated as a payment.
    return {QStringLiteral("خطأ"), QStringLiteral("يرجى إدخال مبلغ صحيح")};
  }
  if (discount) return {QStringLiteral("تنبيه"), QStringLiteral("يرجى إدخال قيمة صحيحة للخصم"), {}, {}, false};
  if (kind == u"debt")
    return {QStringLiteral("خطأ"),
            QStringLiteral("يرجى إدخال مبلغ صحيح"),
            {},
            QStringLiteral("يرجى كتابة سبب زيادة المديونية")};
  // Only the title is given: the empty amountRefusal makes refusal() fall back on the money
  // module's message, and the defaults leave the notes optional and the date asked.
  return {QStringLiteral("تنبيه")};
}

// The days a holder's entry may carry.
struct Days {
  QDate first;
  int ahead = 0;
};

Days daysOf(LedgerEntryForm::Holder holder) {
  if (holder == LedgerEntryForm::Holder::Supplier) return {QDate(2000, 1, 1), 0};
  return {QDate(2020, 1, 1), 365};
}

}  // namespace

LedgerEntryForm::LedgerEntryForm(Holder holder, QString kind, PersonAccountController* controller, Navigator* navigator,
                                 QObject* parent)
    : DialogSubmission(parent),
      m_holder(holder),
      m_controller(controller),
      m_navigator(navigator),
      m_kind(std::move(kind)),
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

bool LedgerEntryForm::asksDate() const {
  return entryOf(m_holder, m_kind).asksDate;
}

DateTime LedgerEntryForm::date() const {
  return m_picked ? DateTime::fromQDateTime(m_picked->startOfDay()) : m_openedAt;
}

QString LedgerEntryForm::dateText() const {
  return SmartFormatter::screenDate(date());
}

PersonAccountController* LedgerEntryForm::controller() const {
  // An account given through setAccount() wins over the constructor's controller. Both are held
  // weakly, so the result may be null and submit() has to check it.
  if (m_account) return m_account->controller();
  return m_controller;
}

void LedgerEntryForm::pickDate() {
  detach(askDate(), lcUi(), QStringLiteral("LedgerEntryForm pickDate"));
}

QCoro::Task<> LedgerEntryForm::askDate() {
  if (!m_navigator) co_return;
  const Days days = daysOf(m_holder);
  // Counted in days, not calendar years: for a customer, 1 March 2023 plus 365 gives 29 February
  // 2024.
  const QDate last = Clock::now().date().addDays(days.ahead);
  // A date outside the holder's range opens the dialog at the nearest bound.
  const QDate shown = std::clamp(date().toQDateTime().date(), days.first, last);
  const QVariantMap properties{{"selectedDate", shown.toString(kDateFormat)},
                               {"minimumDate", days.first.toString(kDateFormat)},
                               {"maximumDate", last.toString(kDateFormat)}};
  // The form may be destroyed while the dialog is open, so the guard is tested before anything of
  // it is touched. An invalid or empty answer leaves the date as it was.
  const AliveGuard self(this);
  // GCC 12: named first.
  QCoro::Task<QVariant> asked = m_navigator->openDialog(QStringLiteral("DatePickerDialog"), properties);
  const QVariant picked = co_await std::move(asked);
  if (!self || !picked.isValid() || picked.toString().isEmpty()) co_return;
  pick(QDate::fromString(picked.toString(), Qt::ISODate));
}

void LedgerEntryForm::pick(QDate day) {
  // Text that does not parse as an ISO date arrives as an invalid day and keeps the earlier
  // choice. The range is not tested here; it comes from the limits given to the dialog.
  if (!day.isValid()) return;
  m_picked = day;
  emit dateChanged();
}

std::optional<std::pair<QString, QString>> LedgerEntryForm::refusal(const QString& amount, const QString& notes) const {
  const Entry entry = entryOf(m_holder, m_kind);
  const Money::ParseResult read = Money::parse(amount);
  // A failed parse is carried on as it is, because its value may only be read after ok().
  const Money::ParseResult checked = read.ok() ? Money::check(*read.value, true) : read;
  if (!checked.ok())
    return std::pair(entry.refusalTitle, entry.amountRefusal.isEmpty() ? checked.message() : entry.amountRefusal);
  // Notes of spaces alone count as missing. The amount is judged first, so with both wrong only
  // the amount's message appears.
  if (!entry.notesRefusal.isEmpty() && notes.trimmed().isEmpty())
    return std::pair(entry.refusalTitle, entry.notesRefusal);
  return std::nullopt;
}

void LedgerEntryForm::confirm(const QString& amount, const QString& notes) {
  detach(submit(amount, notes), lcUi(), QStringLiteral("LedgerEntryForm confirm"));
}

QCoro::Task<bool> LedgerEntryForm::submit(QString amount, QString notes) {
  PersonAccountController* account = controller();
  // A second confirm during a running write is dropped without a message.
  if (!account || busy()) co_return false;
  if (const auto refused = refusal(amount, notes)) {
    if (m_navigator)
      m_navigator->showSnackbar(SnackbarRequest{refused->first, refused->second, entryOf(m_holder, m_kind).tone});
    co_return false;
  }
  // refusal() has just accepted this same text, so both results hold a value. The checked value is
  // the one written, not the raw parse.
  const double value = *Money::check(*Money::parse(amount).value, true).value;
  // Kind, amount, notes and date are copied now, so later edits to the form do not reach this
  // write. A controller destroyed before the closure runs ends in notWritten().
  Write entry = [account = QPointer<PersonAccountController>(account), kind = m_kind, value, notes, date = date()] {
    return account ? account->writeEntry(kind, value, notes, date) : notWritten();
  };
  // GCC 12: named first.
  QCoro::Task<bool> submitted = submitWrite(std::move(entry));
  co_return co_await std::move(submitted);
}
