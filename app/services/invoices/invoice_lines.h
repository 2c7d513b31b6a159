#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include "data/models/record_map.h"
#include "services/invoices/invoice_kind.h"
#include "services/localdb/store_transaction.h"

// The live lines of a stored invoice, in the order the cache keeps them.
template <typename Invoice>
QList<typename InvoiceKind<Invoice>::Line> liveInvoiceLines(StoreTransaction& transaction, const QString& invoiceId) {
  using K = InvoiceKind<Invoice>;
  QList<typename K::Line> lines;
  for (const QJsonObject& document : transaction.liveDocuments(K::lineTable()))
    if (RecordMap::text(document, K::kInvoiceKey, QString()) == invoiceId) lines << K::Line::fromMap(document);
  return lines;
}
