/*
 * Derives the wording of a voucher from a row's title, type, amount and notes by plain string
 * rules, with no state kept between calls. The statement cut from the title is what the payment
 * wording and the notes filter take as input, so it has to be worked out before them. The invoice
 * number found here can likewise be passed on to the payment wording.
 */
#include "services/documents/invoices/voucher_text.h"

#include <QRegularExpression>

QString VoucherText::statement(const QString& title, const std::optional<QString>& partyName) {
  QString result = title;
  // With party "Ali", the title "Receipt: Ali - cash advance" becomes "Ali - cash advance" here,
  // then "- cash advance", then "cash advance".
  if (const qsizetype colon = title.indexOf(QLatin1Char(':')); colon >= 0) result = title.mid(colon + 1).trimmed();
  if (partyName && !partyName->isEmpty() && result.startsWith(*partyName)) {
    result = result.mid(partyName->size()).trimmed();
    if (result.startsWith(QLatin1Char('-')) || result.startsWith(QLatin1Char(':'))) result = result.mid(1).trimmed();
  }
  return result;
}

std::optional<QString> VoucherText::invoiceNumber(const QString& title, const std::optional<QString>& given) {
  const auto usable = [](const QString& number) { return !number.isEmpty() && number != QLatin1String("---"); };
  if (given && usable(*given)) return given;
  // Only the first match counts. In "فاتورة مبيعات 125" the word فاتورة is followed by another
  // word, so the match moves on to مبيعات and captures 125. The captured set includes hyphens, so
  // "---" can match too and must pass the same check as a given number.
  static const QRegularExpression pattern(QStringLiteral("(?:فاتورة|مبيعات|مشتريات|بيع|شراء)\\s*#?([A-Za-z0-9\\-_]+)"));
  const QRegularExpressionMatch match = pattern.match(title);
  if (match.hasMatch() && usable(match.captured(1))) return match.captured(1);
  return std::nullopt;
}

QString VoucherText::paymentStatement(const QString& statement, const QString& type,
                                      const std::optional<QString>& invoiceNumber) {
  // The two sale and purchase phrases must match exactly, while "---" counts anywhere in the
  // statement.
  const bool placeholder = statement.contains(QLatin1String("---")) || statement == QStringLiteral("عملية بيع") ||
                           statement == QStringLiteral("عملية شراء");
  if (!placeholder) return statement;
  QString paid;
  if (type == QLatin1String("sale") || type == QLatin1String("sale_return"))
    paid = QStringLiteral("سداد فاتورة مبيعات");
  else if (type == QLatin1String("purchase") || type == QLatin1String("purchase_return"))
    paid = QStringLiteral("سداد فاتورة مشتريات");
  else
    return statement;
  return invoiceNumber ? paid + QLatin1Char(' ') + *invoiceNumber : paid;
}

std::optional<QString> VoucherText::cleanNotes(const std::optional<QString>& notes, const QString& statement) {
  if (!notes) return std::nullopt;
  // The id of the invoice or expense a row belongs to is written into its notes; it means nothing on paper.
  static const QRegularExpression id(
      QStringLiteral("[\\s\\-]*[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}[\\s\\-]*"));
  QString cleaned = notes->trimmed();
  // Compared before the id is removed as well as after: a statement that itself holds an id equals
  // the notes only at this point.
  if (cleaned.isEmpty() || cleaned == statement) return std::nullopt;
  cleaned = cleaned.remove(id).trimmed();
  if (cleaned.isEmpty() || cleaned == statement) return std::nullopt;
  if (cleaned == QStringLiteral("نقداً") || cleaned == QStringLiteral("شبكة") || cleaned == QStringLiteral("فيزا"))
    return QStringLiteral("طريقة الدفع: ") + cleaned;
  return cleaned;
}

QString VoucherText::thermalKind(const QString& type, double amount) {
  if (type == QLatin1String("sale")) return QStringLiteral("سند قبض (مبيعات)");
  if (type == QLatin1String("purchase")) return QStringLiteral("سند صرف (مشتريات)");
  if (type == QLatin1String("sale_return")) return QStringLiteral("سند صرف (مرتجع مبيعات)");
  if (type == QLatin1String("purchase_return")) return QStringLiteral("سند قبض (مرتجع مشتريات)");
  // An amount of zero counts as money paid out.
  return amount > 0 ? QStringLiteral("سند قبض") : QStringLiteral("سند صرف");
}

QString VoucherText::a5Kind(const QString& type, double amount) {
  // The empty type matches no case in thermalKind, so the sign alone decides and the title carries
  // no mention of a return.
  if (type == QLatin1String("sale_return") || type == QLatin1String("purchase_return")) return thermalKind({}, amount);
  return thermalKind(type, amount);
}
