#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include "app_export.h"
#include "presentation/sync/sync_indicator_look.h"

class NetworkService;
class Navigator;
class SyncService;

// The sync indicator of the main view: its look follows the sync engine's counts, cycle and status
// (SyncIndicatorLook). A tap opens the failed-operations sheet when operations failed, else starts a cycle (or says
// why not); a long press runs a full cycle unless operations failed. Messages are snack bars at the top.
class APP_EXPORT SyncIndicatorState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor colour READ colour NOTIFY lookChanged)
  Q_PROPERTY(bool spinning READ spinning NOTIFY lookChanged)
  Q_PROPERTY(QString icon READ icon NOTIFY lookChanged)
  Q_PROPERTY(QString count READ count NOTIFY lookChanged)
  Q_PROPERTY(QString tooltip READ tooltip NOTIFY lookChanged)
  Q_PROPERTY(bool longPressEnabled READ longPressEnabled NOTIFY lookChanged)

 public:
  static inline const QString kSheet = QStringLiteral("SyncErrorsSheet");

  // With the registered sync engine, network service and navigator.
  explicit SyncIndicatorState(QObject* parent = nullptr);
  // `network` may be null: the device then counts as online.
  SyncIndicatorState(SyncService* sync, NetworkService* network, Navigator* navigator, QObject* parent = nullptr);

  const SyncIndicatorLook& look() const { return m_look; }
  QColor colour() const { return m_look.colour; }
  bool spinning() const { return m_look.spinning; }
  QString icon() const { return m_look.icon; }
  QString count() const { return m_look.count; }
  QString tooltip() const { return m_look.tooltip; }
  bool longPressEnabled() const { return !m_look.spinning; }

  Q_INVOKABLE void tap();
  Q_INVOKABLE void longPress();
  QCoro::Task<void> tapped();
  QCoro::Task<void> longPressed();

 signals:
  void lookChanged();

 private:
  void redraw();
  // Whether the backend is in reach, asking again (forced) when the network service says it is not.
  QCoro::Task<bool> online();
  void say(const QString& title, const QString& message, QColor colour, int durationMs = 3000);
  bool nothingLeft() const;

  QPointer<SyncService> m_sync;
  QPointer<NetworkService> m_network;
  QPointer<Navigator> m_navigator;
  SyncIndicatorLook m_look;
  // The counts as last drawn: the messages speak of what the user saw.
  int m_pending = 0;
  int m_failed = 0;
};
