#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QVariantList>

#include "app_export.h"

// The selected tab of the main view: 0 dashboard, 1 point of sale, 2 settings. Other screens bring the point of sale
// forward through navigateTo(1); a tab's controller refreshes what it shows on tabShown.
class APP_EXPORT MainController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The main controller is looked up, never made in QML")
  Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
  // The tabs in order, each {title, icon (a Material icon's character), view (its screen's name)}.
  Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)

 public:
  static constexpr int kDashboardTab = 0;
  static constexpr int kPointOfSaleTab = 1;
  static constexpr int kSettingsTab = 2;

  using QObject::QObject;

  int currentIndex() const { return m_currentIndex; }
  static QVariantList tabs();
  // Selects the tab and tells that it was shown, selected before or not.
  Q_INVOKABLE void navigateTo(int index);
  Q_INVOKABLE void reset();

 signals:
  void currentIndexChanged();
  void tabShown(int index);

 private:
  int m_currentIndex = 0;
};
