/*
 * Reads the lines of one sale, has ProfitSheet::of() work out the figures and turns them into the
 * sheet's texts. The constructor starts load(), which fills m_figures and m_rows, ends the loading
 * state and emits figuresChanged; until then the getters read default figures. Header texts are
 * formatted whenever they are asked for, whereas row texts are fixed when load() builds them.
 */
#include "presentation/sales/history/profit_sheet_state.h"

#include <cmath>

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/controller_messages.h"
#include "presentation/sales/pos/sales_controller.h"
#include "services/rules/unit_formatter.h"
#include "services/settings/currency_service.h"

ProfitSheetState::ProfitSheetState(SaleModel sale, SalesController* sales, CurrencyService* currency, QObject* parent)
    : QObject(parent),
      m_sale(std::move(sale)),
      m_sales(sales),
      m_currency(currency),
      m_products([sales = QPointer(sales)](const std::optional<QString>& id, const QString& name) {
        // The lookup outlives this call and may be used after the controller has gone; it then
        // finds no product.
        return sales ? sales->catalogue()->productOfLine(id, name) : std::nullopt;
      }) {
  // Started in the body, once all members are initialised, because load() has nothing to wait for
  // without a controller or sale id and can finish before the constructor returns.
  detach(load(), lcUi(), QStringLiteral("ProfitSheet"));
}

QCoro::Task<> ProfitSheetState::load() {
  const AliveGuard self(this);
  QList<SaleItemModel> lines;
  if (m_sales && m_sale.id) {
    // A failed read is logged and leaves `lines` empty, so the sheet still leaves its loading
    // state, with the figures of no lines.
    try {
      lines = co_await m_sales->getSaleItems(*m_sale.id);
    } catch (const std::exception& error) {
      qCWarning(lcUi).noquote() << "[ProfitSheet] The lines could not be read:" << ControllerFailures::text(error);
    }
  }
  // Up to here only locals are used after the wait; the members below need the object alive.
  if (!self) co_return;
  m_figures = ProfitSheet::of(lines, m_sale.discount);
  QList<QVariantMap> rows;
  for (const ProfitLine& line : m_figures.lines) rows << row(line);
  m_rows.setRows(std::move(rows));
  m_loading = false;
  emit figuresChanged();
}

// The quantity, unit and price of what remains as the formatter shows it; the cost follows the shown unit, so a
// carton line shown in pieces gives the cost of one piece.
QVariantMap ProfitSheetState::row(const ProfitLine& counted) {
  const SaleItemModel& line = counted.line;
  const UnitFormatter units(&m_products);
  const FormattedItemQty shown =
      units.formatEffectiveQuantity(line.isSubUnit, line.productId, line.productName, line.unit, line.returnedQuantity,
                                    line.quantity, line.price, line.conversionFactor);
  double unitCost = line.costPrice;
  // A line of 2 remaining cartons costing 120 each, shown as 24 pieces, has 24 / 2 = 12 pieces to
  // a carton, so the cost shown is 120 / 12 = 10.
  if (line.isSubUnit && shown.unit != line.unit.value_or(QString())) {
    bool isNumber = false;
    // The quantity comes back as display text, so "1,200" loses its comma before parsing. Text
    // that is not a plain number leaves the cost per original unit.
    const double shownQuantity = QString(shown.qty).remove(u',').toDouble(&isNumber);
    if (isNumber && shownQuantity > 0) unitCost = line.costPrice / (shownQuantity / counted.remaining);
  }
  QString detail = shown.qty + u' ' + shown.unit + QStringLiteral(" × سعر: ") + shown.price +
                   QStringLiteral(" | تكلفة: ") + SmartFormatter::format(unitCost);
  if (counted.discount > 0) detail += QStringLiteral(" | خصم: ") + SmartFormatter::format(counted.discount);
  // A profit of exactly 0 also gets the plus.
  const QString sign = counted.profit < 0 ? QString() : QStringLiteral("+");
  return {
      {QStringLiteral("name"), line.productName},
      {QStringLiteral("detail"), detail},
      {QStringLiteral("profit"), sign + amount(counted.profit)},
      {QStringLiteral("negative"), counted.profit < 0},
      {QStringLiteral("hasCost"), counted.hasCost},
  };
}

// The return is tested first, so a returned sale keeps its own caption even when it made a loss.
QString ProfitSheetState::caption() const {
  if (m_sale.isReturn) return QStringLiteral("فاتورة مرتجعة - الربح الأصلي");
  return loss() ? QStringLiteral("خسارة الفاتورة") : QStringLiteral("ربح الفاتورة");
}

// The margin is taken as a percentage already: 12.34 becomes "12.3%", with no scaling here.
QString ProfitSheetState::marginText() const {
  return SmartFormatter::keepSignBefore(QString::number(m_figures.margin, 'f', 1) + u'%');
}

// The sign is dropped because the caption already says whether it is a profit or a loss; rows keep
// theirs.
QString ProfitSheetState::profitText() const {
  return amount(std::abs(m_figures.profit));
}

QString ProfitSheetState::discountNote() const {
  if (m_figures.discount <= 0) return {};
  return QStringLiteral("خصم الفاتورة ") + amount(m_figures.discount) +
         QStringLiteral(" موزع على الأصناف بنسبة قيمة كل صنف، ومخصوم من الربح.");
}

QString ProfitSheetState::heading() const {
  return QStringLiteral("تفاصيل أرباح الأصناف (") + QString::number(m_figures.lines.size()) + u')';
}

// Without a currency service the amount is formatted with an empty symbol.
QString ProfitSheetState::amount(double value) const {
  return SmartFormatter::formatAmount(value, m_currency ? m_currency->currencySymbol() : QString());
}
