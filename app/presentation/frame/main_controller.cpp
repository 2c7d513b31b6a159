/*
 * Describes the main view's tabs and keeps the index of the current one, which reset and
 * navigateTo change by the same path.
 */
#include "presentation/frame/main_controller.h"

#include <QVariantMap>

#include "presentation/frame/timing_marks.h"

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
  // Tested before the index is stored, so choosing the tab already open sets no mark.
  if (index == kPointOfSaleTab && m_currentIndex != index) markTime("point of sale chosen");
  if (m_currentIndex != index) {
    m_currentIndex = index;
    emit currentIndexChanged();
  }
  // Sent even when the tab was already current, unlike currentIndexChanged, so listeners hear a
  // repeated choice and a reset from the dashboard.
  emit tabShown(index);
}

void MainController::reset() {
  navigateTo(kDashboardTab);
}
