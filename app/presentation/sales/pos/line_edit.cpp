/*
 * Lets the cashier change one number of one cart line from a sheet. open() checks the row and
 * hands a new object to the navigator; the constructor copies the texts the sheet shows, and
 * confirm() parses what was typed and passes it to the controller, whose answer decides whether
 * the sheet closes.
 */
#include "presentation/sales/pos/line_edit.h"

#include "core/utils/formatters.h"
#include "core/utils/money.h"
#include "presentation/frame/navigator.h"
#include "presentation/sales/pos/sales_controller.h"

LineEdit::LineEdit(SalesController& sales, int row, Field field, QObject* parent)
    : QObject(parent), m_sales(&sales), m_row(row), m_field(field) {
  const CartItem& line = sales.cart()->at(row);
  m_productName = line.product.name;
  m_initialText = isPrice() ? SmartFormatter::formatEdit(line.price) : SmartFormatter::formatEdit(line.quantity);
  // A line without a product id has no stock to look up, so the text stays empty.
  if (!isPrice() && line.product.id)
    m_stockText = SmartFormatter::formatQuantity(sales.catalogue()->sellingStock(line.product));
}

void LineEdit::open(SalesController& sales, int row, Field field, Navigator* navigator) {
  if (!navigator || row < 0 || row >= sales.totalItems()) return;
  navigator->showBottomSheet(QStringLiteral("LineEditSheet"),
                             {{QStringLiteral("edit"), QVariant::fromValue(new LineEdit(sales, row, field))}});
}

void LineEdit::setMessage(const QString& message, bool awaitingConfirmation) {
  m_message = message;
  m_awaitingConfirmation = awaitingConfirmation;
  emit messageChanged();
}

bool LineEdit::confirm(const QString& text) {
  // The controller or the row can be gone while the sheet is open; nothing is left to edit then,
  // so the sheet may close.
  if (!m_sales || m_row >= m_sales->cart()->rowCount()) return true;
  const Money::ParseResult typed = Money::parse(text);
  if (typed.error == Money::ParseError::Empty) return true;
  if (!typed.ok()) {
    setMessage(typed.message());
    return false;
  }
  if (!isPrice()) {
    if (m_sales->setQuantity(m_row, *typed.value)) return true;
    setMessage(QStringLiteral("الكمية تتجاوز المتوفر في المخزن"));
    return false;
  }
  // The flag set by the previous answer serves as the confirmation: a first press on 0 passes
  // false and gets NeedsConfirmation, the second passes true.
  switch (m_sales->setLinePrice(m_row, *typed.value, m_awaitingConfirmation)) {
    case SalesController::PriceChange::Set:
      return true;
    case SalesController::PriceChange::NeedsConfirmation:
      setMessage(QStringLiteral("السعر صفر أو أقل من سعر التكلفة، اضغط مرة أخرى للتأكيد"), true);
      return false;
    case SalesController::PriceChange::Refused:
      setMessage(Money::messageFor(Money::ParseError::Negative));
      return false;
  }
  return false;
}
