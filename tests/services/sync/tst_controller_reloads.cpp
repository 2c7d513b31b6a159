#include <QtTest>

#include "core/errors.h"
#include "core/service_locator.h"
#include "log_capture.h"
#include "services/sync/controller_reloads.h"

namespace {

QStringList& calls() {
  static QStringList list;
  return list;
}

// Stand-ins of screen controllers, found by their class names as the real ones will be.
class PeopleController : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  Q_INVOKABLE void fetchPeople() { throw AppError(QStringLiteral("the people list is busy")); }
};

class DashboardController : public QObject {
  Q_OBJECT
 public:
  explicit DashboardController(QObject* parent = nullptr) : QObject(parent) { calls() << "DashboardController built"; }
  Q_INVOKABLE void fetchStats() { calls() << "DashboardController.fetchStats"; }
};

class InventoryController : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  Q_INVOKABLE void fetchProducts() { calls() << "InventoryController.fetchProducts"; }
};

// Registered, but without the reload the engine starts.
class CategoryController : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
};

}  // namespace

// The reload of the screen controllers after a pull: only those registered, in their order, each reload started
// even when an earlier one failed.
class ControllerReloadsTest : public QObject {
  Q_OBJECT

 private slots:
  void registeredControllersReloadInOrder() {
    ServiceLocator::put(new CategoryController(this));
    ServiceLocator::lazyPut<DashboardController>([this] { return new DashboardController(this); });
    ServiceLocator::put(new PeopleController(this));
    ServiceLocator::put(new InventoryController(this));

    LogCapture log;
    ControllerReloads::startAll();
    QCOMPARE(calls(), (QStringList{"InventoryController.fetchProducts", "DashboardController built",
                                   "DashboardController.fetchStats"}));
    QCOMPARE(log.linesStartingWith("[SyncService] Reloading PeopleController failed: the people list is busy").size(),
             1);
    QCOMPARE(log.linesStartingWith("[SyncService] Reloading CategoryController failed").size(), 1);
  }
};

QTEST_GUILESS_MAIN(ControllerReloadsTest)
#include "tst_controller_reloads.moc"
