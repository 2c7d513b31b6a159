/*
 * Reads the controller through a QPointer, which turns null once the controller is destroyed.
 */
#include "presentation/dashboard/analytics/analytics_lease.h"

#include "presentation/dashboard/analytics/analytics_controller.h"

AnalyticsController* AnalyticsLease::get() const {
  return m_controller;
}
