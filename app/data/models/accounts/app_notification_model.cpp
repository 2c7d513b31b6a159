/*
 * Turns a backend row into a notification through the RecordMap readers, giving title and body
 * empty text as fallback while the action and target fields have none and may stay unset.
 */
#include "data/models/accounts/app_notification_model.h"

#include "data/models/record_map.h"

using namespace RecordMap;

AppNotificationModel AppNotificationModel::fromMap(const QJsonObject& map) {
  return AppNotificationModel{
      .id = text(map, "id"),
      .title = strictText(map, "title", QString()),
      .body = strictText(map, "body", QString()),
      .createdAt = dateOrNow(map, "created_at"),
      .actionText = strictText(map, "action_text"),
      .actionUrl = strictText(map, "action_url"),
      .targetUserId = text(map, "target_user_id"),
  };
}
