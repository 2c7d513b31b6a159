#pragma once

#include <QList>
#include <optional>

#include "core/utils/date_time.h"
#include "core/utils/period.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/invoices/purchase_item_model.h"
#include "data/models/invoices/purchase_model.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"
#include "services/rules/account_statement.h"

// What a person's account documents are laid out from, as the account screens hand it over.

// A customer's or supplier's statement: the statement as the one rule built it (AccountStatements::build: the
// opening balance before the period, the dated lines oldest first, the returns newest first and the recalculated
// final balance) and the period it covers (none at either end: the whole account).
struct StatementReportInput {
  PersonModel person;
  bool isSupplier = false;
  std::optional<DateTime> start;
  std::optional<DateTime> end;
  AccountStatement statement;

  // The statement of `period` (none: the whole account). A period ends before its `end`, so the last day printed is
  // the one before it.
  static StatementReportInput of(PersonModel person, bool isSupplier, const std::optional<Period>& period,
                                 AccountStatement statement) {
    StatementReportInput input{std::move(person), isSupplier, std::nullopt, std::nullopt, std::move(statement)};
    if (period) {
      input.start = DateTime::fromQDateTime(period->start);
      if (period->end) input.end = DateTime::fromQDateTime(period->end->addMSecs(-1));
    }
    return input;
  }
};

// Invoices the user picked on a customer's or a supplier's account, each with its lines, in the order to print.
struct SaleWithLines {
  SaleModel sale;
  QList<SaleItemModel> lines;
};
struct PurchaseWithLines {
  PurchaseModel purchase;
  QList<PurchaseItemModel> lines;
};
struct CustomerInvoicesInput {
  PersonModel customer;
  QList<SaleWithLines> invoices;
};
struct SupplierInvoicesInput {
  PersonModel supplier;
  QList<PurchaseWithLines> invoices;
};
