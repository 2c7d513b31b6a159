#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "data/models/accounts/app_notification_model.h"
#include "presentation/frame/row_list_model.h"
#include "services/rules/notification_rules.h"

class AuthService;
class BackendClient;
class LinkOpener;
class Navigator;
class RealtimeChannel;

// The notifications of the platform for the signed-in account, a screen controller (renewed with each session)
// that the main view starts at its first showing:
// the last 30 days fetched once (the bound sent in UTC), then the realtime feed's inserts and deletions, which the
// backend filters by the table's row rule; the account's own visibility rules applied to both (NotificationRules),
// a row it cannot read skipped. The unread count feeds the shell's bell; opening the inbox stores the read mark on
// the account's row (profiles.last_notification_read_at), so the badge clears on its other devices too, while the
// cards that were new keep their dot. An insert while the inbox is closed shows a banner for five seconds. Nothing
// is cached or queued: this talks to the backend directly.
class APP_EXPORT NotificationsController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The notifications controller is looked up, never made in QML")
  Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
  // One row per notification, newest first: notificationId, title, body, timeText, actionText, unread.
  Q_PROPERTY(QAbstractListModel* rows READ rows CONSTANT)
  Q_PROPERTY(bool bannerShown READ bannerShown NOTIFY bannerChanged)
  Q_PROPERTY(QString bannerTitle READ bannerTitle NOTIFY bannerChanged)
  Q_PROPERTY(QString bannerBody READ bannerBody NOTIFY bannerChanged)

 public:
  static constexpr int kStartDelayMs = 500;
  static constexpr int kBannerMs = 5000;
  static inline const QString kChannel = QStringLiteral("public:app_notifications");
  static inline const QString kTable = QStringLiteral("app_notifications");

  struct Services {
    BackendClient* backend = nullptr;
    AuthService* auth = nullptr;
    LinkOpener* links = nullptr;
    Navigator* navigator = nullptr;
  };

  // With the registered services; without them it fetches nothing and only holds the count it is given.
  explicit NotificationsController(QObject* parent = nullptr);
  NotificationsController(Services services, QObject* parent = nullptr);
  ~NotificationsController() override;

  int unreadCount() const { return m_unreadCount; }
  void setUnreadCount(int count);
  bool isLoading() const { return m_isLoading; }
  QAbstractListModel* rows() { return &m_rows; }
  const QList<AppNotificationModel>& notifications() const { return m_notifications; }
  bool bannerShown() const { return m_bannerShown; }
  QString bannerTitle() const { return m_bannerTitle; }
  QString bannerBody() const { return m_bannerBody; }

  // The fetch and the realtime subscription, kStartDelayMs after the first call; later calls do nothing.
  void start();
  QCoro::Task<void> fetchNotifications();
  void subscribe();
  void unsubscribe();
  QCoro::Task<void> markAllAsRead();
  QCoro::Task<void> deleteNotification(QString id);
  bool isUnread(const AppNotificationModel& notification) const;

  // The inbox tells when it opens and closes: while it is open no banner shows.
  void setInboxOpen(bool open);
  Q_INVOKABLE void hide(const QString& id);
  Q_INVOKABLE void openAction(int row);
  Q_INVOKABLE void dismissBanner();

 signals:
  void unreadCountChanged();
  void isLoadingChanged();
  void bannerChanged();

 private:
  NotificationReader reader() const;
  DateTime readReference() const;
  void onInsert(const QJsonObject& record);
  void onDelete(const QJsonObject& oldRecord);
  void setNotifications(QList<AppNotificationModel> notifications);
  void recount();
  void setLoading(bool loading);
  void showBanner(const AppNotificationModel& notification);

  Services m_services;
  QList<AppNotificationModel> m_notifications;
  RowListModel m_rows;
  int m_unreadCount = 0;
  bool m_isLoading = false;
  std::optional<DateTime> m_readSince;
  QPointer<RealtimeChannel> m_channel;
  bool m_started = false;
  bool m_inboxOpen = false;
  bool m_bannerShown = false;
  QString m_bannerTitle;
  QString m_bannerBody;
  int m_bannerGeneration = 0;
};
