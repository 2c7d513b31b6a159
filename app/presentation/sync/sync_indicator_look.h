#pragma once

#include <QColor>
#include <QString>

#include "app_export.h"

// How the sync indicator shows the queue: the first state that holds of failed (operations failed), syncing (a
// cycle runs), synced (nothing waits) and pending (something waits).
struct APP_EXPORT SyncIndicatorLook {
  enum class State { Failed, Syncing, Synced, Pending };

  State state = State::Synced;
  QColor colour;
  // While a cycle runs the graphic is a spinning ring in the state's colour; else the state's icon.
  bool spinning = false;
  QString icon;
  // Beside the graphic when not syncing: the failed count and "!", else the pending count; empty when nothing waits.
  QString count;
  QString tooltip;

  static SyncIndicatorLook of(int pending, int failed, bool syncing, const QString& status);
};
