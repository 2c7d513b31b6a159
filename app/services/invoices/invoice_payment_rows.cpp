/*
 * Builds lookup tables from a list of invoices, then matches vault rows against them. The builders
 * file title, number and id keys under each invoice's position in the list, and that position is
 * what a match returns, so it has meaning only against the same list. Matching goes from the
 * surest sign to the weakest: the row's type, its invoice id, the ids in its notes, and last its
 * title, which counts only when the person agrees too.
 */
#include "services/invoices/invoice_payment_rows.h"

#include <algorithm>

#include "services/invoices/invoice_types.h"
#include "services/invoices/payment_titles.h"

namespace {

const QString kNotesSeparator = QStringLiteral(" - ");

// The first invoice to claim a key keeps it, so the order of the caller's list settles which of
// two invoices sharing a number is found.
void addFirst(QHash<QString, qsizetype>& index, const QString& key, qsizetype invoice) {
  if (!index.contains(key)) index.insert(key, invoice);
}

QString personKey(const std::optional<QString>& person) {
  return person ? person->trimmed() : QString();
}

}  // namespace

InvoicePaymentRows InvoicePaymentRows::ofSales(const QList<SaleModel>& sales, InvoiceExists exists) {
  using namespace PaymentTitles;
  static const QStringList kNumberTitles{kSaleInvoice, kSaleInvoiceNumbered, kSaleOperation, kSaleOperationNumbered,
                                         kSaleBill,    kSaleBillNumbered};
  static const QStringList kIdTitles{kSaleInvoice, kSaleInvoiceNumbered, kSaleOperation, kSaleOperationNumbered};
  InvoicePaymentRows rows;
  rows.m_type = InvoiceType::kSale;
  rows.m_exists = std::move(exists);
  for (qsizetype i = 0; i < sales.size(); ++i) {
    const SaleModel& sale = sales.at(i);
    if (!sale.id) continue;
    const QString number = sale.displayInvoiceNumber();
    for (const QString& title : kNumberTitles) addFirst(rows.m_titles, title + number, i);
    for (const QString& title : kIdTitles) addFirst(rows.m_titles, title + *sale.id, i);
    // Older rows carry the serial alone, which only a sale without a prefix shows as its number (included above):
    // sales of other prefixes share that serial.
    addFirst(rows.m_titles, kSaleOperationNumbered + sale.id->left(8), i);
    addFirst(rows.m_numbers, number, i);
    addFirst(rows.m_ids, *sale.id, i);
  }
  // A loop of its own, because the one above skips invoices without an id: a person must be added
  // for those too, or the later positions would shift.
  for (const SaleModel& sale : sales) rows.m_persons << personKey(sale.customerId);
  return rows;
}

InvoicePaymentRows InvoicePaymentRows::ofPurchases(const QList<PurchaseModel>& purchases, InvoiceExists exists) {
  using namespace PaymentTitles;
  static const QStringList kIdTitles{kPurchaseInvoice, kPurchaseInvoiceUnnumbered, kPurchaseOperationNumbered,
                                     kPurchaseOperation};
  InvoicePaymentRows rows;
  rows.m_type = InvoiceType::kPurchase;
  rows.m_exists = std::move(exists);
  for (qsizetype i = 0; i < purchases.size(); ++i) {
    const PurchaseModel& purchase = purchases.at(i);
    if (!purchase.id) continue;
    for (const QString& title : kIdTitles) addFirst(rows.m_titles, title + *purchase.id, i);
    addFirst(rows.m_titles, kPurchaseInvoice + purchase.id->left(8), i);
    // An empty reference would file the bare title prefix as a key for this purchase.
    if (purchase.referenceNumber && !purchase.referenceNumber->isEmpty())
      addFirst(rows.m_titles, kPurchaseInvoice + *purchase.referenceNumber, i);
    addFirst(rows.m_ids, *purchase.id, i);
  }
  for (const PurchaseModel& purchase : purchases) rows.m_persons << personKey(purchase.supplierId);
  return rows;
}

qsizetype InvoicePaymentRows::invoiceOf(const VaultTransactionModel& row) const {
  if (row.type != m_type) return -1;
  // An id outside the list ends the search with -1; notes and title are not tried.
  if (row.invoiceId && !row.invoiceId->isEmpty()) return m_ids.value(*row.invoiceId, -1);
  if (const qsizetype noted = invoiceOfNotes(row); noted >= 0) return noted;
  // The notes matched no listed invoice, so a hit here is an invoice outside the list.
  if (notesNameAnotherInvoice(row)) return -1;
  // A missing person and a blank one both become empty text, so a row without a person matches an
  // invoice without one.
  const auto ofRowPerson = [&](qsizetype invoice) {
    return m_persons.value(invoice) == personKey(row.personId) ? invoice : -1;
  };
  if (const auto title = m_titles.constFind(row.title); title != m_titles.cend()) return ofRowPerson(*title);
  if (!m_numbers.isEmpty() && row.title.startsWith(PaymentTitles::kSaleInvoice)) {
    const QStringView rest = QStringView(row.title).mid(PaymentTitles::kSaleInvoice.size());
    // Tries the text before each blank, shortest first, as a number may hold blanks itself: "A 12
    // (x)" tries "A", then "A 12".
    for (qsizetype blank = rest.indexOf(QLatin1Char(' ')); blank > 0; blank = rest.indexOf(QLatin1Char(' '), blank + 1))
      if (const auto number = m_numbers.constFind(rest.left(blank).toString()); number != m_numbers.cend())
        return ofRowPerson(*number);
  }
  return -1;
}

qsizetype InvoicePaymentRows::invoiceOfNotes(const VaultTransactionModel& row) const {
  for (const QString& id : notedIds(row))
    if (const auto found = m_ids.constFind(id); found != m_ids.cend()) return *found;
  return -1;
}

bool InvoicePaymentRows::notesNameAnotherInvoice(const VaultTransactionModel& row) const {
  // Calling an empty std::function would throw.
  if (!m_exists) return false;
  const QStringList ids = notedIds(row);
  return std::any_of(ids.cbegin(), ids.cend(), m_exists);
}

// The notes whole, and for sales what follows each " - ": the point of sale writes the payment method, " - " and
// the sale id.
QStringList InvoicePaymentRows::notedIds(const VaultTransactionModel& row) const {
  if (!row.notes || row.notes->isEmpty()) return {};
  QStringList ids{*row.notes};
  if (m_type == InvoiceType::kSale) {
    // Each separator is tried, since the text before the id may contain one: "a - b - S1" gives
    // the whole, "b - S1" and "S1".
    for (qsizetype at = row.notes->indexOf(kNotesSeparator); at >= 0; at = row.notes->indexOf(kNotesSeparator, at + 1))
      ids << row.notes->mid(at + kNotesSeparator.size());
  }
  return ids;
}
