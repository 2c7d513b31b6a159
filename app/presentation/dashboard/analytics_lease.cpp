/*
 * Returns the controller pointer the lease holds, leaving the lease unchanged.
 */
#include "presentation/dashboard/analytics_lease.h"

#include "presentation/dashboard/analytics_controller.h"

AnalyticsController* AnalyticsLease::get() const {
  return m_controller;
}
