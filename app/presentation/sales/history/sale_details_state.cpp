/*
 * Keeps one sale and its lines ready for the details sheet and starts the actions allowed on it.
 * The constructor derives the allowed actions and starts load(), which reads the lines and turns
 * each into a row. When the sales list signals a change, follow() swaps in the sale as now listed,
 * derives the actions again and runs load() once more. m_lines and m_rows are filled together in
 * the same order, so a row number from the sheet also indexes the line behind it. The action
 * methods check m_actions themselves before they reach the controller or the navigator.
 */
#include "presentation/sales/history/sale_details_state.h"

#include <algorithm>
#include <utility>

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "core/utils/money.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/controller_messages.h"
#include "presentation/frame/navigator.h"
#include "presentation/sales/history/profit_sheet_state.h"
#include "presentation/sales/history/sale_confirmation.h"
#include "presentation/sales/pos/sales_controller.h"
#include "presentation/sales/returns/partial_return_dialog_state.h"
#include "services/rules/unit_formatter.h"
#include "services/settings/currency_service.h"

// m_actions is worked out from the member m_sale, not from the parameter, which has been moved
// from by then. This relies on m_sale being declared before m_actions in the class.
SaleDetailsState::SaleDetailsState(SaleModel sale, QString customerName, SalesController* sales,
                                   CurrencyService* currency, Navigator* navigator, QObject* parent)
    : QObject(parent),
      m_sale(std::move(sale)),
      m_customerName(std::move(customerName)),
      m_sales(sales),
      m_currency(currency),
      m_navigator(navigator),
      m_actions(SalesHistory::actionsFor(m_sale)),
      m_products([sales = QPointer(sales)](const std::optional<QString>& id, const QString& name) {
        // The lookup holds its own guarded pointer to the controller instead of going through this
        // object; once the controller is gone, it finds no product.
        return sales ? sales->catalogue()->productOfLine(id, name) : std::nullopt;
      }) {
  // The list emits salesChanged after a filter change as well as after a load, so follow() also
  // runs when the user merely changes the period or the payment filter.
  if (m_sales) connect(m_sales->history(), &SalesHistoryList::salesChanged, this, &SaleDetailsState::follow);
  detach(load(), lcUi(), QStringLiteral("SaleDetails"));
}

// Searches the whole list, not the filtered one, so a sale hidden by the current filters is still
// followed.
void SaleDetailsState::follow() {
  if (!m_sales || !m_sale.id) return;
  const QList<SaleModel>& listed = m_sales->history()->sales();
  const auto found =
      std::find_if(listed.begin(), listed.end(), [this](const SaleModel& sale) { return sale.id == m_sale.id; });
  // A sale that has left the list, for example after clear(), stays on the sheet as last known,
  // with its actions and lines untouched.
  if (found == listed.end()) return;
  // The sale is replaced first because the actions are derived from it, and both are in place
  // before saleChanged makes the sheet read its properties again. The reload comes last, since
  // row() uses m_actions to decide what is returnable.
  m_sale = *found;
  m_actions = SalesHistory::actionsFor(m_sale);
  emit saleChanged();
  detach(load(), lcUi(), QStringLiteral("SaleDetails"));
}

// Reads the lines, then replaces m_lines and m_rows in one go, with no suspension between the two.
QCoro::Task<> SaleDetailsState::load() {
  // The sheet may be destroyed while the read is suspended, so no member is touched after the
  // await until this guard has been checked.
  const AliveGuard self(this);
  QList<SaleItemModel> lines;
  // Without a controller or a sale id there is nothing to read; the method still runs to its end,
  // so loading turns false and the sheet shows an empty list.
  if (m_sales && m_sale.id) {
    try {
      lines = co_await m_sales->getSaleItems(*m_sale.id);
    } catch (const std::exception& error) {
      // A failed read is logged and then treated like a sale without lines. Loading ends here too.
      qCWarning(lcUi).noquote() << "[SaleDetails] The lines could not be read:" << ControllerFailures::text(error);
    }
  }
  if (!self) co_return;
  m_lines = std::move(lines);
  QList<QVariantMap> rows;
  // Rows are added in the order of m_lines, which returnPart() depends on. as_const keeps the loop
  // from detaching the shared list.
  for (const SaleItemModel& line : std::as_const(m_lines)) rows << row(line);
  m_rows.setRows(std::move(rows));
  m_loading = false;
  emit linesChanged();
}

// Builds the texts of one line. With quantity 5, 2 returned and a price of 10, 3 remain: the
// amount is formatted from 30, the subtitle names the original and what is left, and returnedTag
// names the returned part.
QVariantMap SaleDetailsState::row(const SaleItemModel& line) {
  const bool carton = line.isSubUnit;
  // An empty unit name counts the same as a missing one. The next choice is the sub-unit word for
  // a carton line or the line's own unit for the others, and the general word for a piece comes
  // last.
  QString badge = line.unitName.value_or(QString());
  if (badge.isEmpty()) badge = carton ? QStringLiteral("وحدة فرعية") : line.unit.value_or(QString());
  if (badge.isEmpty()) badge = QStringLiteral("قطعة");
  const QString unit = line.unit && !line.unit->isEmpty() ? *line.unit : QStringLiteral("وحدة");
  const double remaining = line.quantity - line.returnedQuantity;
  const UnitFormatter units(&m_products);
  QString subtitle;
  QString returnedTag;
  // The returned tag stays empty unless something came back; an untouched line shows quantity,
  // unit and price instead.
  if (line.returnedQuantity > 0) {
    const FormattedItemQty left =
        units.formatEffectiveQuantity(carton, line.productId, line.productName, line.unit, line.returnedQuantity,
                                      line.quantity, line.price, line.conversionFactor);
    subtitle = QStringLiteral("الأصل: ") + SmartFormatter::format(line.quantity) + u' ' + unit +
               QStringLiteral(" | المتبقي: ") + left.qty + u' ' + left.unit;
    returnedTag = QStringLiteral("مرتجع: ") + units.formatReturnedQuantity(carton, line.productId, line.productName,
                                                                           line.unit, line.returnedQuantity,
                                                                           std::nullopt, line.conversionFactor);
  } else {
    subtitle = SmartFormatter::format(line.quantity) + u' ' + unit + QStringLiteral(" * ") +
               SmartFormatter::format(line.price);
  }
  // The keys must match the role names given to m_rows in the header. Remaining is clamped for the
  // amount but not for returnable: quantity 2 with 3 returned gives -1, so the amount is 0 and the
  // line cannot be returned. The sale itself must also allow partial returns.
  return {
      {QStringLiteral("name"), line.productName},
      {QStringLiteral("badge"), badge},
      {QStringLiteral("carton"), carton},
      {QStringLiteral("subtitle"), subtitle},
      {QStringLiteral("amount"), amount(Money::round(std::max(remaining, 0.0) * line.price))},
      {QStringLiteral("returnedTag"), returnedTag},
      {QStringLiteral("returnable"), m_actions.partialReturn && remaining > 0},
  };
}

QString SaleDetailsState::dateText() const {
  return SmartFormatter::screenDateTime(m_sale.date);
}

// The label follows the stored payment type, not the effective one the card shows.
QString SaleDetailsState::paymentText() const {
  // A credit sale shows no payment method, even if one is stored.
  if (m_sale.paymentType == u"credit") return QStringLiteral("آجل");
  // Any stored type other than credit and cash is labelled as partial.
  const QString label = m_sale.paymentType == u"cash" ? QStringLiteral("نقداً") : QStringLiteral("جزئي");
  const QString method = m_sale.paymentMethod.trimmed();
  // The plain cash method adds nothing in brackets. A cash sale paid by "فودافون كاش" reads "نقداً
  // (فودافون كاش)", while one with an empty or blank method reads "نقداً".
  if (method.isEmpty() || method == u"نقداً") return label;
  return label + QStringLiteral(" (") + method + u')';
}

QString SaleDetailsState::itemsText() const {
  return QString::number(m_sale.itemsCount) + QStringLiteral(" أصناف");
}

QString SaleDetailsState::profitText() const {
  return m_sale.isReturn ? QStringLiteral("تحليل الربح الأصلي") : QStringLiteral("تحليل الربح");
}

// The permission is checked here again, so a call that does not come from a visible button cannot
// print a cancelled sale.
void SaleDetailsState::printThermal() {
  if (m_sales && m_actions.print)
    detach(m_sales->printing()->printThermalInvoice(m_sale), lcUi(), QStringLiteral("SaleDetails thermal print"));
}

void SaleDetailsState::printA4() {
  if (m_sales && m_actions.print)
    detach(m_sales->printing()->printSaleInvoice(m_sale), lcUi(), QStringLiteral("SaleDetails A4 print"));
}

// The confirmation is made from m_sale while the sheet is still open, then the sheet is closed,
// then the dialog shown. Showing the dialog first would make it the top route, and the close would
// hit it instead of the sheet.
void SaleDetailsState::edit() {
  if (!m_actions.edit || !m_navigator) return;
  SaleConfirmation* confirmation = SaleConfirmation::edit(m_sale, m_sales);
  m_navigator->closeTopRoute();
  m_navigator->showDialog(QStringLiteral("SaleConfirmationDialog"),
                          {{QStringLiteral("confirmation"), QVariant::fromValue(confirmation)}});
}

// Follows the same order as edit(), for the same reason. A sale already returned stops at the
// first check.
void SaleDetailsState::returnAll() {
  if (!m_actions.fullReturn || !m_navigator) return;
  SaleConfirmation* confirmation = SaleConfirmation::fullReturn(m_sale, m_sales);
  m_navigator->closeTopRoute();
  m_navigator->showDialog(QStringLiteral("SaleConfirmationDialog"),
                          {{QStringLiteral("confirmation"), QVariant::fromValue(confirmation)}});
}

// The row number comes from the sheet and may be out of range, so the bounds are tested before
// either list is indexed. The returnable flag is read from the row already shown, which covers
// both the sale's permission and the remaining quantity. The sheet stays open under the dialog.
void SaleDetailsState::returnPart(int row) {
  if (row < 0 || row >= m_lines.size() || !m_rows.rows().at(row).value(QStringLiteral("returnable")).toBool()) return;
  if (!m_navigator) return;
  const SaleItemModel& line = m_lines[row];
  auto* form = new PartialReturnDialogState(line, m_products.find(line.productId, line.productName), currencySymbol(),
                                            m_sales, m_navigator);
  m_navigator->showDialog(QStringLiteral("PartialReturnDialog"), {{QStringLiteral("form"), QVariant::fromValue(form)}});
}

void SaleDetailsState::analyseProfit() {
  if (!m_actions.profit || !m_navigator) return;
  auto* sheet = new ProfitSheetState(m_sale, m_sales, m_currency);
  m_navigator->showBottomSheet(QStringLiteral("ProfitSheet"),
                               {{QStringLiteral("sheetState"), QVariant::fromValue(sheet)}});
}

// The symbol is empty once the currency service is gone; amounts are then formatted without one.
QString SaleDetailsState::currencySymbol() const {
  return m_currency ? m_currency->currencySymbol() : QString();
}

QString SaleDetailsState::amount(double value) const {
  return SmartFormatter::formatAmount(value, currencySymbol());
}
