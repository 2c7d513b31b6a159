/*
 * Builds the card a register shows for a sale or a purchase. Both overloads hand their own title
 * words and icon to one template, which reads the invoice's state and moves in the texts the
 * caller has already written.
 */
#include "presentation/frame/register_card.h"

#include "core/utils/formatters.h"
#include "data/models/invoices/purchase_model.h"
#include "data/models/invoices/sale_model.h"

namespace {
// What a sale's card and a purchase's differ in: the title's words and the icon of a live invoice.
struct KindWords {
  QString title;
  QString icon;
};

// Accepts a model that has the fields and methods used here. An invoice without an id gets an
// empty invoiceId.
template <typename Invoice>
InvoiceCard cardOf(const Invoice& invoice, RegisterCardParts parts, const KindWords& words) {
  const QString number = words.title + invoice.displayInvoiceNumber();
  InvoiceCard card{
      .invoiceId = invoice.id.value_or(QString()),
      .title = invoice.isDeleted ? QStringLiteral("[ملغاة] ") + number : number,
      .date = std::move(parts.date),
      .amount = std::move(parts.amount),
      .discount = invoice.discount > 0 ? QStringLiteral("خصم: ") + SmartFormatter::format(invoice.discount) : QString(),
      .person = std::move(parts.person),
      .badge = std::move(parts.badge),
      .items = QString::number(invoice.itemsCount) + QStringLiteral(" أصناف"),
      .icon = words.icon,
      .cancelled = invoice.isDeleted,
      .returned = invoice.isReturn,
      .deletable = parts.deletable};
  // The order decides: cancelled comes before returned, and returned before payment. A cancelled
  // return on credit gets #94A3B8 and the cancelled icon, though both its flags are set on the
  // card. The payment cases change only the accent; a type other than credit or partial takes the
  // last one.
  const QString type = invoice.effectivePaymentType();
  if (invoice.isDeleted) {
    card.accent = QStringLiteral("#94A3B8");
    card.icon = QStringLiteral("\ue14b");
  } else if (invoice.isReturn) {
    card.accent = QStringLiteral("#EF4444");
    card.icon = QStringLiteral("\ue166");
  } else if (type == QLatin1String("credit")) {
    card.accent = QStringLiteral("#EF4444");
  } else if (type == QLatin1String("partial")) {
    card.accent = QStringLiteral("#F59E0B");
  } else {
    card.accent = QStringLiteral("#10B981");
  }
  return card;
}
}  // namespace

namespace RegisterCard {

InvoiceCard of(const SaleModel& sale, RegisterCardParts parts) {
  return cardOf(sale, std::move(parts), {QStringLiteral("فاتورة مبيعات #"), QStringLiteral("\ue8b0")});
}

InvoiceCard of(const PurchaseModel& purchase, RegisterCardParts parts) {
  return cardOf(purchase, std::move(parts), {QStringLiteral("فاتورة شراء #"), QStringLiteral("\ue8cc")});
}

}  // namespace RegisterCard
