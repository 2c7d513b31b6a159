/*
 * Ties the controller's inbox-open flag to this object's lifetime, while the read mark waits for
 * opened(); with a null or already destroyed controller each step does nothing.
 */
#include "presentation/shell/notifications_view_state.h"

#include "core/detach.h"
#include "core/logging.h"

NotificationsViewState::NotificationsViewState(NotificationsController* controller, QObject* parent)
    : QObject(parent), m_controller(controller) {
  if (m_controller) m_controller->setInboxOpen(true);
}

NotificationsViewState::~NotificationsViewState() {
  if (m_controller) m_controller->setInboxOpen(false);
}

void NotificationsViewState::opened() {
  if (m_controller)
    detach(m_controller->markAllAsRead(), lcUi(), QStringLiteral("[NotificationsView] Marking notifications as read"));
}
