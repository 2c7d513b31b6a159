/*
 * Builds the chips of a period row and turns a tap on one into a new filter. A quick chip is
 * resolved at once from today's date; other keys go through pick, which awaits a dialog or sheet
 * and builds the filter from the dates it answers. The result leaves only through `chosen`:
 * m_filter changes in setFilter alone, so the owner must hand the filter back before activeChip
 * can name the new chip. The style in m_pickers decides which view opens, the key of the range
 * chip and the mode of a range filter.
 */
#include "presentation/widgets/periods/period_filter_bar_state.h"

#include <QPointer>
#include <QVariantMap>

#include "core/clock.h"
#include "core/detach.h"
#include "core/logging.h"
#include "presentation/frame/navigator.h"

namespace {

QDate today() {
  return Clock::now().date();
}

// An invalid day becomes the empty text, so a filter without a reference or a range can be passed
// to a picker as it is.
QString iso(QDate day) {
  return day.isValid() ? day.toString(Qt::ISODate) : QString();
}

// A null variant or a text that is no ISO date gives an invalid date, which pick tests before it
// builds a filter.
QDate fromIso(const QVariant& value) {
  return QDate::fromString(value.toString(), Qt::ISODate);
}

// Material icon code points of the chips, by key.
QString iconOf(const QString& key) {
  if (key == u"all") return QStringLiteral("\ue5c3");
  if (key == u"today") return QStringLiteral("\ue518");
  if (key == u"yesterday") return QStringLiteral("\ue889");
  if (key == u"week") return QStringLiteral("\ue916");
  if (key == u"month") return QStringLiteral("\uebcc");
  if (key == u"year") return QStringLiteral("\ue878");
  if (key == u"pick_month") return QStringLiteral("\ue936");
  if (key == u"pick_year") return QStringLiteral("\ue429");
  return QStringLiteral("\ue916");
}

}  // namespace

PeriodFilterBarState::PeriodFilterBarState(Navigator* navigator, Pickers pickers, QObject* parent)
    : QObject(parent), m_navigator(navigator), m_pickers(pickers) {}

PeriodFilterBarState::PeriodFilterBarState(QObject* parent) : QObject(parent) {}

void PeriodFilterBarState::setPickers(Pickers pickers) {
  if (pickers == m_pickers) return;
  m_pickers = pickers;
  // Both signals are needed: the style decides the chips and, through rangeChip, also the key
  // activeChip compares with.
  emit styleChanged();
  emit filterChanged();
}

QString PeriodFilterBarState::rangeChip() const {
  return m_pickers == Pickers::SheetsRecentRange ? QStringLiteral("pick_range") : PeriodFilter::kCustomRange;
}

QVariantList PeriodFilterBarState::chips() const {
  QVariantList chips;
  for (const PeriodChip& chip : PeriodFilter::chips(rangeChip()))
    chips << QVariantMap{{"key", chip.key}, {"label", chip.label}, {"icon", iconOf(chip.key)}, {"picker", chip.picker}};
  return chips;
}

QString PeriodFilterBarState::activeChip() const {
  return m_filter.activeChip(today(), rangeChip());
}

void PeriodFilterBarState::setFilter(const PeriodFilter& filter) {
  m_filter = filter;
  emit filterChanged();
}

void PeriodFilterBarState::tap(const QString& key) {
  if (const std::optional<PeriodFilter> quick = PeriodFilter::forChip(key, today())) {
    emit chosen(*quick);
    return;
  }
  // `self` and `key` are parameters, not captures: the coroutine frame keeps its parameters, while
  // captures would go with the lambda object when tap returns.
  auto picked = [](QPointer<PeriodFilterBarState> self, QString key) -> QCoro::Task<> {
    const std::optional<PeriodFilter> filter = co_await self->pick(key);
    // The bar may be destroyed while its picker is open; the QPointer is then null and the choice
    // is dropped.
    if (self && filter) emit self->chosen(*filter);
  };
  detach(picked(this, key), lcUi(), QStringLiteral("PeriodFilterBar"));
}

QCoro::Task<std::optional<PeriodFilter>> PeriodFilterBarState::pick(QString key) {
  Navigator* nav = navigator();
  if (!nav) co_return std::nullopt;
  const bool sheets = m_pickers != Pickers::Dialogs;
  // Worked out before the wait, so that nothing after the picker closes has to read a member.
  const QString rangeMode = m_pickers == Pickers::SheetsRecentRange ? PeriodFilter::kRange : PeriodFilter::kCustomRange;
  if (key == u"pick_month" || key == u"pick_year") {
    const bool month = key == u"pick_month";
    // The dialogs open at the filter's day; the sheets always at the current month.
    const QVariantMap properties =
        sheets ? QVariantMap() : QVariantMap{{"reference", iso(m_filter.reference.value_or(QDate()))}};
    // Gives one of four view names: "pick_month" with sheets opens MonthPickerSheet, "pick_year"
    // with dialogs opens YearPickerDialog.
    const QString view = QString(month ? "Month" : "Year") + "Picker" + (sheets ? "Sheet" : "Dialog");
    QCoro::Task<QVariant> closing = sheets ? nav->openBottomSheet(view, properties) : nav->openDialog(view, properties);
    const QDate day = fromIso(co_await std::move(closing));
    if (!day.isValid()) co_return std::nullopt;
    co_return PeriodFilter::of(month ? PeriodFilter::kMonth : PeriodFilter::kYear, day);
  }
  // A key that belongs to no picker of this style ends without a filter instead of opening the
  // range dialog.
  if (key != rangeChip()) co_return std::nullopt;
  QVariantMap properties{{"start", iso(m_filter.rangeStart.value_or(QDate()))},
                         {"end", iso(m_filter.rangeEnd.value_or(QDate()))}};
  if (m_pickers == Pickers::SheetsRecentRange)
    properties.insert({{"minimumDate", "2020-01-01"}, {"maximumDate", iso(today())}});
  QCoro::Task<QVariant> closing = nav->openDialog(QStringLiteral("DateRangePickerDialog"), properties);
  const QVariantMap range = (co_await std::move(closing)).toMap();
  const QDate start = fromIso(range.value("start"));
  const QDate end = fromIso(range.value("end"));
  if (!start.isValid() || !end.isValid()) co_return std::nullopt;
  co_return PeriodFilter::between(start, end, rangeMode);
}
