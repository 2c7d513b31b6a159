#include "presentation/dashboard/analytics_lease.h"

#include <QCoreApplication>

#include "core/service_locator.h"
#include "presentation/dashboard/analytics_controller.h"
#include "services/repository/local_repository.h"

AnalyticsLease::AnalyticsLease(bool endsWithScreen) {
  if (!ServiceLocator::isRegistered<LocalRepository>()) return;
  if (!ServiceLocator::isRegistered<AnalyticsController>())
    ServiceLocator::lazyPut<AnalyticsController>([] { return new AnalyticsController(QCoreApplication::instance()); },
                                                 true);
  m_owned = endsWithScreen && !ServiceLocator::findIfBuilt<AnalyticsController>();
  m_controller = ServiceLocator::find<AnalyticsController>();
}

AnalyticsLease::~AnalyticsLease() {
  if (m_owned && m_controller && ServiceLocator::findIfBuilt<AnalyticsController>() == m_controller)
    ServiceLocator::remove<AnalyticsController>();
}

AnalyticsController* AnalyticsLease::get() const {
  return m_controller;
}
