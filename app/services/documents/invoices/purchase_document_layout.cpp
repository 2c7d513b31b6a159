/*
 * Turns a purchase or purchase return into a printable Document, either an A4 invoice or a roll
 * receipt. The A4 path fills a header and a totals record and leaves the layout to InvoiceBlocks,
 * while the roll path appends its blocks one by one, so append order is print order. Both take the
 * supplier balance and the invoice number from the same helpers, which keeps the two papers in
 * agreement. Nothing is saved here; each call returns a new Document named after the invoice
 * number.
 */
#include "services/documents/invoices/purchase_document_layout.h"

#include "core/clock.h"
#include "core/utils/formatters.h"
#include "services/documents/blocks/document_blocks.h"
#include "services/documents/blocks/pdf_text.h"
#include "services/documents/blocks/receipt_blocks.h"
#include "services/documents/invoices/invoice_blocks.h"
#include "services/documents/layout/column_block.h"
#include "services/documents/layout/gap_block.h"
#include "services/documents/layout/text_block.h"

namespace {
// The signed effect on the supplier's account. A total of 500 with 200 paid gives 300, and the
// same figures on a return give -300.
double leftOwing(const PurchaseModel& purchase) {
  const double remaining = purchase.total - purchase.amountPaid;
  return purchase.isReturn ? -remaining : remaining;
}

// Without a supplier there is no account to report, so both documents drop their balance rows.
std::optional<PrintedBalance> balanceOf(const PurchaseDocumentInput& input) {
  if (!input.supplier) return std::nullopt;
  return PrintedBalance::of(input.previousBalance, input.purchase.balanceAfter, leftOwing(input.purchase));
}

BlockPtr line(const QString& value, const TextStyle& style) {
  return std::make_shared<TextBlock>(fixArabic(value), style, TextOptions{.align = TextAlign::Center});
}
}  // namespace

// The blank test trims, but a number that passes it is returned untrimmed. An id such as
// "3f2a9c1b-77" stands in as "3f2a9c1b"; with neither number nor id the result is empty.
QString PurchaseDocumentLayout::invoiceNumber(const PurchaseModel& purchase) {
  const QString number = purchase.displayInvoiceNumber();
  return number.trimmed().isEmpty() ? purchase.id.value_or(QString()).left(8) : number;
}

Document PurchaseDocumentLayout::invoice(const PurchaseDocumentInput& input) const {
  const PurchaseModel& purchase = input.purchase;
  // Store details and fonts are left unset because a4Section fills them. A purchase without a
  // supplier still gets a generic party name here, with an empty phone.
  const DocumentHeader header{
      .title = purchase.isReturn ? QStringLiteral("مرتجع مشتريات") : QStringLiteral("فاتورة مشتريات"),
      .subtitle = QStringLiteral("فاتورة رقم: ") + invoiceNumber(purchase),
      .partyLabel = QStringLiteral("المورد"),
      .partyName = input.supplier ? input.supplier->name : QStringLiteral("مورد عام"),
      .partyPhone = input.supplier ? input.supplier->phone : QString(),
      .dateValue = SmartFormatter::formatDateTime(purchase.date),
      .dateLabel = QStringLiteral("تاريخ الفاتورة"),
      .extraLabel = QStringLiteral("طريقة الدفع"),
      .extraValue = DocumentBlocks::getPaymentTypeText(purchase.paymentType),
      .creatorName = purchase.createdByName,
  };
  // The total is passed net of the discount: 90 with a discount of 10 prints a gross of 100.
  // Payment rows stay on, as the default of InvoiceTotals.
  const DocumentSection section = InvoiceBlocks(m_resources)
                                      .a4Section(header, ReceiptBlocks::purchaseReceiptItemRows(input.lines, m_units),
                                                 QStringLiteral("الاجمالي"), 3.0,
                                                 {.total = purchase.total,
                                                  .discount = purchase.discount,
                                                  .amountPaid = purchase.amountPaid,
                                                  .balance = balanceOf(input)});
  return Document{QStringLiteral("Purchase_Invoice_") + invoiceNumber(purchase), {section}};
}

Document PurchaseDocumentLayout::thermalReceipt(const PurchaseDocumentInput& input) const {
  const PurchaseModel& purchase = input.purchase;
  const ReceiptBlocks receipt(m_resources.settings);
  // Any paper size other than 80 gets the smaller fonts below.
  const bool wide = m_resources.settings.thermalPaperSize == 80;
  const DocumentFont& roll = m_resources.roll;
  const DocumentFont& bold = m_resources.bold;

  QList<BlockPtr> body{
      line(m_resources.branding.shopName, {bold, 14}),
      line(purchase.isReturn ? QStringLiteral("مرتجع مشتريات") : QStringLiteral("فاتورة مشتريات"), {roll, 10}),
  };
  // A missing supplier is passed as no name, so the roll drops the party row where the A4 page
  // prints a generic one.
  body << InvoiceBlocks::thermalHeading(
      {.date = purchase.date,
       .number = invoiceNumber(purchase),
       .createdBy = purchase.createdByName,
       .partyLabel = QStringLiteral("المورد: "),
       .partyName = input.supplier ? std::optional(input.supplier->name) : std::nullopt},
      roll, bold);
  body << ReceiptBlocks::buildThermalItemsTable(
      bold, roll, ReceiptBlocks::purchaseReceiptItemRows(input.lines, m_units), m_resources.settings.thermalPaperSize);
  // These rows go in before the total so the figures read downwards as a sum, such as 100, less
  // 10, then 90.
  if (purchase.discount > 0)
    body << InvoiceBlocks::thermalDiscount(purchase.total, purchase.discount, {roll, wide ? 11.0 : 9.0});
  body << GapBlock::vertical(2)
       << ReceiptBlocks::buildThermalRow(QStringLiteral("الإجمالي:"), {bold, wide ? 12.0 : 10.0},
                                         SmartFormatter::format(purchase.total), {bold, wide ? 14.0 : 10.0});
  if (purchase.amountPaid > 0)
    body << GapBlock::vertical(2)
         << ReceiptBlocks::buildThermalRow(QStringLiteral("المدفوع:"), {roll, 9},
                                           SmartFormatter::format(purchase.amountPaid), {roll, 9});
  if (const std::optional<PrintedBalance> balance = balanceOf(input))
    body << InvoiceBlocks::thermalBalance(*balance, roll, bold, QStringLiteral("الرصيد المتبقي:"));
  // This is the time of printing, not the purchase date shown in the heading, so two prints of one
  // purchase can differ here.
  body << GapBlock::vertical(10)
       << line(SmartFormatter::formatDateTime(DateTime::fromQDateTime(Clock::now())), {roll, 8})
       << GapBlock::vertical(4) << receipt.buildThermalFooter(bold, 8, true) << GapBlock::vertical(10);

  DocumentSection section{receipt.thermalPageFormat()};
  section.body = {std::make_shared<ColumnBlock>(body, ColumnOptions{.cross = CrossAlign::Center})};
  return Document{QStringLiteral("Purchase_Receipt_") + invoiceNumber(purchase), {section}};
}
