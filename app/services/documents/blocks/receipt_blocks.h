#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/models/invoices/purchase_item_model.h"
#include "data/models/invoices/sale_item_model.h"
#include "services/documents/blocks/document_settings.h"
#include "services/documents/blocks/thermal_item_row.h"
#include "services/documents/layout/block.h"
#include "services/documents/layout/page_format.h"
#include "services/documents/layout/text_block.h"

class UnitFormatter;

// The blocks of the roll receipts; the paper size and the footer line come from the settings it is made with.
class APP_EXPORT ReceiptBlocks {
 public:
  explicit ReceiptBlocks(DocumentSettings settings) : m_settings(std::move(settings)) {}

  PageFormat thermalPageFormat(qreal verticalMargin = 6) const;
  static BlockPtr divider();
  // The setting's footer line (its default when blank), bold, grey.
  BlockPtr buildThermalFooter(const DocumentFont& boldFont, qreal size, bool centred) const;
  // A label at the right edge and a value at the left edge; no value puts the label alone at the right edge.
  static BlockPtr buildThermalRow(const QString& label, const TextStyle& labelStyle,
                                  const std::optional<QString>& value = {}, const TextStyle& valueStyle = {});
  static BlockPtr buildThermalItemsTable(const DocumentFont& headerFont, const DocumentFont& cellFont,
                                         const QList<ThermalItemRow>& items, int paperSize);
  // Lines of a sale or purchase as item rows: lines returned in full are left out, the rest net of returns, shown
  // by the caller's unit formatter (which knows the lines' products).
  static QList<ThermalItemRow> saleReceiptItemRows(const QList<SaleItemModel>& lines, const UnitFormatter& units);
  static QList<ThermalItemRow> purchaseReceiptItemRows(const QList<PurchaseItemModel>& lines,
                                                       const UnitFormatter& units);

 private:
  DocumentSettings m_settings;
};
