/*
 * Keeps the account's notification list, its unread count and the banner for new arrivals. After a
 * delay start() fetches the list and opens the realtime feed; a fetch, a feed event or a hide that
 * changes the list ends in setNotifications(), which rebuilds rows and count together. What was
 * read or hidden is stored in the account's profile, not in the notifications, and is looked up
 * there when needed. The coroutines test an AliveGuard after each wait before they touch members
 * again.
 */
#include "presentation/shell/notifications_controller.h"

#include <QJsonArray>
#include <utility>

#include "core/clock.h"
#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/link_opener.h"
#include "presentation/frame/navigator.h"
#include "services/auth/auth_service.h"
#include "services/backend/backend_client.h"

namespace {
const QString kReadMark = QStringLiteral("last_notification_read_at");
const QString kHidden = QStringLiteral("deleted_notifications");

void logFailure(const char* what, const std::exception& error) {
  qCWarning(lcUi).noquote() << "[NotificationsController]" << what << error.what();
}

// A profile without the column gives an empty list, and entries that are not text are dropped:
// ["a", 7, "b"] yields a and b.
QStringList hiddenIn(const QJsonObject& profile) {
  QStringList ids;
  for (const QJsonValue& id : profile.value(kHidden).toArray()) {
    if (id.isString()) ids << id.toString();
  }
  return ids;
}
}  // namespace

NotificationsController::NotificationsController(Services services, QObject* parent)
    : QObject(parent),
      m_services(services),
      m_rows({"notificationId", "title", "body", "timeText", "actionText", "unread"}) {}

NotificationsController::~NotificationsController() {
  unsubscribe();
}

void NotificationsController::setUnreadCount(int count) {
  if (count == m_unreadCount) return;
  m_unreadCount = count;
  emit unreadCountChanged();
}

void NotificationsController::setLoading(bool loading) {
  if (loading == m_isLoading) return;
  m_isLoading = loading;
  emit isLoadingChanged();
}

void NotificationsController::start() {
  // The first call raises the flag, so a repeated call schedules neither a second fetch nor a
  // second subscription.
  if (std::exchange(m_started, true)) return;
  Clock::singleShot(std::chrono::milliseconds(kStartDelayMs), this, [this] {
    detach(fetchNotifications(), lcUi(), QStringLiteral("[NotificationsController] The first fetch"));
    subscribe();
  });
}

// Built anew on each call, so a changed profile or account counts from the next fetch or insert
// on. Without an auth service the reader keeps its default values.
NotificationReader NotificationsController::reader() const {
  NotificationReader reader;
  AuthService* auth = m_services.auth;
  if (!auth) return reader;
  reader.userId = auth->currentUserId().value_or(QString());
  reader.storeId = auth->activeUserId();
  reader.isAdmin = auth->isAdmin();
  const auto& user = auth->currentUser();
  reader.registeredAt = NotificationRules::registrationDate(
      reader.isAdmin, user ? user->raw.value(QStringLiteral("created_at")).toString() : QString());
  reader.hidden = hiddenIn(auth->profile());
  return reader;
}

// A profile without a mark hands an empty string to the rule, with the registration date beside
// it.
DateTime NotificationsController::readReference() const {
  const QString mark = m_services.auth ? m_services.auth->profile().value(kReadMark).toString() : QString();
  return NotificationRules::readReference(mark, reader().registeredAt);
}

bool NotificationsController::isUnread(const AppNotificationModel& notification) const {
  // Rows are compared with the reference frozen by markAllAsRead() once there is one, while
  // recount() uses the current one. With an old mark of 09:00 and the inbox read at 10:00, a row
  // from 09:30 still looks unread although the count is 0.
  return NotificationRules::isAfter(notification, m_readSince.value_or(readReference()));
}

// The list and the rows are filled in the same order, which openAction() relies on to find a
// notification by its row number.
void NotificationsController::setNotifications(QList<AppNotificationModel> notifications) {
  m_notifications = std::move(notifications);
  QList<QVariantMap> rows;
  for (const AppNotificationModel& notification : std::as_const(m_notifications)) {
    const DateTime local = notification.createdAt.toLocal();
    rows << QVariantMap{
        {QStringLiteral("notificationId"), notification.id.value_or(QString())},
        {QStringLiteral("title"), notification.title},
        {QStringLiteral("body"), notification.body},
        {QStringLiteral("timeText"),
         SmartFormatter::screenDate(local) + QStringLiteral(" • ") + SmartFormatter::formatTimeOnly(local, false)},
        {QStringLiteral("actionText"), notification.actionText.value_or(QString())},
        {QStringLiteral("unread"), isUnread(notification)},
    };
  }
  m_rows.setRows(rows);
  recount();
}

void NotificationsController::recount() {
  setUnreadCount(NotificationRules::unreadCount(m_notifications, readReference()));
}

QCoro::Task<void> NotificationsController::fetchNotifications() {
  if (!m_services.backend) co_return;
  const AliveGuard self(this);
  setLoading(true);
  try {
    QCoro::Task<QJsonArray> reading =
        m_services.backend->from(kTable)
            .select()
            .filter(RestFilter::gte(QStringLiteral("created_at"), NotificationRules::fetchBound(Clock::nowUtc())))
            .order(QStringLiteral("created_at"), SortOrder::Descending)
            .execute();
    const QJsonArray rows = co_await std::move(reading);
    // The object may have been destroyed during the request, and the next lines use its members.
    if (!self) co_return;
    int skipped = 0;
    QList<AppNotificationModel> visible = NotificationRules::visibleRows(rows, reader(), &skipped);
    if (skipped > 0)
      qCWarning(lcUi).noquote() << "[NotificationsController]" << skipped << "unreadable notifications were skipped";
    // Reached only when the read succeeded; a failed one is logged and leaves the previous list on
    // screen.
    setNotifications(std::move(visible));
  } catch (const std::exception& error) {
    logFailure("Error fetching notifications:", error);
  }
  // Placed after the catch so that the loading state ends on failure as well as on success.
  if (self) setLoading(false);
}

void NotificationsController::subscribe() {
  // An existing channel is kept; a second one would handle each insert twice.
  if (!m_services.backend || m_channel) return;
  RealtimeChannel* channel = m_services.backend->realtime()->channel(kChannel);
  m_channel = channel;
  // The handlers capture a bare `this`, so the channel must not outlive this object: the
  // destructor removes it through unsubscribe().
  channel->onPostgresChanges({kTable, {}, QStringLiteral("INSERT")},
                             [this](const RealtimeChange& change) { onInsert(change.record); });
  channel->onPostgresChanges({kTable, {}, QStringLiteral("DELETE")},
                             [this](const RealtimeChange& change) { onDelete(change.oldRecord); });
  channel->subscribe([](ChannelStatus status, const QString& error) {
    if (status != ChannelStatus::Subscribed)
      qCWarning(lcUi).noquote() << "[NotificationsController] The notifications feed:" << channelStatusName(status)
                                << error;
  });
}

void NotificationsController::unsubscribe() {
  if (m_channel && m_services.backend) m_services.backend->realtime()->removeChannel(m_channel);
  m_channel = nullptr;
}

void NotificationsController::onInsert(const QJsonObject& record) {
  int skipped = 0;
  // The single record passes the same rules as a fetched page, so one that they filter out, such
  // as a hidden one, adds no row and opens no banner.
  const QList<AppNotificationModel> arrived = NotificationRules::visibleRows(QJsonArray{record}, reader(), &skipped);
  if (skipped > 0) qCWarning(lcUi).noquote() << "[NotificationsController] An unreadable notification was skipped";
  if (arrived.isEmpty()) return;
  QList<AppNotificationModel> notifications = m_notifications;
  // The fetch orders by newest first, so a new arrival belongs at the front.
  notifications.prepend(arrived.first());
  setNotifications(notifications);
  if (!m_inboxOpen) showBanner(arrived.first());
}

void NotificationsController::onDelete(const QJsonObject& oldRecord) {
  const QString id = oldRecord.value(QStringLiteral("id")).toString();
  if (id.isEmpty()) return;
  QList<AppNotificationModel> notifications = m_notifications;
  notifications.removeIf([&id](const AppNotificationModel& n) { return n.id == id; });
  // A deletion can concern a notification that is not in this list; equal sizes mean nothing was
  // removed, and the rows need no rebuild.
  if (notifications.size() != m_notifications.size()) setNotifications(notifications);
}

void NotificationsController::showBanner(const AppNotificationModel& notification) {
  m_bannerTitle = notification.title;
  m_bannerBody = notification.body;
  m_bannerShown = true;
  emit bannerChanged();
  // Each banner takes a new number and its timer remembers it. If banner 2 replaces banner 1
  // early, the first timer finds 1 against 2 and does nothing, so the second banner keeps its full
  // time.
  const int generation = ++m_bannerGeneration;
  Clock::singleShot(std::chrono::milliseconds(kBannerMs), this, [this, generation] {
    if (generation == m_bannerGeneration) dismissBanner();
  });
}

void NotificationsController::dismissBanner() {
  if (!m_bannerShown) return;
  m_bannerShown = false;
  emit bannerChanged();
}

void NotificationsController::setInboxOpen(bool open) {
  m_inboxOpen = open;
  // Opening the inbox closes the banner at once; while it is open, onInsert() adds rows without
  // one.
  if (open) dismissBanner();
}

QCoro::Task<void> NotificationsController::markAllAsRead() {
  QPointer<AuthService> auth = m_services.auth;
  if (!auth || !auth->currentUserId()) co_return;
  const AliveGuard self(this);
  // Must be taken before the write, which moves the profile's mark to now: taken later, the rows
  // would lose their unread look on the next rebuild. Later calls keep the first value.
  if (!m_readSince) m_readSince = readReference();
  const QString now = DateTime::fromQDateTime(Clock::nowUtc()).toUtc().toIsoString();
  QCoro::Task<std::optional<QString>> writing = auth->updateProfile({{kReadMark, now}});
  const std::optional<QString> failure = co_await std::move(writing);
  if (!self) co_return;
  if (failure) {
    qCWarning(lcUi).noquote() << "[NotificationsController] Error marking notifications as read:" << *failure;
    co_return;
  }
  // Only the count is cleared, the rows are not rebuilt. A failed write returns earlier and leaves
  // the count as it was.
  setUnreadCount(0);
}

QCoro::Task<void> NotificationsController::deleteNotification(QString id) {
  QPointer<AuthService> auth = m_services.auth;
  if (!auth || !auth->currentUserId()) co_return;
  const AliveGuard self(this);
  QStringList hidden = hiddenIn(auth->profile());
  // An id already in the profile needs no write, but its row is still removed below.
  if (!hidden.contains(id)) {
    hidden << id;
    // The whole list is sent, old ids included, because it is stored as one profile value.
    QCoro::Task<std::optional<QString>> writing = auth->updateProfile({{kHidden, QJsonArray::fromStringList(hidden)}});
    const std::optional<QString> failure = co_await std::move(writing);
    if (!self) co_return;
    if (failure) {
      qCWarning(lcUi).noquote() << "[NotificationsController] Error deleting notification:" << *failure;
      co_return;
    }
  }
  // Copied after the wait, so that notifications which arrived during the write are kept. The row
  // goes only once the profile has accepted the change.
  QList<AppNotificationModel> notifications = m_notifications;
  notifications.removeIf([&id](const AppNotificationModel& n) { return n.id == id; });
  setNotifications(notifications);
}

void NotificationsController::hide(const QString& id) {
  detach(deleteNotification(id), lcUi(), QStringLiteral("[NotificationsController] Hiding a notification"));
}

void NotificationsController::openAction(int row) {
  // The row number comes from outside and may no longer fit a list that has shrunk since.
  if (row < 0 || row >= m_notifications.size()) return;
  const std::optional<QString>& link = m_notifications.at(row).actionUrl;
  if (!link) return;
  // A missing link opener and a link that it could not open both end in the error message below.
  if (m_services.links && m_services.links->open(NotificationRules::actionLink(*link))) return;
  if (m_services.navigator)
    m_services.navigator->showSnackbar(
        {QStringLiteral("خطأ"), QStringLiteral("لا يمكن فتح الرابط"), SnackbarRequest::Tone::Error});
}
