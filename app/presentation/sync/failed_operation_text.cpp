/*
 * Turns one queue row into the texts of a failed-operations entry and the question asked before
 * its removal. The end of the detail line comes from the row's JSON payload. removalQuestion()
 * reuses title and detail, so it needs a text that of() has filled.
 */
#include "presentation/sync/failed_operation_text.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "core/utils/formatters.h"
#include "core/utils/type_parser.h"
#include "services/localdb/sync_operations.h"
#include "services/localdb/sync_queue_store.h"

namespace {
QString payloadSummary(const QString& payload) {
  // A payload that does not parse, or is not a JSON object, becomes an empty object here, so the
  // detail simply ends at the table name.
  const QJsonObject record = QJsonDocument::fromJson(payload.toUtf8()).object();
  // The key's presence decides, not its value: a payload with both name and total shows the name
  // and leaves the total out.
  if (record.contains(QLatin1String("name"))) return QStringLiteral(" - ") + textForm(record.value("name"));
  if (record.contains(QLatin1String("total"))) return QStringLiteral(" - الإجمالي: ") + textForm(record.value("total"));
  if (record.contains(QLatin1String("title"))) return QStringLiteral(" - ") + textForm(record.value("title"));
  return {};
}
}  // namespace

FailedOperationText FailedOperationText::of(const SyncQueueData& row) {
  FailedOperationText text;
  text.title = QStringLiteral("عملية ") + row.operation;
  text.queuedAt = SmartFormatter::screenDateTime(DateTime::fromQDateTime(row.createdAt.toLocalTime()));
  text.detail = QStringLiteral("الجدول: ") + row.targetTable + payloadSummary(row.payload);
  // A stored error wins whatever the retry count is; the count only chooses between the two
  // fallback texts.
  if (!row.lastError.isEmpty())
    text.error = row.lastError;
  else if (row.retryCount < SyncQueueStore::kRetryLimit)
    // Not tried: it waits behind an earlier operation of the same record that failed.
    text.error = QStringLiteral("تنتظر عملية سابقة لم تنجح على السجل نفسه");
  else
    text.error = QStringLiteral("لم يُحفظ سبب الفشل");
  text.removable = row.operation != SyncOperation::kStockDelta;
  return text;
}

QString FailedOperationText::removalQuestion() const {
  return QStringLiteral("لن تصل هذه العملية إلى السيرفر أبداً: ") + title + QStringLiteral("، ") + detail +
         QStringLiteral(". يبقى التغيير على هذا الجهاز وحده. هل تريد تجاهلها؟");
}
