/*
 * Maps the queue's counts and the cycle flag to one look; state, count and tooltip are chosen
 * separately, each with its own order of precedence.
 */
#include "presentation/sync/sync_indicator_look.h"

SyncIndicatorLook SyncIndicatorLook::of(int pending, int failed, bool syncing, const QString& status) {
  SyncIndicatorLook look;
  // Independent of the state: a failure during a cycle gives a spinning ring in the failed colour.
  look.spinning = syncing;
  if (failed > 0) {
    look.state = State::Failed;
    look.colour = QColor(0xEF, 0x44, 0x44);
    look.icon = QStringLiteral("\ue000");
  } else if (syncing) {
    look.state = State::Syncing;
    look.colour = QColor(0x0E, 0xA5, 0xE9);
  } else if (pending < 1) {
    look.state = State::Synced;
    look.colour = QColor(0x10, 0xB9, 0x81);
    look.icon = QStringLiteral("\ue2bf");
  } else {
    look.state = State::Pending;
    look.colour = QColor(0xF5, 0x9E, 0x0B);
    look.icon = QStringLiteral("\ue2c3");
  }
  // With 2 failed and 5 pending the count is "2!"; during a cycle it is empty, while the tooltip
  // still tells of the 2 failed.
  if (!syncing && failed > 0)
    look.count = QString::number(failed) + u'!';
  else if (!syncing && pending > 0)
    look.count = QString::number(pending);
  if (failed > 0)
    look.tooltip = QStringLiteral("يوجد %1 عمليات فاشلة. اضغط للتفاصيل").arg(failed);
  else if (pending > 0)
    look.tooltip = QStringLiteral("يوجد %1 عملية بانتظار الرفع").arg(pending);
  else
    look.tooltip = status;
  return look;
}
