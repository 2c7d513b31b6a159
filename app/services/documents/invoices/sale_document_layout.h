#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"
#include "services/documents/blocks/document_resources.h"
#include "services/documents/layout/document.h"

class UnitFormatter;

// One sale, return or quotation as its documents read it. `previousBalance` is the customer's balance before the
// invoice as the sale stored it, passed by the caller when the store shows balances on invoices; none prints no
// balance rows (see PrintedBalance).
struct APP_EXPORT SaleDocumentInput {
  std::optional<PersonModel> customer;
  QList<SaleItemModel> lines;
  std::optional<double> previousBalance;
  SaleModel sale;
};

// The documents a customer takes home from a sale: the A4 invoice, the roll receipt, the roll quotation and the
// text message. Lines returned in full are left out; the others print net of their returns, in cartons or pieces as
// the unit formatter shows them. Layout only: the caller loads the resources and saves or sends the result.
class APP_EXPORT SaleDocumentLayout {
 public:
  SaleDocumentLayout(DocumentResources resources, const UnitFormatter& units)
      : m_resources(std::move(resources)), m_units(units) {}

  Document invoice(const SaleDocumentInput& input) const;
  Document thermalReceipt(const SaleDocumentInput& input) const;
  // The quotation's lines at their quoted prices, as entered.
  Document thermalQuotation(const std::optional<PersonModel>& customer, const QList<SaleItemModel>& lines,
                            const SaleModel& quotation) const;
  // The invoice as a message, each line ending in a newline; the currency symbol follows every amount.
  static QString text(const SaleDocumentInput& input, const QString& currencySymbol);

 private:
  DocumentResources m_resources;
  const UnitFormatter& m_units;
};
