#include <QQuickItem>
#include <QtQuickTest>
#include <QtTest>

#include "auth_device.h"
#include "await_task.h"
#include "backend_client_fixture.h"
#include "core/clock.h"
#include "core/service_locator.h"
#include "presentation/frame/link_opener.h"
#include "presentation/frame/navigator.h"
#include "presentation/shell/notifications_controller.h"
#include "recording_url_launcher.h"
#include "screen_fixture.h"
#include "services/auth/auth_service.h"
#include "services/rules/notification_rules.h"

namespace {
DateTime at(const char* iso) {
  return *DateTime::parse(QString::fromLatin1(iso));
}

AppNotificationModel notification(const QString& id, const QString& target, const char* created) {
  AppNotificationModel n;
  n.id = id;
  n.title = id;
  n.createdAt = at(created);
  if (!target.isEmpty()) n.targetUserId = target;
  return n;
}
}  // namespace

// The notifications as an account sees them: the visibility rules, the read reference, the fetch's bound and the
// links; then on the real local backend the fetch, the realtime feed filtered by the table's row rule, the banner's
// five seconds, the read mark and the hide list shared by the account's devices; and the inbox screen in both looks.
class NotificationsTest : public QObject, public ScreenDriver {
  Q_OBJECT

  BackendClientFixture m_fixture;
  std::unique_ptr<BackendClient> m_admin;
  std::unique_ptr<AuthDevice> m_owner;
  QString m_ownerId;

  QString insert(const QString& id, const QString& target, const QString& createdSql = QStringLiteral("now()"),
                 const QString& action = {}) {
    m_fixture.backend.sql(QStringLiteral("insert into public.app_notifications (id, title, body, target_user_id, "
                                         "created_at, action_text, action_url) values ('%1', '%6', "
                                         "'خصم خاص على الاشتراك السنوي لفترة محدودة', %2, %3, %4, %5)")
                              .arg(id, target.isEmpty() ? QStringLiteral("null") : "'" + target + "'", createdSql,
                                   action.isEmpty() ? QStringLiteral("null") : QStringLiteral("'تفاصيل العرض'"),
                                   action.isEmpty() ? QStringLiteral("null") : "'" + action + "'", titleOf(id)));
    return id;
  }
  static QString titleOf(const QString& id) {
    static const QHash<QString, QString> titles{{"offer", "خصم 20% على الاشتراك السنوي"},
                                                {"broadcast", "صيانة مجدولة للخوادم ليلة الجمعة"},
                                                {"to-owner", "تم تجديد اشتراك متجرك"},
                                                {"live", "وصلت ميزة التقارير الجديدة"}};
    return titles.value(id, QStringLiteral("إشعار جديد"));
  }
  static QStringList idsOf(const NotificationsController& controller) {
    QStringList ids;
    for (const AppNotificationModel& n : controller.notifications()) ids << n.id.value_or(QString());
    return ids;
  }
  std::unique_ptr<AuthDevice> signedInDevice(const QString& email) {
    auto device = std::make_unique<AuthDevice>(m_fixture);
    const std::optional<QString> refused = device->startSignedIn(email, QStringLiteral("secret-pass"));
    if (refused) qWarning() << *refused;
    return device;
  }
  static NotificationsController::Services servicesOf(AuthDevice& device, LinkOpener* links = nullptr,
                                                      Navigator* navigator = nullptr) {
    return {device.client.get(), device.auth.get(), links, navigator};
  }

 private slots:
  void initTestCase() {
    QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error()));
    m_admin = m_fixture.administratorClient(QStringLiteral("operator@zelmora.example"));
    QVERIFY(m_admin);
    m_fixture.backend.signUp(QStringLiteral("owner@notes.example"));
    m_owner = signedInDevice(QStringLiteral("owner@notes.example"));
    QVERIFY(m_owner->auth->isOwner());
    m_ownerId = *m_owner->auth->currentUserId();
  }

  void cleanup() { Clock::reset(); }

  // Reader "me" of store "owner" made on 2026-03-01 (a staff account), or an administrator.
  void visibility_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("created");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<bool>("visible");
    QTest::newRow("addressed to me") << "me"
                                     << "2026-01-01T00:00:00Z" << false << true;
    QTest::newRow("addressed to my store's owner") << "owner"
                                                   << "2026-01-01T00:00:00Z" << false << true;
    QTest::newRow("addressed to another store") << "stranger"
                                                << "2026-04-01T00:00:00Z" << false << false;
    QTest::newRow("another store's, read by an administrator") << "stranger"
                                                               << "2026-04-01T00:00:00Z" << true << true;
    QTest::newRow("broadcast after my creation") << ""
                                                 << "2026-03-01T00:00:00Z" << false << true;
    QTest::newRow("broadcast before my creation") << ""
                                                  << "2026-02-28T23:59:59Z" << false << false;
    QTest::newRow("old broadcast, read by an administrator") << ""
                                                             << "2020-01-01T00:00:00Z" << true << true;
    QTest::newRow("hidden by me") << "me"
                                  << "2026-04-01T00:00:00Z" << false << false;
  }
  void visibility() {
    QFETCH(QString, target);
    QFETCH(QString, created);
    QFETCH(bool, admin);
    NotificationReader reader{"me",
                              "owner",
                              admin,
                              NotificationRules::registrationDate(admin, QStringLiteral("2026-03-01T02:00:00+02:00")),
                              {}};
    const QString id = QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("hidden by me") ? "gone" : "n";
    reader.hidden << QStringLiteral("gone");
    QTEST(NotificationRules::isVisible(notification(id, target, created.toLatin1().constData()), reader), "visible");
  }

  // One row that is no notification (a number for a title) is skipped; the others stay in their order.
  void anUnreadableRowIsSkipped() {
    const QJsonArray rows{QJsonObject{{"id", "a"}, {"title", "أ"}, {"created_at", "2026-05-01T10:00:00Z"}},
                          QJsonObject{{"id", "b"}, {"title", 5}, {"created_at", "2026-05-01T09:00:00Z"}},
                          QJsonObject{{"id", "c"}, {"created_at", "not a date"}},
                          QJsonObject{{"id", "d"}, {"created_at", "2026-05-01T08:00:00Z"}}};
    int skipped = 0;
    const QList<AppNotificationModel> visible =
        NotificationRules::visibleRows(rows, NotificationReader{"me"}, &skipped);
    QCOMPARE(skipped, 2);
    QCOMPARE(visible.size(), 2);
    QCOMPARE(visible.at(0).id, QStringLiteral("a"));
    QCOMPARE(visible.at(1).id, QStringLiteral("d"));
  }

  // Unread: after the stored mark, else after the account's creation, else everything.
  void theReadReference() {
    const QList<AppNotificationModel> list{notification("a", "", "2026-05-02T00:00:00Z"),
                                           notification("b", "", "2026-05-01T00:00:00Z")};
    QCOMPARE(NotificationRules::unreadCount(list, NotificationRules::readReference("2026-05-01T00:00:00Z", {})), 1);
    QCOMPARE(NotificationRules::unreadCount(list, NotificationRules::readReference("", at("2026-05-01T12:00:00Z"))), 1);
    QCOMPARE(NotificationRules::unreadCount(list, NotificationRules::readReference("", {})), 2);
    QCOMPARE(NotificationRules::unreadCount(list, NotificationRules::readReference("2026-05-03T03:00:00+03:00", {})),
             0);
  }

  // The bound is 30 days before now and written in UTC, whatever the zone the device runs in.
  void theFetchBoundIsInUtc() {
    const QDateTime now(QDate(2026, 6, 30), QTime(1, 30), Qt::LocalTime);
    QCOMPARE(NotificationRules::fetchBound(now),
             now.toUTC().addDays(-30).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z'));
  }

  void actionLinks_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("opened");
    QTest::newRow("no scheme") << "zelmora.example/offer?x=1"
                               << "https://zelmora.example/offer?x=1";
    QTest::newRow("web") << "http://zelmora.example"
                         << "http://zelmora.example";
    QTest::newRow("secure, upper case") << "HTTPS://zelmora.example"
                                        << "https://zelmora.example";
  }
  void actionLinks() {
    QFETCH(QString, link);
    QTEST(NotificationRules::actionLink(link).toString(), "opened");
  }

  // The owner sees its own and the broadcast newer than itself, not another store's nor what is 31 days old, and
  // counts as unread only what is newer than the account; a staff member made later sees what is addressed to its
  // owner but not the broadcast older than itself.
  void theFetchAppliesTheRules() {
    insert("old-broadcast", {}, QStringLiteral("now() - interval '31 days'"));
    insert("old-to-owner", m_ownerId, QStringLiteral("now() - interval '31 days'"));
    insert("to-owner", m_ownerId, QStringLiteral("now() - interval '30 seconds'"));
    insert("broadcast", {});
    const auto other = m_fixture.ownerClient(QStringLiteral("other@notes.example"));
    insert("to-other", other->auth()->currentUser()->id);

    NotificationsController owner(servicesOf(*m_owner));
    awaitTask(owner.fetchNotifications());
    QCOMPARE(idsOf(owner), (QStringList{"broadcast", "to-owner"}));
    QCOMPARE(owner.unreadCount(), 1);  // the one addressed to the owner is older than the account: shown, not new
    QVERIFY(!owner.isLoading());

    BackendClient* ownerClient = m_owner->client.get();
    m_fixture.staffClient(*ownerClient, QStringLiteral("staff@notes.example"));
    const auto staff = signedInDevice(QStringLiteral("staff@notes.example"));
    QVERIFY(staff->auth->isEmployee());
    NotificationsController staffNotes(servicesOf(*staff));
    awaitTask(staffNotes.fetchNotifications());
    QCOMPARE(idsOf(staffNotes), QStringList{"to-owner"});
  }

  // The feed brings only what the row rule lets the owner read: another store's insert never arrives, the owner's
  // goes on top with a banner for five seconds; a deletion drops it. While the inbox is open an insert raises the
  // badge and shows no banner.
  void theRealtimeFeed() {
    NotificationsController owner(servicesOf(*m_owner));
    awaitTask(owner.fetchNotifications());
    const int unread = owner.unreadCount();
    // A plain listener beside the controller's shows what the backend sends at all.
    auto listener = m_fixture.signedIn(QStringLiteral("owner@notes.example"));
    QStringList delivered;
    bool joined = false;
    RealtimeChannel* raw = listener->realtime()->channel(QStringLiteral("public:app_notifications"));
    raw->onPostgresChanges({"app_notifications", {}, "INSERT"},
                           [&delivered](const RealtimeChange& change) { delivered << change.record["id"].toString(); });
    raw->subscribe([&joined](ChannelStatus status, const QString&) { joined = status == ChannelStatus::Subscribed; });
    owner.subscribe();
    QTRY_VERIFY(joined);
    const auto ownerJoined = [this] {
      const QList<RealtimeChannel*> channels = m_owner->client->realtime()->channels();
      return channels.size() == 1 && channels.first()->state() == RealtimeChannel::State::Joined;
    };
    QTRY_VERIFY(ownerJoined());

    Clock::setFixed(QDateTime::currentDateTime());
    insert("live-other", QStringLiteral("another-store"));
    insert("live", m_ownerId);
    QTRY_COMPARE(idsOf(owner).value(0), QStringLiteral("live"));
    QCOMPARE(delivered, QStringList{"live"});
    QCOMPARE(owner.unreadCount(), unread + 1);
    QVERIFY(owner.bannerShown());
    QCOMPARE(owner.bannerTitle(), titleOf(QStringLiteral("live")));
    Clock::advance(NotificationsController::kBannerMs - 1);
    QCoreApplication::processEvents();
    QVERIFY(owner.bannerShown());
    Clock::advance(1);
    QTRY_VERIFY(!owner.bannerShown());

    owner.setInboxOpen(true);
    insert("while-open", m_ownerId);
    QTRY_COMPARE(idsOf(owner).value(0), QStringLiteral("while-open"));
    QCOMPARE(owner.unreadCount(), unread + 2);
    QVERIFY(!owner.bannerShown());

    m_fixture.backend.sql(QStringLiteral("delete from public.app_notifications where id in ('live', 'while-open')"));
    QTRY_VERIFY(!idsOf(owner).contains(QStringLiteral("live")));
    QTRY_VERIFY(!idsOf(owner).contains(QStringLiteral("while-open")));
    listener->realtime()->removeChannel(raw);
  }

  // Opening the inbox stores the mark: the badge is 0 here while the cards keep their dot, and another device of the
  // account counts nothing unread. Hiding one drops it here and from the other device's next fetch.
  void theReadMarkAndHideListFollowTheAccount() {
    insert("fresh", m_ownerId);
    NotificationsController owner(servicesOf(*m_owner));
    awaitTask(owner.fetchNotifications());
    QVERIFY(owner.unreadCount() > 0);
    const AppNotificationModel fresh = owner.notifications().first();
    awaitTask(owner.markAllAsRead());
    QCOMPARE(owner.unreadCount(), 0);
    QVERIFY(owner.isUnread(fresh));
    QCOMPARE(owner.rows()->data(owner.rows()->index(0), owner.rows()->roleNames().key("unread")).toBool(), true);
    QCOMPARE(
        m_fixture.backend
            .sql("select last_notification_read_at is not null from public.profiles where id = '" + m_ownerId + "'")
            .trimmed(),
        QStringLiteral("t"));

    const auto second = signedInDevice(QStringLiteral("owner@notes.example"));
    NotificationsController other(servicesOf(*second));
    awaitTask(other.fetchNotifications());
    QVERIFY(idsOf(other).contains(QStringLiteral("fresh")));
    QCOMPARE(other.unreadCount(), 0);

    awaitTask(owner.deleteNotification(QStringLiteral("fresh")));
    QVERIFY(!idsOf(owner).contains(QStringLiteral("fresh")));
    QVERIFY(m_fixture.backend.sql("select deleted_notifications from public.profiles where id = '" + m_ownerId + "'")
                .contains(QStringLiteral("fresh")));
    awaitTask(second->auth->refreshProfile());
    awaitTask(other.fetchNotifications());
    QVERIFY(!idsOf(other).contains(QStringLiteral("fresh")));
  }

  // The inbox over the main frame: opening it zeroes the bell's count and keeps the dots; a link without a scheme
  // opens as https; pictures in both looks; no QML warnings.
  void theInboxScreen() {
    ScreenFixture::prepareScreens();
    m_fixture.backend.sql(QStringLiteral("update public.profiles set last_notification_read_at = null, "
                                         "deleted_notifications = '[]' where id = '") +
                          m_ownerId + "'");
    awaitTask(m_owner->auth->refreshProfile());
    insert("offer", m_ownerId, QStringLiteral("now()"), QStringLiteral("zelmora.example/offer"));
    RecordingUrlLauncher launcher;
    Navigator* navigator = ServiceLocator::put(new Navigator(this));
    auto* links = new LinkOpener(launcher, this);
    auto* controller = ServiceLocator::put(new NotificationsController(servicesOf(*m_owner, links, navigator), this));
    awaitTask(controller->fetchNotifications());
    QVERIFY(controller->unreadCount() > 0);

    QQmlApplicationEngine engine;
    QStringList warnings;
    std::unique_ptr<QQuickWindow> window(
        openFrameWindow(engine, QStringLiteral("ScreenPlaceholder"), {1100, 800}, warnings));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    drive(window.get(), navigator);
    navigator->pushScreen(QStringLiteral("NotificationsView"));
    QTRY_VERIFY(named(QStringLiteral("notificationCard")));
    QTRY_COMPARE(controller->unreadCount(), 0);
    QVERIFY(named(QStringLiteral("unreadDot")));
    click(named(QStringLiteral("actionButton")));
    QCOMPARE(launcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://zelmora.example/offer"))});
    picture(QStringLiteral("notifications_inbox_light"));
    QVERIFY(QMetaObject::invokeMethod(window.get(), "setDark", Q_ARG(QVariant, true)));
    picture(QStringLiteral("notifications_inbox_dark"));
    QVERIFY(QMetaObject::invokeMethod(window.get(), "setDark", Q_ARG(QVariant, false)));

    const int before = controller->notifications().size();
    click(allNamed(QStringLiteral("deleteButton")).first());
    QTRY_COMPARE(controller->notifications().size(), before - 1);
    navigator->popToRoot();
    QTRY_COMPARE(navigator->depth(), 0);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    delete controller;  // before the account's client it follows
  }
};

QTEST_MAIN(NotificationsTest)
#include "tst_notifications.moc"
