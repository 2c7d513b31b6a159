#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>

#include "app_export.h"

// The width rules that the shared layout pieces follow, here so a test reaches them.
class APP_EXPORT LayoutRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;

  static constexpr double kSheetMaxWidth = 620;
  static constexpr double kNavigationRailMinWidth = 800;
  static constexpr double kExtendedRailMinWidth = 1100;

  // The indent on each side that keeps content of `maxWidth` centred in `offered`; none when the offered width is
  // unbounded or not wider.
  Q_INVOKABLE static double containerIndent(double offered, double maxWidth);
  // A bottom sheet's width: the whole width up to 620.
  Q_INVOKABLE static double sheetWidth(double available);
  // The reports placeholder's tiles: 6 from a window 1050 wide, 3 from 650, else 2; wide tiles (1.8) from 650, else
  // 1.5.
  Q_INVOKABLE static int reportTileCount(double windowWidth);
  Q_INVOKABLE static double reportTileRatio(double windowWidth);
  // The main view's navigation: a rail at the side from 800 wide, extended with the titles from 1100, and a bottom
  // bar below 800.
  Q_INVOKABLE static bool showsNavigationRail(double width);
  Q_INVOKABLE static bool extendsNavigationRail(double width);
};
