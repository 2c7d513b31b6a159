#pragma once

#include <QString>

#include "app_export.h"
#include "presentation/frame/invoice_list_model.h"

struct PurchaseModel;
struct SaleModel;

// What a register knows of an invoice beyond the invoice itself, written for its card.
struct RegisterCardParts {
  QString date;
  QString amount;
  QString person;
  QString badge;
  bool deletable = false;
};

// The card of an invoice in its register (the sales history, the purchases register), one body for both kinds: the
// title with the invoice's number, marked when cancelled; the accent and the leading icon by its state before its
// payment; the discount when there is one and the count of its lines.
namespace RegisterCard {
APP_EXPORT InvoiceCard of(const SaleModel& sale, RegisterCardParts parts);
APP_EXPORT InvoiceCard of(const PurchaseModel& purchase, RegisterCardParts parts);
}  // namespace RegisterCard
