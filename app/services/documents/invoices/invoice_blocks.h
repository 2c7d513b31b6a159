#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "services/documents/blocks/document_header.h"
#include "services/documents/blocks/document_resources.h"
#include "services/documents/blocks/thermal_item_row.h"
#include "services/documents/invoices/invoice_balance.h"
#include "services/documents/layout/block.h"
#include "services/documents/layout/document.h"

// The figures of an invoice's totals. `total` is net of `discount`.
struct APP_EXPORT InvoiceTotals {
  double total = 0;
  double discount = 0;
  double amountPaid = 0;
  bool showsPayment = true;  // a quotation is not a debt: no payment rows
  std::optional<PrintedBalance> balance;
};

// The roll receipt's rows under its title: date and number, who made it, and the party when there is one.
struct APP_EXPORT ThermalHeading {
  DateTime date;
  QString number;
  std::optional<QString> createdBy;
  QString partyLabel;  // with its colon, e.g. "العميل: "
  std::optional<QString> partyName;
};

// What the sale and purchase invoices share: on A4 the page header, the lines' table and the totals box (the gross
// row is the sum of the printed lines, total + discount, and the discount row gross − total); on the roll the
// heading rows and the discount rows.
class APP_EXPORT InvoiceBlocks {
 public:
  explicit InvoiceBlocks(const DocumentResources& resources) : m_resources(resources) {}

  // The A4 invoice's section. `header` brings the invoice's own items (title, party, date, payment, creator); the
  // store's details and the fonts are filled here.
  DocumentSection a4Section(DocumentHeader header, const QList<ThermalItemRow>& rows, const QString& totalHeader,
                            qreal productFlex, const InvoiceTotals& totals) const;

  // Columns leftmost first: total, price, quantity, unit, product (at the reading start).
  BlockPtr itemsTable(const QList<ThermalItemRow>& rows, const QString& totalHeader, qreal productFlex) const;
  BlockPtr totalsBox(const InvoiceTotals& totals) const;
  // The roll receipts' balance block: a dashed rule, then the balance before and after.
  static BlockPtr thermalBalance(const PrintedBalance& balance, const DocumentFont& rollFont,
                                 const DocumentFont& boldFont, const QString& afterLabel);
  // A divider, then the heading's rows.
  static QList<BlockPtr> thermalHeading(const ThermalHeading& heading, const DocumentFont& rollFont,
                                        const DocumentFont& boldFont);
  // The gross (total + discount) and the discount, printed above the total of a discounted receipt.
  static QList<BlockPtr> thermalDiscount(double total, double discount, const TextStyle& style);

 private:
  QString amount(double value) const;

  const DocumentResources& m_resources;
};
