#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "services/documents/document_resources.h"
#include "services/documents/invoice_balance.h"
#include "services/documents/layout/block.h"
#include "services/documents/thermal_item_row.h"

// The figures of an invoice's totals. `total` is net of `discount`.
struct APP_EXPORT InvoiceTotals {
  double total = 0;
  double discount = 0;
  double amountPaid = 0;
  bool showsPayment = true;  // a quotation is not a debt: no payment rows
  std::optional<PrintedBalance> balance;
};

// The body the A4 sale and purchase invoices share: the lines' table and the totals box. The gross row is the sum
// of the printed lines (total + discount) and the discount row gross − total.
class APP_EXPORT InvoiceBlocks {
 public:
  explicit InvoiceBlocks(const DocumentResources& resources) : m_resources(resources) {}

  // Columns leftmost first: total, price, quantity, unit, product (at the reading start).
  BlockPtr itemsTable(const QList<ThermalItemRow>& rows, const QString& totalHeader, qreal productFlex) const;
  BlockPtr totalsBox(const InvoiceTotals& totals) const;
  // The roll receipts' balance block: a dashed rule, then the balance before and after.
  static BlockPtr thermalBalance(const PrintedBalance& balance, const DocumentFont& rollFont,
                                 const DocumentFont& boldFont, const QString& afterLabel);

 private:
  QString amount(double value) const;

  const DocumentResources& m_resources;
};
