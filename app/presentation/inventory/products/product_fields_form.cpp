/*
 * Runs the date picker and the barcode scanner as detached coroutines that put the answer into
 * `m_fields` as text and emit `filled`, so a sheet bound to `fields` reads the map again. The
 * static parsers beside them take plain text and touch no form, which lets the product form's save
 * apply the same rules.
 */
#include "presentation/inventory/products/product_fields_form.h"

#include <cmath>

#include "core/clock.h"
#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/money.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/navigator.h"
#include "presentation/widgets/tools/barcode_scanner_state.h"

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

}  // namespace

ProductFieldsForm::ProductFieldsForm(Navigator* navigator, QObject* parent)
    : DialogSubmission(parent), m_navigator(navigator) {}

void ProductFieldsForm::pickExpiry() {
  detach(askExpiry(), lcUi(), QStringLiteral("ProductFieldsForm askExpiry"));
}

// `setField` emits nothing, so a change made from code has to emit `filled` itself or the sheet
// keeps showing the old date.
void ProductFieldsForm::clearExpiry() {
  m_fields.insert(QStringLiteral("expiry"), QString());
  emit filled();
}

void ProductFieldsForm::scanBarcode() {
  detach(askBarcode(), lcUi(), QStringLiteral("ProductFieldsForm askBarcode"));
}

QCoro::Task<> ProductFieldsForm::askExpiry() {
  if (!m_navigator) co_return;
  bool ok = true;
  // A text that is no valid date gives none here, so the picker opens on today; `ok` is not looked
  // at.
  const QDate chosen = expiryFrom(m_fields.value(QStringLiteral("expiry")).toString(), &ok).value_or(QDate());
  const QDate initial = chosen.isValid() ? chosen : Clock::now().date();
  const QVariantMap properties{{"selectedDate", initial.toString(kDateFormat)},
                               {"minimumDate", std::min(initial, kFirstExpiry).toString(kDateFormat)},
                               {"maximumDate", kLastExpiry.toString(kDateFormat)}};
  const AliveGuard self(this);
  // GCC 12: named first.
  QCoro::Task<QVariant> asked = m_navigator->openDialog(QStringLiteral("DatePickerDialog"), properties);
  const QVariant picked = co_await std::move(asked);
  // The form can be destroyed while the picker is open, so the guard is tested before `m_fields`
  // is touched.
  if (!self || picked.toString().isEmpty()) co_return;
  m_fields.insert(QStringLiteral("expiry"), picked.toString());
  emit filled();
}

QCoro::Task<> ProductFieldsForm::askBarcode() {
  const AliveGuard self(this);
  const QString code = co_await BarcodeScannerState::scan(m_navigator);
  if (!self || code.isEmpty()) co_return;
  m_fields.insert(QStringLiteral("barcode"), code);
  emit filled();
}

std::optional<int> ProductFieldsForm::factorFrom(const QString& typed) {
  const Money::ParseResult read = Money::parse(typed, {.allowNegative = true});
  if (read.error == Money::ParseError::Empty) return 1;
  const double value = read.value.value_or(0);
  // 2.5 fails the floor test, 0 the lower bound and 100001 the upper one; the cast runs only after
  // the range is known to fit an int.
  if (read.ok() && value == std::floor(value) && value >= 1 && value <= kMaxFactor) return static_cast<int>(value);
  return std::nullopt;
}

QString ProductFieldsForm::factorRefusal() {
  return QStringLiteral("معامل التحويل يجب أن يكون عدداً صحيحاً من 1 إلى %1").arg(kMaxFactor);
}

// `ok` tells the two empty results apart: a blank text returns none with `ok` true, 2026-13-01
// returns none with `ok` false.
std::optional<QDate> ProductFieldsForm::expiryFrom(const QString& text, bool* ok) {
  *ok = true;
  if (text.trimmed().isEmpty()) return std::nullopt;
  const QDate date = QDate::fromString(text.trimmed(), kDateFormat);
  *ok = date.isValid() && date >= kFirstExpiry && date <= kLastExpiry;
  return *ok ? std::optional<QDate>(date) : std::nullopt;
}
