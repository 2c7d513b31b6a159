#include "services/invoice_serials.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "data/models/record_map.h"

namespace InvoiceSerials {

std::optional<QString> countedPrefix(const std::optional<QString>& prefix) {
  if (!prefix) return std::nullopt;
  const QString counted = prefix->trimmed().toUpper();
  if (counted.isEmpty()) return std::nullopt;
  return counted;
}

int nextSerialNumber(const QList<QJsonObject>& saleDocuments, bool isQuotation, const std::optional<QString>& prefix) {
  const std::optional<QString> wanted = countedPrefix(prefix);
  const QLatin1String serialKey("serial_number");
  double highest = 0;
  // Newest last in cache order: walking backwards finds the highest serials first, and a document whose serial
  // cannot raise the result needs no look at its prefix.
  for (auto document = saleDocuments.crbegin(); document != saleDocuments.crend(); ++document) {
    const QJsonValue serial = document->value(serialKey);
    if (RecordMap::isAbsent(serial) || (serial.isDouble() && std::trunc(serial.toDouble()) <= highest)) continue;
    if (RecordMap::trueOnlyFlag(*document, "is_quotation") != isQuotation) continue;
    if (countedPrefix(RecordMap::text(*document, "device_prefix")) != wanted) continue;
    if (!serial.isDouble())
      throw DataFormatError(QStringLiteral("رقم الفاتورة المخزن ليس رقماً: ") + RecordMap::text(*document, "id", {}));
    highest = std::trunc(serial.toDouble());
  }
  return int(highest) + 1;
}

}  // namespace InvoiceSerials
