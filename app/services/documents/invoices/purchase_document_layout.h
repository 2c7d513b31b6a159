#pragma once

#include <QList>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/invoices/purchase_item_model.h"
#include "data/models/invoices/purchase_model.h"
#include "services/documents/blocks/document_resources.h"
#include "services/documents/layout/document.h"

class UnitFormatter;

// One purchase or purchase return as its documents read it; `previousBalance` as for a sale (PrintedBalance).
struct APP_EXPORT PurchaseDocumentInput {
  QList<PurchaseItemModel> lines;
  std::optional<double> previousBalance;
  PurchaseModel purchase;
  std::optional<PersonModel> supplier;
};

// The documents of a purchase: the A4 invoice and the roll receipt, the lines at their cost prices net of returns.
class APP_EXPORT PurchaseDocumentLayout {
 public:
  PurchaseDocumentLayout(DocumentResources resources, const UnitFormatter& units)
      : m_resources(std::move(resources)), m_units(units) {}

  Document invoice(const PurchaseDocumentInput& input) const;
  Document thermalReceipt(const PurchaseDocumentInput& input) const;
  // The supplier's number when the purchase has one, else the start of its id.
  static QString invoiceNumber(const PurchaseModel& purchase);

 private:
  DocumentResources m_resources;
  const UnitFormatter& m_units;
};
