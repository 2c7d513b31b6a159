/*
 * Derives the shown type by ordered tests, the stored "partial" first. For 100 due, 40 paid gives
 * "partial", 0 paid "credit" and 100 paid "cash".
 */
#include "data/models/invoices/payment_type.h"

QString effectivePaymentType(const QString& storedType, double amountDue, double amountPaid) {
  const QString cash = QStringLiteral("cash");
  const QString credit = QStringLiteral("credit");
  const QString partial = QStringLiteral("partial");
  if (storedType == partial) return partial;
  if (amountPaid > 0 && amountPaid < amountDue) return partial;
  // A stored credit with nothing due stays credit, whereas a stored cash one with nothing due
  // stays cash.
  if (storedType == credit) return amountDue > 0 && amountPaid >= amountDue ? cash : credit;
  return amountPaid <= 0 && amountDue > 0 ? credit : cash;
}
