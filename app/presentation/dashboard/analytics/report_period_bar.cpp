/*
 * Turns a tap on a period chip into a period set on the analytics controller. tap() starts
 * choose(), which passes clock presets straight to the controller and sends month, year and range
 * through pick() and its dialog. The active chip is not stored here but read from the controller,
 * whose periodChanged is forwarded as activeChipChanged. The bar and the objects it uses may go
 * away while a coroutine waits, so they are checked again after a wait before they are used.
 */
#include "presentation/dashboard/analytics/report_period_bar.h"

#include <QVariantMap>
#include <algorithm>

#include "core/clock.h"
#include "core/detach.h"
#include "core/logging.h"
#include "presentation/dashboard/analytics/analytics_controller.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/navigator.h"
#include "services/repository/local_repository.h"

namespace {

// The pickers start here unless a record is older.
const QDate kFirstPickableDay(2020, 1, 1);

QDate today() {
  return Clock::now().date();
}

QString iso(QDate day) {
  return day.toString(Qt::ISODate);
}

// Converted to local time before the date is taken: 23:30 UTC on 1 March belongs to 2 March at
// UTC+3.
QDate dayOf(const DateTime& time) {
  return time.toLocal().toQDateTime().date();
}

// `oldest` carries over between calls, so running this on several lists leaves the earliest day of
// them all; an empty list changes nothing.
template <typename Record>
void takeOldest(const QList<Record>& records, std::optional<QDate>& oldest) {
  for (const Record& record : records) {
    const QDate day = dayOf(record.date);
    if (!oldest || day < *oldest) oldest = day;
  }
}

}  // namespace

ReportPeriodBar::ReportPeriodBar(AnalyticsController* controller, Navigator* navigator, LocalRepository* repository,
                                 RangeEnd rangeEnd, QObject* parent)
    : QObject(parent),
      m_controller(controller),
      m_navigator(navigator),
      m_repository(repository),
      m_rangeEnd(rangeEnd) {
  if (m_controller)
    connect(m_controller, &AnalyticsController::periodChanged, this, &ReportPeriodBar::activeChipChanged);
}

// The keys are the preset ids themselves, so a tapped key can go to the controller as it is and be
// compared with activeChip().
QVariantList ReportPeriodBar::chips() {
  const auto chip = [](const QString& key, const QString& label, const QString& icon) {
    return QVariantMap{{"key", key}, {"label", label}, {"icon", icon}};
  };
  return {chip(AnalyticsPeriod::kAll, QStringLiteral("الكل"), QStringLiteral("\ue5c3")),
          chip(AnalyticsPeriod::kToday, QStringLiteral("اليوم"), QStringLiteral("\ue518")),
          chip(AnalyticsPeriod::kYesterday, QStringLiteral("أمس"), QStringLiteral("\ue889")),
          chip(AnalyticsPeriod::kThisWeek, QStringLiteral("هذا الأسبوع"), QStringLiteral("\ue916")),
          chip(AnalyticsPeriod::kThisMonth, QStringLiteral("هذا الشهر"), QStringLiteral("\uebcc")),
          chip(AnalyticsPeriod::kMonth, QStringLiteral("اختيار شهر"), QStringLiteral("\ue936")),
          chip(AnalyticsPeriod::kYear, QStringLiteral("اختيار سنة"), QStringLiteral("\ue429")),
          chip(AnalyticsPeriod::kRange, QStringLiteral("اختيار فترة"), QStringLiteral("\ue8b5"))};
}

QString ReportPeriodBar::activeChip() const {
  return m_controller ? m_controller->filterPreset() : QString();
}

// The result is never later than kFirstPickableDay. An oldest record of 14 May 2018 gives 1
// January 2018, so its whole year can be picked; one from 2021, or none, gives 1 January 2020.
QDate ReportPeriodBar::earliestPickable(std::optional<QDate> firstRecordDay) {
  if (!firstRecordDay || !firstRecordDay->isValid() || *firstRecordDay >= kFirstPickableDay) return kFirstPickableDay;
  return QDate(firstRecordDay->year(), 1, 1);
}

// Limits the range dialog only; the month and year pickers clamp their reference day to today.
QDate ReportPeriodBar::latestRangeDay() const {
  return m_rangeEnd == RangeEnd::YearAhead ? today().addDays(365) : today();
}

QCoro::Task<QDate> ReportPeriodBar::readEarliestDay(LocalRepository* repository) {
  if (!repository) co_return earliestPickable(std::nullopt);
  const QList<SaleModel> sales = co_await repository->getSales();
  const QList<PurchaseModel> purchases = co_await repository->getPurchases();
  const QList<ExpenseModel> expenses = co_await repository->getExpenses();
  const QList<VaultTransactionModel> rows = co_await repository->getTransactions();
  std::optional<QDate> oldest;
  takeOldest(sales, oldest);
  takeOldest(purchases, oldest);
  takeOldest(expenses, oldest);
  takeOldest(rows, oldest);
  co_return earliestPickable(oldest);
}

// Returns without waiting for the choice. choose() takes the key by value, so its copy lasts after
// the caller's string is gone.
void ReportPeriodBar::tap(const QString& key) {
  detach(choose(key), lcUi(), QStringLiteral("ReportPeriodBar choose"));
}

QCoro::Task<bool> ReportPeriodBar::choose(QString key) {
  const AliveGuard self(this);
  if (!m_controller) co_return false;
  if (key == AnalyticsPeriod::kMonth || key == AnalyticsPeriod::kYear || key == AnalyticsPeriod::kRange) {
    QCoro::Task<bool> picking = pick(key);
    // No period was set, for example because the dialog gave no date, so periodChosen is not
    // emitted.
    if (!co_await std::move(picking)) co_return false;
  } else {
    QCoro::Task<> setting = m_controller->setPresetDateRange(key);
    co_await std::move(setting);
  }
  // The result stays true even if the bar is gone, since the wait for the controller has finished;
  // only the signal needs the bar.
  if (self) emit periodChosen();
  co_return true;
}

QCoro::Task<bool> ReportPeriodBar::pick(QString key) {
  const AliveGuard self(this);
  if (!m_navigator) co_return false;
  // The first pick reads four whole record lists to find this day; later picks reuse it. The
  // member is written only after the guard shows that the bar still exists.
  if (!m_earliestDay) {
    QCoro::Task<QDate> reading = readEarliestDay(m_repository);
    const QDate earliest = co_await std::move(reading);
    if (!self || !m_controller || !m_navigator) co_return false;
    m_earliestDay = earliest;
  }
  const QDate first = *m_earliestDay;
  const QDate last = today();
  // std::clamp needs first <= end. That holds while the clock reads 2020 or later, because `first`
  // is at most 1 January 2020.
  const auto inside = [first](QDate day, QDate end) { return std::clamp(day, first, end); };
  if (key == AnalyticsPeriod::kRange) {
    const QDate end = latestRangeDay();
    // A period reaching outside the pickable days is pulled in before the dialog opens: a start in
    // 2015 with a first day of 1 January 2020 opens on the latter. The end is then raised to the
    // start if it would come before it.
    const QDate from = inside(m_controller->startDate(), end);
    const QVariantMap properties{{"start", iso(from)},
                                 {"end", iso(std::max(from, inside(m_controller->endDate(), end)))},
                                 {"minimumDate", iso(first)},
                                 {"maximumDate", iso(end)}};
    QCoro::Task<QVariant> closing = m_navigator->openDialog(QStringLiteral("DateRangePickerDialog"), properties);
    // A result that is no map becomes an empty one, so both dates parse as invalid and the period
    // stays as it was.
    const QVariantMap range = (co_await std::move(closing)).toMap();
    const QDate start = QDate::fromString(range.value("start").toString(), Qt::ISODate);
    const QDate stop = QDate::fromString(range.value("end").toString(), Qt::ISODate);
    if (!self || !m_controller || !start.isValid() || !stop.isValid()) co_return false;
    QCoro::Task<> setting = m_controller->pickRange(start, stop);
    co_await std::move(setting);
    co_return true;
  }
  // Both dialogs take the same properties and answer with one ISO date, of which only the needed
  // parts are used: 2024-03-01 becomes pickMonth(2024, 3) or pickYear(2024).
  const bool month = key == AnalyticsPeriod::kMonth;
  const QVariantMap properties{
      {"reference", iso(inside(m_controller->startDate(), last))}, {"bounded", true}, {"minimumYear", first.year()}};
  QCoro::Task<QVariant> closing = m_navigator->openDialog(
      month ? QStringLiteral("MonthPickerDialog") : QStringLiteral("YearPickerDialog"), properties);
  const QDate picked = QDate::fromString((co_await std::move(closing)).toString(), Qt::ISODate);
  // Checked after the dialog closes, as the controller may have gone while it was open.
  if (!self || !m_controller || !picked.isValid()) co_return false;
  QCoro::Task<> setting =
      month ? m_controller->pickMonth(picked.year(), picked.month()) : m_controller->pickYear(picked.year());
  co_await std::move(setting);
  co_return true;
}
