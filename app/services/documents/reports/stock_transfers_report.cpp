/*
 * Lays out the log of stock transfers as one table in a single section, one row per transfer in
 * the order given. For each transfer, layOut gathers the items' quantities and names into two
 * parallel lists, which lines() turns into multi-line cells.
 */
#include "services/documents/reports/stock_transfers_report.h"

#include "core/clock.h"
#include "core/utils/formatters.h"
#include "services/documents/blocks/pdf_text.h"
#include "services/documents/blocks/report_blocks.h"

namespace {
// Printed for a product or warehouse name that is absent; a name that is present but empty is
// printed as it is.
const QString kUnknown = QStringLiteral("غير معروف");

// Each line normalised on its own so that the breaks between them survive.
QString lines(const QStringList& texts) {
  // The line separator breaks the line inside the cell, so one string can carry a whole list of
  // items.
  QStringList normalised;
  for (const QString& text : texts) normalised << fixArabic(text);
  return normalised.join(QChar::LineSeparator);
}
}  // namespace

Document StockTransfersReport::layOut(const DocumentResources& resources, const QList<StockTransferModel>& transfers) {
  const ReportBlocks blocks(resources);
  QList<QStringList> rows;
  rows.reserve(transfers.size());
  for (const StockTransferModel& transfer : transfers) {
    QStringList quantities;
    QStringList products;
    for (const StockTransferItemModel& item : transfer.items) {
      quantities << SmartFormatter::formatQuantity(item.quantity);
      // An item without a name gets the placeholder instead of being skipped: both lists must grow
      // by one per item, or the names below it would move up beside the wrong quantities.
      products << item.productName.value_or(kUnknown);
    }
    // The six cells follow the order of the headers passed to the table below, and nothing but
    // position links them.
    rows << QStringList{SmartFormatter::formatDate(transfer.date),
                        fixArabic(transfer.notes),
                        fixArabic(transfer.toWarehouseName.value_or(kUnknown)),
                        fixArabic(transfer.fromWarehouseName.value_or(kUnknown)),
                        lines(quantities),
                        lines(products)};
  }
  DocumentSection section =
      blocks.pages({.title = QStringLiteral("سجل التحويلات المخزنية"),
                    .partyLabel = QStringLiteral("إجمالي التحويلات"),
                    .partyName = QString::number(transfers.size()),
                    .dateLabel = QStringLiteral("تاريخ الطباعة"),
                    .dateValue = SmartFormatter::formatDateTime(DateTime::fromQDateTime(Clock::now()))},
                   30);
  section.body = {blocks.table(QList<TableColumn>(6, TableColumn::flex(1)),
                               {QStringLiteral("التاريخ"), QStringLiteral("ملاحظات"), QStringLiteral("إلى مخزن"),
                                QStringLiteral("من مخزن"), QStringLiteral("الكمية"), QStringLiteral("الصنف")},
                               rows, {.bodySize = 9})};
  return Document{QStringLiteral("Stock_Transfers_Report_") + ReportBlocks::stamp(), {section}};
}
