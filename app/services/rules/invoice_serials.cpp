/*
 * Works out the next invoice number from stored sale documents. Each document is folded into a
 * tally keyed by quotation flag and counted prefix, and the number is then read from that tally,
 * so adding has to come before asking. A serial that is not a number is only remembered while
 * adding; the error is raised when its own pair is asked for, so other pairs still get their
 * numbers.
 */
#include "services/rules/invoice_serials.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "data/models/record_map.h"

namespace InvoiceSerials {

namespace {

QString pairKey(bool isQuotation, const std::optional<QString>& countedPrefix) {
  const QString flag = isQuotation ? QStringLiteral("q") : QStringLiteral("s");
  return countedPrefix ? flag + u':' + *countedPrefix : flag;
}

}  // namespace

std::optional<QString> countedPrefix(const std::optional<QString>& prefix) {
  if (!prefix) return std::nullopt;
  const QString counted = prefix->trimmed().toUpper();
  if (counted.isEmpty()) return std::nullopt;
  return counted;
}

void SerialTally::add(const QJsonObject& saleDocument) {
  const QJsonValue serial = saleDocument.value(QLatin1String("serial_number"));
  if (RecordMap::isAbsent(serial)) return;
  Pair& pair = m_pairs[pairKey(RecordMap::trueOnlyFlag(saleDocument, "is_quotation"),
                               countedPrefix(RecordMap::text(saleDocument, "device_prefix")))];
  if (serial.isDouble()) {
    // Fractions are cut, so a stored 7.9 counts as 7 and the next number is 8.
    pair.highest = std::max(pair.highest, std::trunc(serial.toDouble()));
  } else {
    pair.unreadableId = RecordMap::text(saleDocument, "id", {});
  }
}

int SerialTally::next(bool isQuotation, const std::optional<QString>& prefix) const {
  const auto pair = m_pairs.constFind(pairKey(isQuotation, countedPrefix(prefix)));
  // A pair with no counted serial starts at 1.
  if (pair == m_pairs.constEnd()) return 1;
  if (pair->unreadableId) throw DataFormatError(QStringLiteral("رقم الفاتورة المخزن ليس رقماً: ") + *pair->unreadableId);
  return int(pair->highest) + 1;
}

int nextSerialNumber(const QList<QJsonObject>& saleDocuments, bool isQuotation, const std::optional<QString>& prefix) {
  SerialTally tally;
  for (const QJsonObject& document : saleDocuments) tally.add(document);
  return tally.next(isQuotation, prefix);
}

}  // namespace InvoiceSerials
