/*
 * Turns the typed texts of a quick sale into one custom cart line. add() checks all of them before
 * it touches the cart, so a refused entry changes nothing there, and refuse() gives the reason
 * both as the message property and as a snackbar.
 */
#include "presentation/sales/pos/quick_sale_form.h"

#include "core/utils/money.h"
#include "presentation/frame/navigator.h"
#include "presentation/sales/pos/sales_controller.h"

QuickSaleForm::QuickSaleForm(SalesController& sales, Navigator* navigator, QObject* parent)
    : QObject(parent), m_sales(&sales), m_navigator(navigator) {}

void QuickSaleForm::refuse(const QString& message) {
  m_message = message;
  emit messageChanged();
  if (m_navigator)
    m_navigator->showSnackbar(
        {.title = QStringLiteral("تنبيه"), .message = message, .tone = SnackbarRequest::Tone::Error});
}

bool QuickSaleForm::add(const QString& name, const QString& price, const QString& quantity, const QString& cost,
                        const QString& unit) {
  if (!m_sales) return false;
  if (name.trimmed().isEmpty() || price.trimmed().isEmpty()) {
    refuse(QStringLiteral("يرجى إدخال اسم المنتج والسعر على الأقل"));
    return false;
  }
  const Money::ParseResult readPrice = Money::parse(price);
  const Money::ParseResult readQuantity = Money::parse(quantity);
  const Money::ParseResult readCost = Money::parse(cost);
  // Empty is let through for the quantity and the cost, which get their defaults below; a blank
  // price was already turned away.
  for (const Money::ParseResult* read : {&readPrice, &readQuantity, &readCost}) {
    if (!read->ok() && read->error != Money::ParseError::Empty) {
      refuse(read->message());
      return false;
    }
  }
  // An empty quantity has no value and skips this test, while a typed 0 is refused.
  if (readQuantity.value && *readQuantity.value <= 0) {
    refuse(Money::messageFor(Money::ParseError::Negative));
    return false;
  }
  m_message.clear();
  emit messageChanged();
  m_sales->addCustomProductToCart(name.trimmed(), unit.trimmed(), readCost.value.value_or(0), *readPrice.value,
                                  readQuantity.value.value_or(1));
  return true;
}
