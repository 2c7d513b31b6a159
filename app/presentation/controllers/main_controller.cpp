#include "presentation/controllers/main_controller.h"

#include <QVariantMap>

#include "core/detach.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "presentation/sales/sales_controller.h"
#include "services/repository/local_repository.h"

QVariantList MainController::tabs() {
  struct Tab {
    QString title;
    QString icon;
    QString view;
  };
  // A house, a cash register and a gear.
  static const Tab kTabs[] = {
      {QStringLiteral("الرئيسية"), QStringLiteral("\ue88a"), QStringLiteral("DashboardView")},
      {QStringLiteral("نقطة البيع"), QStringLiteral("\uf17e"), QStringLiteral("SalesView")},
      {QStringLiteral("الإعدادات"), QStringLiteral("\ue8b8"), QStringLiteral("SettingsView")},
  };
  QVariantList tabs;
  for (const Tab& tab : kTabs)
    tabs << QVariantMap{
        {QStringLiteral("title"), tab.title}, {QStringLiteral("icon"), tab.icon}, {QStringLiteral("view"), tab.view}};
  return tabs;
}

void MainController::navigateTo(int index) {
  if (m_currentIndex != index) {
    m_currentIndex = index;
    emit currentIndexChanged();
  }
  // The point of sale shows the current customer list when it comes forward; its controller works on the store's
  // repository, without which (a shell without a store) there is no point of sale to refresh.
  if (index != kPointOfSaleTab || !ServiceLocator::isRegistered<SalesController>() ||
      !ServiceLocator::isRegistered<LocalRepository>())
    return;
  detach(ServiceLocator::find<SalesController>()->loadCustomers(), lcUi(),
         QStringLiteral("SalesController loadCustomers"));
}

void MainController::reset() {
  navigateTo(kDashboardTab);
}
