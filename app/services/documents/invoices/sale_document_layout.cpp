/*
 * Lays out a sale, return or quotation as an A4 invoice, a roll receipt, a roll quotation or a
 * plain text message. The A4 path hands a header and totals to InvoiceBlocks, the two roll paths
 * append blocks in print order to one centred column, and the message is built by appending to a
 * string. The invoice, receipt and message share one helper that decides whether balance rows
 * appear, so they agree on it. The quotation flag switches payment and balance rows off, because
 * an offer creates no debt. Results are returned to the caller and nothing is stored between
 * calls.
 */
#include "services/documents/invoices/sale_document_layout.h"

#include "core/utils/formatters.h"
#include "core/utils/money.h"
#include "services/documents/blocks/document_blocks.h"
#include "services/documents/blocks/pdf_text.h"
#include "services/documents/blocks/receipt_blocks.h"
#include "services/documents/invoices/invoice_blocks.h"
#include "services/documents/layout/column_block.h"
#include "services/documents/layout/gap_block.h"
#include "services/documents/layout/text_block.h"
#include "services/rules/unit_formatter.h"

namespace {
// Used on the A4 page when the sale has no customer; the roll papers leave the party row out
// instead.
const QString kWalkInCustomer = QStringLiteral("عميل نقدًا");
const QString kCustomerLabel = QStringLiteral("العميل: ");

// What the invoice leaves owing: a return moves the customer's balance the other way.
double leftOwing(const SaleModel& sale) {
  // A total of 300 with 120 paid leaves 180. On a return the same figures give -180, since the
  // balance drops by what was not refunded in cash.
  const double remaining = sale.total - sale.amountPaid;
  return sale.isReturn ? -remaining : remaining;
}

// Balance rows need a customer whose balance the sale stored; a quotation is not a debt.
std::optional<PrintedBalance> balanceOf(const SaleDocumentInput& input) {
  // The quotation flag is tested before any stored figure is read, so a quotation that names a
  // customer and carries balances still prints none.
  if (!input.customer || input.sale.isQuotation) return std::nullopt;
  return PrintedBalance::of(input.previousBalance, input.sale.balanceAfter, leftOwing(input.sale));
}

// Every centred line of the roll papers passes through fixArabic here, so callers hand over the
// raw text.
BlockPtr line(const QString& value, const TextStyle& style) {
  return std::make_shared<TextBlock>(fixArabic(value), style, TextOptions{.align = TextAlign::Center});
}

// A store line of the roll receipts; a store without it prints none.
void addStoreLine(QList<BlockPtr>& body, const QString& label, const QString& value, const TextStyle& style) {
  // The placeholder "---" counts as absent, like an empty value. The gap is added together with
  // the line, so a skipped detail leaves no blank space on the roll.
  if (value.isEmpty() || value == QLatin1String("---")) return;
  body << GapBlock::vertical(2) << line(label + value, style);
}
}  // namespace

Document SaleDocumentLayout::invoice(const SaleDocumentInput& input) const {
  const SaleModel& sale = input.sale;
  const QString title = sale.isReturn      ? QStringLiteral("مرتجع مبيعات")
                        : sale.isQuotation ? QStringLiteral("عرض سعر")
                                           : QStringLiteral("فاتورة مبيعات");
  // For a quotation the date label changes and the payment value is left empty, as no payment has
  // been agreed. Fonts and store details are filled later by a4Section.
  const DocumentHeader header{
      .title = title,
      .subtitle = QStringLiteral("فاتورة رقم: ") + sale.displayInvoiceNumber(),
      .partyLabel = QStringLiteral("العميل"),
      .partyName = input.customer ? input.customer->name : kWalkInCustomer,
      .partyPhone = input.customer ? input.customer->phone : QString(),
      .dateValue = SmartFormatter::formatDateTime(sale.date),
      .dateLabel = sale.isQuotation ? QStringLiteral("تاريخ العرض") : QStringLiteral("تاريخ الفاتورة"),
      .extraLabel = QStringLiteral("طريقة الدفع"),
      .extraValue =
          sale.isQuotation ? QString() : DocumentBlocks::getPaymentTypeText(sale.paymentType, sale.paymentMethod),
      .creatorName = sale.createdByName,
  };
  // A quotation switches off the payment rows explicitly, and balanceOf gives it no balance, so
  // its totals come down to the amounts offered. The gross is derived from the net total: 270 with
  // a discount of 30 prints 300.
  const DocumentSection section =
      InvoiceBlocks(m_resources)
          .a4Section(header, ReceiptBlocks::saleReceiptItemRows(input.lines, m_units), QStringLiteral("الإجمالي"), 2.7,
                     {.total = sale.total,
                      .discount = sale.discount,
                      .amountPaid = sale.amountPaid,
                      .showsPayment = !sale.isQuotation,
                      .balance = balanceOf(input)});
  // The name is built from the id rather than the displayed number; a sale without an id leaves
  // just the prefix.
  return Document{QStringLiteral("Sale_Invoice_") + sale.id.value_or(QString()), {section}};
}

// Stacks the roll from top to bottom: store, title, heading, items, discount, total, payment,
// balance, footer. Payment rows depend on the quotation flag, while the balance block depends on
// balanceOf alone, so each can appear without the other.
Document SaleDocumentLayout::thermalReceipt(const SaleDocumentInput& input) const {
  const SaleModel& sale = input.sale;
  const ReceiptBlocks receipt(m_resources.settings);
  const bool wide = m_resources.settings.thermalPaperSize == 80;
  const DocumentFont& roll = m_resources.roll;
  const DocumentFont& bold = m_resources.bold;
  const Branding& store = m_resources.branding;

  QList<BlockPtr> body{line(store.shopName, {bold, 14})};
  // The shop name above is printed unconditionally; these details appear just for stores that have
  // filled them in.
  addStoreLine(body, QStringLiteral("ت: "), store.phone, {roll, 10});
  addStoreLine(body, QStringLiteral("الرقم الضريبي: "), store.taxNumber, {roll, 9});
  addStoreLine(body, QStringLiteral("السجل التجاري: "), store.crNumber, {roll, 9});
  const QString title = sale.isQuotation ? QStringLiteral("عرض سعر")
                        : sale.isReturn  ? QStringLiteral("مرتجع مبيعات")
                                         : QStringLiteral("فاتورة مبيعات");
  body << GapBlock::vertical(4) << line(title, {bold, 11})
       << InvoiceBlocks::thermalHeading(
              {.date = sale.date,
               .number = sale.displayInvoiceNumber(),
               .createdBy = sale.createdByName,
               .partyLabel = kCustomerLabel,
               .partyName = input.customer ? std::optional(input.customer->name) : std::nullopt},
              roll, bold);
  body << ReceiptBlocks::buildThermalItemsTable(bold, roll, ReceiptBlocks::saleReceiptItemRows(input.lines, m_units),
                                                m_resources.settings.thermalPaperSize);
  // The discount rows must come before the total, as they explain how the gross becomes the net:
  // 300, less 30, then 270. An undiscounted sale goes straight to its total.
  if (sale.discount > 0) body << InvoiceBlocks::thermalDiscount(sale.total, sale.discount, {roll, wide ? 11.0 : 9.0});
  body << GapBlock::vertical(2)
       << ReceiptBlocks::buildThermalRow(QStringLiteral("الإجمالي:"), {bold, wide ? 12.0 : 9.0},
                                         SmartFormatter::format(sale.total), {bold, wide ? 14.0 : 10.0});
  const TextStyle payment{roll, wide ? 10.0 : 9.0};
  if (!sale.isQuotation) {
    // A sale with nothing paid prints no zero row here; the payment type row below still tells how
    // it was settled.
    if (sale.amountPaid > 0)
      body << GapBlock::vertical(2)
           << ReceiptBlocks::buildThermalRow(QStringLiteral("المدفوع:"), payment,
                                             SmartFormatter::format(sale.amountPaid), payment);
    // The remainder is printed for partial payment only: 300 with 120 paid shows 180. A fully
    // credit sale is told apart by its type row instead, and a partial sale that has since been
    // covered prints no remainder.
    if (sale.paymentType == QLatin1String("partial") && sale.total - sale.amountPaid > 0)
      body << GapBlock::vertical(2)
           << ReceiptBlocks::buildThermalRow(QStringLiteral("المتبقي (الآجل):"), payment,
                                             SmartFormatter::format(sale.total - sale.amountPaid), payment);
    const bool credit = sale.paymentType == QLatin1String("credit");
    // A method of blanks counts as missing and prints as cash. Trimming serves the test alone; a
    // real method is printed as stored.
    const QString method = sale.paymentMethod.trimmed().isEmpty() ? QStringLiteral("نقداً") : sale.paymentMethod;
    // One row serves both cases: a credit sale shows its payment type, any other sale the way the
    // money was collected. The value is bold at the same size as its label.
    body << GapBlock::vertical(2)
         << ReceiptBlocks::buildThermalRow(credit ? QStringLiteral("نوع الدفع:") : QStringLiteral("طريقة التحصيل:"),
                                           payment, credit ? QStringLiteral("آجل") : method, {bold, payment.size});
  }
  // This stands outside the quotation check above because balanceOf already returns nothing for a
  // quotation.
  if (const std::optional<PrintedBalance> balance = balanceOf(input))
    body << InvoiceBlocks::thermalBalance(*balance, roll, bold, QStringLiteral("الرصيد الكلي المتبقي:"));
  body << GapBlock::vertical(10) << line(QStringLiteral("شكراً لتسوقكم معنا"), {roll, 9}) << GapBlock::vertical(4)
       << receipt.buildThermalFooter(bold, 8, true) << GapBlock::vertical(20);

  DocumentSection section{receipt.thermalPageFormat()};
  section.body = {std::make_shared<ColumnBlock>(body, ColumnOptions{.cross = CrossAlign::Center})};
  return Document{QStringLiteral("Sale_Receipt_") + sale.id.value_or(QString()), {section}};
}

// The offer has no payment, discount or balance rows, so it takes the customer, lines and sale
// directly instead of a SaleDocumentInput.
Document SaleDocumentLayout::thermalQuotation(const std::optional<PersonModel>& customer,
                                              const QList<SaleItemModel>& lines, const SaleModel& quotation) const {
  const ReceiptBlocks receipt(m_resources.settings);
  const DocumentFont& roll = m_resources.roll;
  const DocumentFont& bold = m_resources.bold;
  QList<BlockPtr> body{line(m_resources.branding.shopName, {bold, 14})};
  addStoreLine(body, QStringLiteral("ت: "), m_resources.branding.phone, {roll, 10});
  body << GapBlock::vertical(5) << line(QStringLiteral("عرض سعر مبدئي"), {bold, 12})
       << InvoiceBlocks::thermalHeading({.date = quotation.date,
                                         .number = quotation.displayInvoiceNumber(),
                                         .createdBy = quotation.createdByName,
                                         .partyLabel = kCustomerLabel,
                                         .partyName = customer ? std::optional(customer->name) : std::nullopt},
                                        roll, bold);
  // The test is for presence, not for a positive number, so a stored 0 would print as 0 days.
  if (quotation.validityDays)
    body << GapBlock::vertical(2)
         << line(QStringLiteral("صلاحية العرض: %1 يوم").arg(*quotation.validityDays), {roll, 9});
  // The rows are built here rather than by saleReceiptItemRows, so quantities keep the unit they
  // were entered in and returns play no part.
  QList<ThermalItemRow> rows;
  for (const SaleItemModel& item : lines) {
    // The values follow the field order of ThermalItemRow: product, unit, price, quantity, line
    // total. A missing name or unit gets a general word so the column is not left blank. A
    // quantity of 3 at 12.5 gives a line total of 37.5.
    rows.append({item.productName.isEmpty() ? QStringLiteral("منتج غير معروف") : item.productName,
                 item.unit.value_or(QStringLiteral("قطعة")), SmartFormatter::format(item.price),
                 SmartFormatter::format(item.quantity),
                 SmartFormatter::format(Money::lineTotal(item.quantity, item.price))});
  }
  body << ReceiptBlocks::buildThermalItemsTable(bold, roll, rows, m_resources.settings.thermalPaperSize)
       << ReceiptBlocks::buildThermalRow(QStringLiteral("الإجمالي:"), {bold, 12},
                                         SmartFormatter::format(quotation.total), {bold, 14})
       << GapBlock::vertical(10) << line(QStringLiteral("هذا عرض غير ملزم للطرفين"), {roll, 9}) << GapBlock::vertical(4)
       << receipt.buildThermalFooter(bold, 10, true) << GapBlock::vertical(20);
  DocumentSection section{receipt.thermalPageFormat()};
  section.body = {std::make_shared<ColumnBlock>(body, ColumnOptions{.cross = CrossAlign::Center})};
  return Document{QStringLiteral("Quotation_Receipt_") + quotation.id.value_or(QString()), {section}};
}

// Static because a message needs no fonts, paper or store details; the currency symbol therefore
// comes in as an argument.
QString SaleDocumentLayout::text(const SaleDocumentInput& input, const QString& currencySymbol) {
  const SaleModel& sale = input.sale;
  const auto amount = [&currencySymbol](double value) {
    return SmartFormatter::format(value) + QLatin1Char(' ') + currencySymbol;
  };
  const QString rule = QString(26, u'-');
  QString text = QStringLiteral("فاتورة مبيعات رقم: ") + sale.displayInvoiceNumber() + u'\n';
  text += QStringLiteral("التاريخ: ") + SmartFormatter::formatDateTime(sale.date) + u'\n';
  // The phone is nested under the customer, so a sale without one goes from the date straight to
  // the rule.
  if (input.customer) {
    text += QStringLiteral("العميل: ") + input.customer->name + u'\n';
    if (!input.customer->phone.isEmpty()) text += QStringLiteral("الهاتف: ") + input.customer->phone + u'\n';
  }
  text += rule + u'\n';
  // Net of returns, in the line's own unit; a line returned in full is no longer on the invoice.
  for (const SaleItemModel& item : input.lines) {
    // With 5 sold at 10 and 2 returned, the line reads 3 x 10 = 30. With all 5 returned the net is
    // 0 and the line is skipped.
    const double net = item.quantity - item.returnedQuantity;
    if (net <= 0) continue;
    text += item.productName + QStringLiteral(" | ") + SmartFormatter::formatQuantity(net) + QStringLiteral(" x ") +
            SmartFormatter::format(item.price) + QStringLiteral(" = ") + amount(net * item.price) + u'\n';
  }
  text += rule + u'\n';
  // The gross is rebuilt from the net total, so 90 with a discount of 10 reads 100, 10, 90.
  // Without a discount the gross and net lines show the same amount.
  text += QStringLiteral("الإجمالي: ") + amount(sale.total + sale.discount) + u'\n';
  if (sale.discount > 0) text += QStringLiteral("الخصم: ") + amount(sale.discount) + u'\n';
  text += QStringLiteral("الصافي: ") + amount(sale.total) + u'\n';
  // The paid amount belongs to this group, between the balance before and after, so a message
  // without a balance ends at the net total.
  if (const std::optional<PrintedBalance> balance = balanceOf(input)) {
    text += QStringLiteral("رصيد سابق: ") + amount(balance->previous) + u'\n';
    text += QStringLiteral("مدفوع: ") + amount(sale.amountPaid) + u'\n';
    text += QStringLiteral("الرصيد الحالي: ") + amount(balance->after) + u'\n';
  }
  return text;
}
