/*
 * Puts services into a process-wide registry and follows them through lookup, lazy building and
 * removal, while static counters record constructor, onInit and onClose calls. Each test has a
 * service class of its own, because a registration can outlive the test that made it. The
 * permanent service, for one, refuses removal and stays registered.
 */
#include <QtTest>

#include "core/service_locator.h"

namespace {
// The counts are not reset between tests, so the expected numbers hold for a single run of each
// test.
struct Counters {
  static inline int built = 0;
  static inline int inits = 0;
  static inline int closes = 0;
};

class PermanentService : public QObject {
 public:
  PermanentService(int tag, QObject* parent) : QObject(parent), tag(tag) {}
  void onInit() { ++Counters::inits; }
  int tag;
};

class ScreenController : public QObject {
 public:
  ScreenController() { ++Counters::built; }
  void onClose() { ++Counters::closes; }
};

class OneShotService : public QObject {};
}  // namespace

class ServiceLocatorTest : public QObject {
  Q_OBJECT

 private slots:
  void firstRegistrationWins() {
    // A permanent service belongs to an owner that outlives the registry's use of it, as the application does.
    auto* first = ServiceLocator::put(new PermanentService(1, this));
    QCOMPARE(Counters::inits, 1);
    // The second put hands back the first object, and the unchanged count below shows that onInit
    // was not called on the refused one.
    QCOMPARE(ServiceLocator::put(new PermanentService(2, this)), first);
    QCOMPARE(ServiceLocator::find<PermanentService>()->tag, 1);
    QCOMPARE(Counters::inits, 1);
    QVERIFY(!ServiceLocator::remove<PermanentService>());
    QVERIFY(ServiceLocator::isRegistered<PermanentService>());
  }

  void recreatableLazyRegistrationBuildsAgainAfterRemoval() {
    ServiceLocator::lazyPut<ScreenController>([] { return new ScreenController; }, true);
    QVERIFY(ServiceLocator::isRegistered<ScreenController>());
    QVERIFY(!ServiceLocator::findIfBuilt<ScreenController>());
    QCOMPARE(Counters::built, 0);
    // A QPointer turns null when its object is destroyed, so the check after remove() sees that
    // the instance is gone at once, with no event loop turn between.
    QPointer<ScreenController> first = ServiceLocator::find<ScreenController>();
    QCOMPARE(ServiceLocator::findIfBuilt<ScreenController>(), first.data());
    QCOMPARE(ServiceLocator::find<ScreenController>(), first.data());
    QCOMPARE(Counters::built, 1);

    QVERIFY(ServiceLocator::remove<ScreenController>());
    QVERIFY(first.isNull());
    QVERIFY(!ServiceLocator::findIfBuilt<ScreenController>());
    QCOMPARE(Counters::closes, 1);
    QVERIFY(ServiceLocator::isRegistered<ScreenController>());
    ServiceLocator::find<ScreenController>();
    QCOMPARE(Counters::built, 2);
    QVERIFY(ServiceLocator::remove<ScreenController>());
  }

  void removedOneShotRegistrationIsGone() {
    ServiceLocator::lazyPut<OneShotService>([] { return new OneShotService; });
    ServiceLocator::find<OneShotService>();
    // Registered without the recreate flag, so removal drops the factory too and a later find()
    // throws.
    QVERIFY(ServiceLocator::remove<OneShotService>());
    QVERIFY(!ServiceLocator::isRegistered<OneShotService>());
    QVERIFY_THROWS_EXCEPTION(AppError, ServiceLocator::find<OneShotService>());
  }
};

QTEST_GUILESS_MAIN(ServiceLocatorTest)
#include "tst_service_locator.moc"
