#pragma once

#include <QString>
#include <optional>

#include "app_export.h"

// What a cash-box voucher says of its row: the statement taken from the row's title, the invoice number it names,
// its notes without the ids the program writes into them, and the kind of voucher. Pure text rules.
class APP_EXPORT VoucherText {
 public:
  // Everything after the title's first colon, without a leading party name (and the "-" or ":" after it); the
  // whole title when it has no colon.
  static QString statement(const QString& title, const std::optional<QString>& partyName);
  // The invoice number given, else the first one the title names after an invoice word; none when neither is
  // usable ("---" is none).
  static std::optional<QString> invoiceNumber(const QString& title, const std::optional<QString>& given = {});
  // The roll voucher's statement: a placeholder statement of a sale or purchase payment says which invoice it pays.
  static QString paymentStatement(const QString& statement, const QString& type,
                                  const std::optional<QString>& invoiceNumber);
  // Notes worth printing: without ids, not a repeat of the statement; a payment method word is labelled.
  static std::optional<QString> cleanNotes(const std::optional<QString>& notes, const QString& statement);
  // The roll voucher's title by the row's type, returns included; any other row by the sign of its amount.
  static QString thermalKind(const QString& type, double amount);
  // The A5 voucher's title: sales and purchases by type, any other row by the sign of its amount.
  static QString a5Kind(const QString& type, double amount);
};
