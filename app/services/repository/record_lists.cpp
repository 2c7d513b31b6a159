/*
 * Comparators that sort vault rows newest first and products and persons by ascending name.
 */
#include "services/repository/record_lists.h"

namespace RecordLists {

bool ledgerOrder(const VaultTransactionModel& a, const VaultTransactionModel& b) {
  if (a.date != b.date) return a.date > b.date;
  // A missing id counts as empty and so comes last.
  return a.id.value_or(QString()) > b.id.value_or(QString());
}

bool byName(const ProductModel& a, const ProductModel& b) {
  return a.name < b.name;
}

bool byName(const PersonModel& a, const PersonModel& b) {
  return a.name < b.name;
}

}  // namespace RecordLists
