#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "app_export.h"

class AuthService;
class DashboardController;
class Navigator;
class SettingsService;

// What the home dashboard shows beyond its layout: whether the account sees the figures ("dashboard_stats"), the
// snapshot and overview cards with their texts (masked by the hide flags and by privacy mode), the period's
// titles and choices, the module tiles the account's rights allow, the width rules, and the taps. Everything is read
// from the services on each change, so tiles and figures appear as soon as the profile grants them.
class APP_EXPORT DashboardViewState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool showsStats READ showsStats NOTIFY accessChanged)
  // The tiles shown, in order: {title, icon, colour, view}.
  Q_PROPERTY(QVariantList modules READ modules NOTIFY accessChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
  Q_PROPERTY(QString summaryTitle READ summaryTitle NOTIFY periodChanged)
  // The selector's pill: "اليوم" or "الشهر".
  Q_PROPERTY(QString periodWord READ periodWord NOTIFY periodChanged)
  // The selector's entries: {value, title, icon, current}.
  Q_PROPERTY(QVariantList periodChoices READ periodChoices NOTIFY periodChanged)
  // The snapshot's three columns: {label, text, colour}.
  Q_PROPERTY(QVariantList snapshot READ snapshot NOTIFY figuresChanged)
  // The four overview cards: {label, text, colour, icon}.
  Q_PROPERTY(QVariantList overview READ overview NOTIFY figuresChanged)

 public:
  static constexpr double kWideWidth = 800;
  static constexpr double kSixColumnsWidth = 900;
  static constexpr double kFourColumnsWidth = 600;

  // With the registered services; the controller (built by this look-up) only when the local store is.
  explicit DashboardViewState(QObject* parent = nullptr);
  // Any service may be null: no figures without the controller, no tiles without the account.
  DashboardViewState(DashboardController* dashboard, AuthService* auth, SettingsService* settings, Navigator* navigator,
                     QObject* parent = nullptr);

  bool showsStats() const;
  QVariantList modules() const;
  bool loading() const;
  QString summaryTitle() const;
  QString periodWord() const;
  QVariantList periodChoices() const;
  QVariantList snapshot() const;
  QVariantList overview() const;

  // The overview's cards per row by the tab's width: four on a wide tab, else two.
  Q_INVOKABLE static int overviewColumns(double tabWidth);
  // The module grid's columns by its own width.
  Q_INVOKABLE static int moduleColumns(double gridWidth);

  Q_INVOKABLE void choosePeriod(const QString& period);
  Q_INVOKABLE void toggleSnapshot();
  // Flips the overview's flag; privacy mode keeps the cards masked either way.
  Q_INVOKABLE void toggleOverview();
  // Pushes the tile's screen by its view name.
  Q_INVOKABLE void openModule(const QString& view);

 signals:
  void accessChanged();
  void loadingChanged();
  void periodChanged();
  void figuresChanged();

 private:
  bool isMonth() const;
  QString amountText(double value, bool masked) const;

  QPointer<DashboardController> m_dashboard;
  QPointer<AuthService> m_auth;
  QPointer<SettingsService> m_settings;
  QPointer<Navigator> m_navigator;
};
