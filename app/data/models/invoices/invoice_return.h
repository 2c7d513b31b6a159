#pragma once

#include <QJsonArray>
#include <QList>

#include "app_export.h"
#include "core/utils/date_time.h"

// One return of an invoice, full or partial, as it was made: when, and what it took back. An invoice keeps its
// returns in the order they were made (document key "returns"), so that every figure counts each on its own day and
// the invoice's day keeps what it was made with: what it still holds plus what its returns took back.
struct APP_EXPORT InvoiceReturn {
  DateTime at = DateTime::now();
  double value = 0;   // what it took off the invoice's total, its share of the discount included
  double profit = 0;  // of a sale, the profit it took back by the one profit rule; 0 for a purchase
  double paid = 0;    // the part of the value refunded in cash; the rest came off what was owed
  bool full = false;  // the invoice's whole remainder went back

  friend bool operator==(const InvoiceReturn&, const InvoiceReturn&) = default;

  // Entries without a readable time are left out.
  static QList<InvoiceReturn> listFrom(const QJsonArray& list);
  static QJsonArray toList(const QList<InvoiceReturn>& returns);
};
