/*
 * Stores a restore's status and signals changes: changed() fires on each update,
 * dialogOpenChanged() only when the flag flips.
 */
#include "services/backup/restore_progress.h"

void RestoreProgress::update(const QString& statusText, double value) {
  m_statusText = statusText;
  m_value = value;
  emit changed();
}

void RestoreProgress::setStatusText(const QString& statusText) {
  update(statusText, m_value);
}

void RestoreProgress::setDialogOpen(bool open) {
  if (m_dialogOpen == open) return;
  m_dialogOpen = open;
  emit dialogOpenChanged();
}
