#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// Invoice serial numbers are counted separately for each pair of quotation flag and invoice prefix.
namespace InvoiceSerials {

// The prefix as serials are counted under it: trimmed and upper-cased, so "a " counts as "A"; none when blank.
std::optional<QString> countedPrefix(const std::optional<QString>& prefix);

// The highest serial of the pair among the sale documents, plus 1. Pass every cached sale, deleted ones
// included, so that deleting the newest sale never frees its number. A "serial_number" that is present but not a
// number throws DataFormatError.
int nextSerialNumber(const QList<QJsonObject>& saleDocuments, bool isQuotation, const std::optional<QString>& prefix);

}  // namespace InvoiceSerials
