#pragma once

#include <QString>

#include "app_export.h"
#include "data/database/live_tables.h"

// What the failed-operations sheet says of one failed queue row.
struct APP_EXPORT FailedOperationText {
  // "عملية " and the operation.
  QString title;
  // When it was queued, in local time to the minute ("2024-03-05 14:07").
  QString queuedAt;
  // "الجدول: " and the table, then " - " and the record's name, or " - الإجمالي: " and its total, or " - " and its
  // title, whichever its payload has first.
  QString detail;
  // Why the backend did not take it, as kept with the row.
  QString error;
  // A stock change can only be retried: removed, the backend's stock would differ for good.
  bool removable = true;

  static FailedOperationText of(const SyncQueueData& row);
  // The question before a removal, naming what will never reach the backend.
  QString removalQuestion() const;
};
