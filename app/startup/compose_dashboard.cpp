// The composition of the dashboard screens: what each of their controllers and view states is built over in the
// running application, taken from the registered services.

#include <QCoreApplication>

#include "core/service_locator.h"
#include "presentation/dashboard/analytics_controller.h"
#include "presentation/dashboard/analytics_lease.h"
#include "presentation/dashboard/daily_journal_view_state.h"
#include "presentation/dashboard/dashboard_controller.h"
#include "presentation/dashboard/dashboard_view_state.h"
#include "presentation/dashboard/report_documents.h"
#include "presentation/dashboard/reports_view_state.h"
#include "presentation/dashboard/supplier_report_view_state.h"
#include "presentation/frame/main_controller.h"
#include "presentation/frame/navigator.h"
#include "presentation/sales/sales_controller.h"
#include "services/auth/auth_service.h"
#include "services/localdb/local_db_service.h"
#include "services/repository/local_repository.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"
#include "startup/account_permissions.h"
#include "startup/screen_controllers.h"

namespace {

// The repository and the local store are dereferenced, so both must be registered before an
// AnalyticsController is built from a parent alone. The other three go through the optional lookup
// and stay pointers.
AnalyticsServices analyticsServices() {
  return AnalyticsServices{
      .repository = *ServiceLocator::find<LocalRepository>(),
      .store = *ServiceLocator::find<LocalDbService>(),
      .settings = ServiceLocator::findIfRegistered<SettingsService>(),
      .currency = ServiceLocator::findIfRegistered<CurrencyService>(),
      .documents = ServiceLocator::findIfRegistered<PrintedReportDocuments>(),
  };
}

// Has the same split as analyticsServices: a mandatory repository and store, the rest optional.
// The tabs are among the optional ones, so the dashboard does not demand a registered
// MainController.
DashboardServices dashboardServices() {
  return DashboardServices{
      .repository = *ServiceLocator::find<LocalRepository>(),
      .store = *ServiceLocator::find<LocalDbService>(),
      .settings = ServiceLocator::findIfRegistered<SettingsService>(),
      .currency = ServiceLocator::findIfRegistered<CurrencyService>(),
      .tabs = ServiceLocator::findIfRegistered<MainController>(),
  };
}

// Here the repository is optional too, so it is passed as a pointer and not dereferenced as in the
// two functions above.
ReportScreenServices reportScreenServices() {
  return {.navigator = ServiceLocator::findIfRegistered<Navigator>(),
          .settings = ServiceLocator::findIfRegistered<SettingsService>(),
          .currency = ServiceLocator::findIfRegistered<CurrencyService>(),
          .repository = ServiceLocator::findIfRegistered<LocalRepository>()};
}

}  // namespace

DashboardViewState::DashboardViewState(QObject* parent)
    : DashboardViewState(screenController<DashboardController>(), ServiceLocator::findIfRegistered<AuthService>(),
                         ServiceLocator::findIfRegistered<SettingsService>(),
                         ServiceLocator::findIfRegistered<Navigator>(), parent) {}

AnalyticsController::AnalyticsController(QObject* parent) : AnalyticsController(analyticsServices(), parent) {}

// The queued delivery lets the code that emitted figuresChanged finish before the till is built.
// The connection ends at its first emission, so later figures do not repeat the permission check,
// even when the first one refused.
DashboardController::DashboardController(QObject* parent) : DashboardController(dashboardServices(), parent) {
  // Once the dashboard has its first figures, the point of sale's till is built and reads its catalogue, stock and
  // lists behind it, so that the tab's first showing waits on none of them. An account that may not sell reads them
  // only if it opens the tab.
  connect(
      this, &DashboardController::figuresChanged, this,
      [] {
        // The check is made when the signal is delivered, not when the connection is set up, so it
        // asks about the account as it stands then.
        if (AccountPermissions::grants(QStringLiteral("sales"))()) screenController<SalesController>();
      },
      static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

// Shares one registered AnalyticsController between leases and notes whether this lease caused it
// to be built. When two leases both end with their screen, the first builds the controller and
// owns it; the second finds it built and does not, so only the end of the first removes it.
AnalyticsLease::AnalyticsLease(bool endsWithScreen) {
  // Building the controller dereferences the repository in analyticsServices, so without one the
  // lease stops here.
  if (!ServiceLocator::isRegistered<LocalRepository>()) return;
  if (!ServiceLocator::isRegistered<AnalyticsController>())
    ServiceLocator::lazyPut<AnalyticsController>([] { return new AnalyticsController(QCoreApplication::instance()); },
                                                 true);
  // This must be settled before the find below, which makes the controller exist: asked
  // afterwards, findIfBuilt would see it and no lease would ever become the owner.
  m_owned = endsWithScreen && !ServiceLocator::findIfBuilt<AnalyticsController>();
  m_controller = ServiceLocator::find<AnalyticsController>();
}

AnalyticsLease::~AnalyticsLease() {
  // The comparison protects a successor: if the controller was replaced while the lease lived, the
  // one now registered is not the one this lease holds, and it stays.
  if (m_owned && m_controller && ServiceLocator::findIfBuilt<AnalyticsController>() == m_controller)
    ServiceLocator::remove<AnalyticsController>();
}

// Gets the repository directly, with no controller between, and through the optional lookup like
// its other services.
DailyJournalViewState::DailyJournalViewState(QObject* parent)
    : DailyJournalViewState(
          DailyJournalServices{
              .repository = ServiceLocator::findIfRegistered<LocalRepository>(),
              .documents = ServiceLocator::findIfRegistered<PrintedReportDocuments>(),
              .settings = ServiceLocator::findIfRegistered<SettingsService>(),
              .currency = ServiceLocator::findIfRegistered<CurrencyService>(),
              .navigator = ServiceLocator::findIfRegistered<Navigator>(),
          },
          parent) {}

// Each construction calls reportScreenServices again, so the pointers are those registered at that
// moment and are not shared with an earlier screen's bundle.
ReportsViewState::ReportsViewState(QObject* parent) : ReportsViewState(reportScreenServices(), parent) {}

SupplierReportViewState::SupplierReportViewState(QObject* parent)
    : SupplierReportViewState(reportScreenServices(), parent) {}
