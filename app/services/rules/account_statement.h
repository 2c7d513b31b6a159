#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "core/utils/period.h"

// An account statement, customer's or supplier's: dated lines that each move the balance by credit - debit (for a
// supplier credit is what the store owes more, for a customer what the customer owes more), the opening balance
// before a period, and the invoices returned in full as a table of their own. One rule gives the opening balance
// and the lines, so for any period opening + lines = final, and over the whole history the final is the balance
// the store recalculates.
struct APP_EXPORT StatementItemModel {
  DateTime date;
  QString description;
  QString kind;
  double credit = 0;
  double debit = 0;

  double change() const { return credit - debit; }
};

struct APP_EXPORT StatementReturnModel {
  DateTime date;
  QString invoiceNumber;
  QString label;
  double value = 0;
  QString settlementMethod;
};

struct APP_EXPORT AccountStatement {
  double opening = 0;
  QList<StatementItemModel> items;      // oldest first
  QList<StatementReturnModel> returns;  // newest first
  double final = 0;
};

namespace StatementKinds {
inline const QString kInvoice = QStringLiteral("فاتورة");
inline const QString kDebtIncrease = QStringLiteral("زيادة مديونية");
inline const QString kReturn = QStringLiteral("مرتجع");
inline const QString kInvoicePayment = QStringLiteral("سداد فاتورة");
inline const QString kPayment = QStringLiteral("دفعة");
inline const QString kSettlementDiscount = QStringLiteral("خصم تسوية");
inline const QString kDebtDecrease = QStringLiteral("تخفيض مديونية");
inline const QString kCashRefund = QStringLiteral("استرداد نقدي");

// Lines of the same moment: invoices first, then debt increases, returns, payments, and refunds last.
APP_EXPORT int priority(const QString& kind);
}  // namespace StatementKinds

namespace AccountStatements {

// A line of `change` (by its sign on the credit or the debit side); none for a change of nothing.
APP_EXPORT std::optional<StatementItemModel> line(const DateTime& date, const QString& description, const QString& kind,
                                                  double change);

// The balance just before `moment`: the opening balance and every line dated earlier.
APP_EXPORT double balanceBefore(double openingBalance, const QList<StatementItemModel>& items, const DateTime& moment);

// The statement of the whole history (no period) or of `period`: the opening balance before its start, its lines in
// order, its returns (by their date) newest first, and the final balance. Lines of at most 0.001 are counted in the
// opening and the final but not listed, so the final is the stored balance even where such rows exist.
APP_EXPORT AccountStatement build(double openingBalance, QList<StatementItemModel> items,
                                  QList<StatementReturnModel> returns, const std::optional<Period>& period);

}  // namespace AccountStatements
