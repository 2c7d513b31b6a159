#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"

// Invoice serial numbers are counted separately for each pair of quotation flag and invoice prefix.
namespace InvoiceSerials {

// The prefix as serials are counted under it: trimmed and upper-cased, so "a " counts as "A"; none when blank.
APP_EXPORT std::optional<QString> countedPrefix(const std::optional<QString>& prefix);

// The highest serial of each pair among the sale documents added to it. Every cached sale is added, deleted ones
// included, so that deleting the newest sale never frees its number.
class APP_EXPORT SerialTally {
 public:
  void add(const QJsonObject& saleDocument);
  // The pair's highest serial plus 1. A "serial_number" of the pair that is present but not a number throws
  // DataFormatError.
  int next(bool isQuotation, const std::optional<QString>& prefix) const;

 private:
  struct Pair {
    double highest = 0;
    // The last document of the pair whose serial is not a number.
    std::optional<QString> unreadableId;
  };

  QHash<QString, Pair> m_pairs;
};

// The tally of these sale documents, asked for the pair once.
APP_EXPORT int nextSerialNumber(const QList<QJsonObject>& saleDocuments, bool isQuotation,
                                const std::optional<QString>& prefix);

}  // namespace InvoiceSerials
