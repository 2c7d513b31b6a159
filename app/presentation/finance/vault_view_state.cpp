/*
 * Turns the controller's rows and figures into the texts, groups and maps the vault screen shows,
 * and its taps into controller calls or sheets. Changes of the figures, privacy mode, clock format
 * or currency run rebuild, which fills the list model and m_shown in one order and then emits
 * changed. The view keeps no period of its own: it passes a chosen one to the controller and
 * rebuilds on figuresChanged. The services are guarded pointers that may be null, so they are
 * tested before use.
 */
#include "presentation/finance/vault_view_state.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "presentation/finance/finance_controller.h"
#include "presentation/finance/income_form.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/navigator.h"
#include "services/auth/auth_service.h"
#include "services/repository/local_repository.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"

namespace {

const QString kMask = QStringLiteral("****");
const QString kCancelled = QStringLiteral(" (ملغاة)");
const QString kSaleInvoice = QStringLiteral("فاتورة مبيعات");
const QString kSaleReturn = QStringLiteral("مرتجع مبيعات");
// The order matters to activeChip, which returns the first chip that matches.
const QStringList kChips{QStringLiteral("today"), QStringLiteral("yesterday"), QStringLiteral("last7"),
                         QStringLiteral("last30"), QStringLiteral("month")};

// The calendar day in local time; grouping and chip matching compare these days and ignore the
// hour.
QDate localDay(const DateTime& moment) {
  return moment.toLocal().toQDateTime().date();
}

// Material icon code points of the breakdown's labels.
QString iconOfLabel(const QString& label) {
  // The keys must equal the breakdown's label texts exactly, or the label gets the default icon
  // below.
  static const QHash<QString, QString> icons{
      {QStringLiteral("مبيعات نقدي"), QStringLiteral("\ue8cc")},
      {QStringLiteral("تحصيلات عملاء"), QStringLiteral("\ue7fb")},
      {QStringLiteral("دخل إضافي"), QStringLiteral("\ue147")},
      {QStringLiteral("رأس المال"), QStringLiteral("\ue84f")},
      {QStringLiteral("مشتريات نقدي"), QStringLiteral("\ue8d1")},
      {QStringLiteral("دفعات موردين"), QStringLiteral("\ue558")},
      {QStringLiteral("مصروفات عامة"), QStringLiteral("\ue227")},
      {QStringLiteral("مرتجعات مبيعات نقدي"), QStringLiteral("\ue166")},
      {QStringLiteral("سحوبات متنوعة"), QStringLiteral("\ue850")},
  };
  return icons.value(label, QStringLiteral("\ue88e"));
}

}  // namespace

VaultViewState::VaultViewState(FinanceController* finance, SettingsService* settings, CurrencyService* currency,
                               AuthService* auth, Navigator* navigator, QObject* parent)
    : QObject(parent),
      m_finance(finance),
      m_settings(settings),
      m_currency(currency),
      m_auth(auth),
      m_navigator(navigator) {
  if (m_finance) {
    connect(m_finance, &FinanceController::figuresChanged, this, &VaultViewState::rebuild);
    // Being busy changes no row, so the bindings are only told to read again.
    connect(m_finance, &FinanceController::busyChanged, this, &VaultViewState::changed);
  }
  if (m_settings) {
    // The rows hold finished amount and time texts, so a change of privacy, clock format or
    // currency has to build them anew.
    connect(m_settings, &SettingsService::isPrivacyModeEnabledChanged, this, &VaultViewState::rebuild);
    connect(m_settings, &SettingsService::is24HourChanged, this, &VaultViewState::rebuild);
  }
  if (m_currency) connect(m_currency, &CurrencyService::currencyChanged, this, &VaultViewState::rebuild);
  // Access affects only canAddIncome, not the rows.
  if (m_auth) connect(m_auth, &AuthService::accessChanged, this, &VaultViewState::changed);
  // Shows at once what the controller already holds, without waiting for its next signal.
  rebuild();
}

VaultViewState::~VaultViewState() = default;

void VaultViewState::componentComplete() {
  if (m_finance) detach(m_finance->fetchData(), lcUi(), QStringLiteral("The vault's load"));
}

bool VaultViewState::loading() const {
  return m_finance && m_finance->isLoading();
}

bool VaultViewState::privacy() const {
  return m_settings && m_settings->isPrivacyModeEnabled();
}

QString VaultViewState::money(double value) const {
  const QString symbol = m_currency ? m_currency->currencySymbol() : QString();
  // The mask replaces the number only; the currency symbol still follows it.
  const QString amount = privacy() ? kMask : SmartFormatter::format(value);
  return symbol.isEmpty() ? amount : amount + u' ' + symbol;
}

QString VaultViewState::balanceText() const {
  return money(m_finance ? m_finance->vaultBalance() : 0);
}

QString VaultViewState::incomeText() const {
  return money(m_finance ? m_finance->totalIncome() : 0);
}

QString VaultViewState::expenseText() const {
  return money(m_finance ? m_finance->totalExpense() : 0);
}

QString VaultViewState::countText() const {
  return QStringLiteral("إجمالي ") + QString::number(m_shown.size()) + QStringLiteral(" عملية حالياً");
}

bool VaultViewState::periodSet() const {
  // The start alone is enough, since the controller keeps a period only when both ends are given.
  return m_finance && m_finance->startDate().has_value();
}

QString VaultViewState::activeChip() const {
  if (!m_finance || !m_finance->startDate() || !m_finance->endDate()) return {};
  const std::pair<QDate, QDate> days{localDay(*m_finance->startDate()), localDay(*m_finance->endDate())};
  const QDate today = Clock::now().date();
  // Two chips can cover the same days: on 30 April both "last30" and "month" run from 1 to 30
  // April, and "last30" wins by its place in the list. A range that fits no chip gives an empty
  // name.
  for (const QString& chip : kChips)
    if (chipDays(chip, today) == days) return chip;
  return {};
}

bool VaultViewState::canAddIncome() const {
  return m_auth && m_auth->hasPermission(QStringLiteral("vault"));
}

// Calendar days, so a day on which the clocks change is still one day back.
std::pair<QDate, QDate> VaultViewState::chipDays(const QString& chip, QDate today) {
  if (chip == u"yesterday") return {today.addDays(-1), today.addDays(-1)};
  // Both ends count, so six days back plus today make seven.
  if (chip == u"last7") return {today.addDays(-6), today};
  if (chip == u"last30") return {today.addDays(-29), today};
  if (chip == u"month") {
    const QDate first(today.year(), today.month(), 1);
    // The whole month, days to come included: on 10 February 2024 it goes from the 1st to 1 March
    // less one day, 29 February.
    return {first, first.addMonths(1).addDays(-1)};
  }
  // Serves "today" and also a name that is not known.
  return {today, today};
}

// "This week" is the last seven days, not the calendar week; a day still to come falls to its month.
QString VaultViewState::groupLabel(QDate day, QDate today) {
  // Positive for a past day, negative for one still to come.
  const qint64 back = day.daysTo(today);
  if (back == 0) return QStringLiteral("اليوم");
  if (back == 1) return QStringLiteral("أمس");
  // The lower bound keeps days to come out. Seen on 15 May, 9 May is 6 back and belongs here,
  // while 8 May is 7 back and falls to the month. On 3 May, 30 April is 3 back and also belongs
  // here, although its month is another.
  if (back >= 0 && back <= 6) return QStringLiteral("هذا الأسبوع");
  if (day.year() == today.year() && day.month() == today.month()) return QStringLiteral("هذا الشهر");
  // The month is padded to two digits, as in 2024/04.
  return QStringLiteral("%1/%2").arg(day.year()).arg(day.month(), 2, 10, QLatin1Char('0'));
}

// Works in three steps: split the stored text at the first kind of marker it has (colon, then #,
// then an invoice number), replace known wordings with fixed labels, and mark an archived row.
// Text that fits none of these stays whole as the label.
VaultViewState::Title VaultViewState::titleOf(const VaultTransactionModel& row) {
  const QString& text = row.title;
  Title title{text, {}};
  if (text.contains(u':')) {
    title.label = text.section(u':', 0, 0).trimmed();
    title.detail = text.section(u':', 1, 1).trimmed();
  } else if (text.contains(u'#')) {
    title.label = text.section(u'#', 0, 0).trimmed();
    // The split removes the #, so it is put back: "X #12" gives "X" and "#12".
    title.detail = QStringLiteral("#") + text.section(u'#', 1, 1).trimmed();
  } else if (text.contains(QStringLiteral("SM-")) || text.contains(QStringLiteral("QU-"))) {
    static const QRegularExpression kNumber(QStringLiteral("(SM-[0-9]+|QU-[0-9]+)"));
    const QRegularExpressionMatch match = kNumber.match(text);
    // The prefix without digits after it does not match, and the text then stays as the label.
    // With a match, the number becomes the detail and the row's type chooses between sale and
    // return.
    if (match.hasMatch()) {
      title.detail = QStringLiteral("رقم الفاتورة: ") + match.captured(1);
      title.label = row.type == u"sale_return" ? kSaleReturn : kSaleInvoice;
    }
  }

  // Dashes stand where a number is absent; "#---" is what the # branch makes of them. Such a
  // detail is dropped only along with a label replaced below.
  const bool dropsDetail = title.detail == u"---" || title.detail == u"#---";
  if (title.label.contains(QStringLiteral("---")) || title.label == u"عملية بيع") {
    title.label = row.type == u"sale_return" ? kSaleReturn : kSaleInvoice;
    if (dropsDetail) title.detail.clear();
  } else if (title.label == u"عملية شراء") {
    title.label = row.type == u"purchase_return" ? QStringLiteral("مرتجع مشتريات") : QStringLiteral("فاتورة مشتريات");
    if (dropsDetail) title.detail.clear();
  }

  // The cancelled-expense wording contains the plain expense word, so it must be tested first; the
  // else also keeps its replacement, which contains that word too, from being rewritten.
  if (title.label.contains(QStringLiteral("إلغاء مصروف"), Qt::CaseInsensitive))
    title.label = QStringLiteral("استرداد قيمة مصروف");
  else if (title.label.contains(QStringLiteral("مصروف"), Qt::CaseInsensitive))
    title.label = QStringLiteral("صرف مصروفات");
  // The whole label is replaced, so one naming both a withdrawal and a deposit ends as the
  // withdrawal.
  if (title.label.contains(QStringLiteral("سحب"), Qt::CaseInsensitive)) title.label = QStringLiteral("سحب نقدي");
  if (title.label.contains(QStringLiteral("إيداع"), Qt::CaseInsensitive)) title.label = QStringLiteral("إيداع نقدي");

  // Added last, because the suffix would defeat the exact label comparisons above.
  if (row.isDeleted) title.label += kCancelled;
  return title;
}

// Groups keep the order of their first row, and every row of a group is listed under it, so a day still to come
// brings its month's group to the top with all of that month's older rows.
void VaultViewState::rebuild() {
  QList<QPair<QString, QList<VaultTransactionModel>>> groups;
  if (m_finance) {
    // Read once, so all rows are grouped against the same day even if midnight passes meanwhile.
    const QDate today = Clock::now().date();
    for (const VaultTransactionModel& row : m_finance->filteredTransactions()) {
      const QString label = groupLabel(localDay(row.date), today);
      auto group = std::find_if(groups.begin(), groups.end(), [&label](const auto& one) { return one.first == label; });
      if (group == groups.end()) {
        groups.append({label, {}});
        // Appending may move the list's storage, so the iterator is taken again.
        group = groups.end() - 1;
      }
      group->second << row;
    }
  }
  // m_shown is filled in the same loop as the model's rows, so the index the list passes to the
  // print methods names the same row here. The grouped order can differ from the controller's.
  m_shown.clear();
  QList<QVariantMap> shown;
  for (const auto& [label, rows] : groups) {
    for (const VaultTransactionModel& row : rows) {
      const Title title = titleOf(row);
      const bool incoming = row.amount > 0;
      // The sign is written apart and the amount shown by magnitude: -50 becomes "- " and 50. It
      // stays visible when the amount is masked.
      const QString sign = incoming ? QStringLiteral("+ ") : QStringLiteral("- ");
      m_shown << row;
      // The keys are the names m_rows was built with; a new one has to be added in both places.
      shown << QVariantMap{
          {"group", label},
          {"label", title.label},
          {"detail", title.detail},
          {"creator", row.createdByName.value_or(QString())},
          {"amount", sign + money(std::abs(row.amount))},
          {"time", m_settings ? m_settings->formatTime(row.date) : SmartFormatter::formatTimeOnly(row.date)},
          {"incoming", incoming},
          {"archived", row.isDeleted}};
    }
  }
  m_rows.setRows(std::move(shown));
  emit changed();
}

void VaultViewState::openFilter() {
  if (m_navigator)
    m_navigator->showBottomSheet(QStringLiteral("VaultFilterSheet"), {{"view", QVariant::fromValue(this)}});
}

void VaultViewState::choosePeriod(const QString& chip) {
  if (!m_finance) return;
  const auto [first, last] = chipDays(chip, Clock::now().date());
  // The start of the last day is enough, as the controller extends the period through that whole
  // day. startOfDay also copes with zones where a clock change skips midnight.
  m_finance->filterTransactions(DateTime::fromQDateTime(first.startOfDay()),
                                DateTime::fromQDateTime(last.startOfDay()));
}

void VaultViewState::clearPeriod() {
  if (m_finance) m_finance->filterTransactions(std::nullopt, std::nullopt);
}

void VaultViewState::pickRange() {
  detach(askRange(), lcUi(), QStringLiteral("VaultViewState range"));
}

QCoro::Task<> VaultViewState::askRange() {
  if (!m_navigator || !m_finance) co_return;
  QVariantMap properties{{"title", QStringLiteral("اختر الفترة")}, {"accent", QStringLiteral("#6366F1")}};
  // The picker opens on the current period, with the dates passed as ISO text and read back the
  // same way.
  if (m_finance->startDate() && m_finance->endDate()) {
    properties.insert("start", localDay(*m_finance->startDate()).toString(Qt::ISODate));
    properties.insert("end", localDay(*m_finance->endDate()).toString(Qt::ISODate));
  }
  // The screen may be closed while the dialog is open, so the guard is tested after the await
  // before a member is touched.
  const AliveGuard self(this);
  // GCC 12: named first.
  QCoro::Task<QVariant> asked = m_navigator->openDialog(QStringLiteral("DateRangePickerDialog"), properties);
  const QVariant picked = co_await std::move(asked);
  if (!self || !m_finance) co_return;
  const QDate start = QDate::fromString(picked.toMap().value("start").toString(), Qt::ISODate);
  const QDate end = QDate::fromString(picked.toMap().value("end").toString(), Qt::ISODate);
  // An answer without both dates, such as an empty one, leaves the current period as it is.
  if (!start.isValid() || !end.isValid()) co_return;
  m_finance->filterTransactions(DateTime::fromQDateTime(start.startOfDay()), DateTime::fromQDateTime(end.startOfDay()));
}

void VaultViewState::openIncome() {
  // The permission is asked again at the tap, whatever the screen showed before.
  if (m_navigator && canAddIncome())
    m_navigator->showBottomSheet(QStringLiteral("VaultIncomeSheet"),
                                 {{"form", QVariant::fromValue(new IncomeForm(m_finance, m_navigator))}});
}

void VaultViewState::openBreakdown() {
  if (m_navigator && !privacy())
    m_navigator->showBottomSheet(QStringLiteral("VaultBreakdownSheet"), {{"view", QVariant::fromValue(this)}});
}

QVariantMap VaultViewState::breakdown() const {
  // Refused here as well as in openBreakdown, so a sheet already open gets no figures once privacy
  // is switched on and it reads again.
  if (!m_finance || privacy()) return {};
  const VaultFigures::Breakdown details = m_finance->getBalanceDetails();
  // Sums first, since each share needs the finished total, and returns that total through the
  // reference.
  auto entries = [this](const VaultFigures::Labelled& labelled, double& total) {
    total = 0;
    for (const auto& entry : labelled) total += entry.second;
    QVariantList list;
    for (const auto& [label, amount] : labelled) {
      // Amounts of 30 and 90 total 120 and give 25 and 75 percent; a total of zero gives 0 instead
      // of a division by zero.
      const double share = total > 0 ? amount / total * 100 : 0;
      // The bar takes the share as a fraction, 0.25 for 25 percent, held within 0 and 1; the text
      // shows the percentage unclamped.
      list << QVariantMap{{"label", label},
                          {"icon", iconOfLabel(label)},
                          {"amount", money(amount)},
                          {"share", std::clamp(share / 100, 0.0, 1.0)},
                          {"shareText", QString::number(share, 'f', 1) + QStringLiteral("% من الإجمالي")}};
    }
    return list;
  };
  double income = 0;
  double expense = 0;
  QVariantMap map;
  map.insert("income", entries(details.income, income));
  map.insert("expense", entries(details.expense, expense));
  // The totals must be read after both entries calls, which set them.
  map.insert("incomeTotal", money(income));
  map.insert("expenseTotal", money(expense));
  return map;
}

void VaultViewState::printReport() {
  if (m_finance) detach(m_finance->generatePdfReport(), lcUi(), QStringLiteral("VaultViewState report"));
}

void VaultViewState::printThermal(int index) {
  // The list may have been rebuilt shorter since the index was taken, so the range is checked. The
  // controller receives its own copy of the row, which a later rebuild cannot change during
  // printing.
  if (m_finance && index >= 0 && index < m_shown.size())
    detach(m_finance->printThermalTransactionReceipt(m_shown.at(index)), lcUi(),
           QStringLiteral("VaultViewState thermal voucher"));
}

void VaultViewState::printReceipt(int index) {
  if (m_finance && index >= 0 && index < m_shown.size())
    detach(m_finance->printTransactionReceipt(m_shown.at(index)), lcUi(), QStringLiteral("VaultViewState receipt"));
}
