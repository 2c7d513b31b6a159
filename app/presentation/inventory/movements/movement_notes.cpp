/*
 * Rewrites a stored note in two steps: the English lead word becomes Arabic, then one invoice
 * reference becomes that invoice's display number. A full record id is tried first, and a "#" code
 * only when there is none. Sales are searched before purchases, so a prefix that fits both names
 * the sale.
 */
#include "presentation/inventory/movements/movement_notes.h"

#include <QRegularExpression>

namespace MovementNotes {

namespace {

// The optional leading "#" belongs to the match, so the replacement, which brings its own, doesn't
// double the one added with the Arabic lead word.
const QRegularExpression kRecordId(
    QStringLiteral("#?([0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12})"));
const QRegularExpression kReference(QStringLiteral("#([a-zA-Z0-9-]+)"));

// The display number of the first invoice whose id is `reference` or begins with it.
std::optional<QString> invoiceNumber(const QString& reference, const QList<SaleModel>& sales,
                                     const QList<PurchaseModel>& purchases) {
  for (const SaleModel& sale : sales)
    if (sale.id && sale.id->startsWith(reference)) return sale.displayInvoiceNumber();
  for (const PurchaseModel& purchase : purchases)
    if (purchase.id && purchase.id->startsWith(reference)) return purchase.displayInvoiceNumber();
  return std::nullopt;
}

}  // namespace

QString displayForm(const QString& note, const QList<SaleModel>& sales, const QList<PurchaseModel>& purchases) {
  if (note.trimmed().isEmpty()) return note;
  QString text = note;
  if (text.startsWith(QLatin1String("Sale ")))
    text.replace(0, 5, QStringLiteral("فاتورة مبيعات #"));
  else if (text.startsWith(QLatin1String("Purchase ")))
    text.replace(0, 9, QStringLiteral("فاتورة مشتريات #"));

  const QRegularExpressionMatch id = kRecordId.match(text);
  if (id.hasMatch()) {
    const QString uuid = id.captured(1);
    // An id that matches no invoice is still shortened to its first six characters.
    const QString number = invoiceNumber(uuid, sales, purchases).value_or(uuid.left(6));
    text.replace(id.capturedStart(0), id.capturedLength(0), u'#' + number);
    return text;
  }
  const QRegularExpressionMatch reference = kReference.match(text);
  if (!reference.hasMatch()) return text;
  // "1024" is left alone, while "INV-7" or a code of eight characters is looked up and stays
  // unchanged if no invoice id begins with it.
  const QString code = reference.captured(1);
  // A short code without a hyphen is a display number already.
  if (code.size() < 8 && !code.contains(u'-')) return text;
  if (const std::optional<QString> number = invoiceNumber(code, sales, purchases))
    text.replace(reference.capturedStart(0), reference.capturedLength(0), u'#' + *number);
  return text;
}

}  // namespace MovementNotes
