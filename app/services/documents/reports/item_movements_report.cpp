/*
 * Lays out one product's stock ledger as a document with a single section. layOut walks the
 * movements in the order given, takes each balance from the caller's hash instead of adding up
 * quantities, and sends the type and quantity through the two helpers for their printed form.
 * Cells, headers and widths are matched by position only, so a change to one of the five columns
 * has to be made in all three lists.
 */
#include "services/documents/reports/item_movements_report.h"

#include "core/clock.h"
#include "core/utils/formatters.h"
#include "services/documents/blocks/pdf_text.h"
#include "services/documents/blocks/report_blocks.h"

// Matches the stored type exactly, case included. A type outside the table still prints, with its
// raw text in brackets: "gift" becomes "أخرى (gift)".
QString ItemMovementsReport::movementKind(const QString& type) {
  static const QHash<QString, QString> kKinds{
      {QStringLiteral("sale"), QStringLiteral("مبيعات")},
      {QStringLiteral("purchase"), QStringLiteral("مشتريات")},
      {QStringLiteral("sale_return"), QStringLiteral("مرتجع مبيعات")},
      {QStringLiteral("purchase_return"), QStringLiteral("مرتجع مشتريات")},
      {QStringLiteral("adjustment"), QStringLiteral("تسوية جردية")},
      {QStringLiteral("opening_balance"), QStringLiteral("رصيد افتتاحي")},
      {QStringLiteral("sale_delete"), QStringLiteral("إلغاء بيع")},
      {QStringLiteral("purchase_delete"), QStringLiteral("إلغاء شراء")},
      {QStringLiteral("transfer"), QStringLiteral("تحويل مخزني")},
  };
  return kKinds.value(type, QStringLiteral("أخرى (") + type + QLatin1Char(')'));
}

// Only the plus is added here: a negative figure already carries its minus from the formatter, and
// zero stays bare.
QString ItemMovementsReport::signedQuantity(double quantity) {
  const QString figure = SmartFormatter::formatFixed(quantity, 1);
  return quantity > 0 ? QLatin1Char('+') + figure : figure;
}

Document ItemMovementsReport::layOut(const DocumentResources& resources, const MovementsReportInput& input) {
  const ReportBlocks blocks(resources);
  const QString& name = input.product.name;
  QList<QStringList> rows;
  rows.reserve(input.movements.size());
  for (const ItemMovementModel& movement : input.movements) {
    // A movement without an id, or whose id is not in the hash, prints a balance of 0.0, which
    // looks like a real zero; the caller has to supply a balance for each movement.
    rows << QStringList{SmartFormatter::formatFixed(input.balances.value(movement.id.value_or(QString()), 0), 1),
                        SmartFormatter::format(movement.price), signedQuantity(movement.quantity),
                        fixArabic(movementKind(movement.type)), SmartFormatter::formatDateTime(movement.date)};
  }
  DocumentSection section = blocks.pages(
      {.title = QStringLiteral("تقرير حركة صنف"),
       .subtitle = input.warehouseName ? name + QStringLiteral(" (") + *input.warehouseName + QLatin1Char(')') : name,
       .partyLabel = QStringLiteral("اسم الصنف"),
       .partyName = name,
       .dateLabel = QStringLiteral("تاريخ الطباعة"),
       .dateValue = SmartFormatter::formatDate(DateTime::fromQDateTime(Clock::now()))});
  const QList<TableColumn> widest(5, TableColumn::widest());
  section.body = {blocks.table(widest,
                               {QStringLiteral("الرصيد"), QStringLiteral("السعر"), QStringLiteral("الكمية"),
                                QStringLiteral("الحركة"), QStringLiteral("التاريخ")},
                               rows)};
  return Document{QStringLiteral("Item_Movements_") + name, {section}};
}
