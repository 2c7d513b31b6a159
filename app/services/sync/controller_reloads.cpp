/*
 * Walks a fixed table of controller class names and their reload methods, looking each controller
 * up at the moment of the call and invoking its methods by name. Both the lookup and each
 * invocation run inside attempt, which turns an exception into a logged warning, so one
 * controller's failure does not keep the later ones from starting.
 */
#include "services/sync/controller_reloads.h"

#include <QList>
#include <QObject>
#include <exception>
#include <functional>

#include "core/errors.h"
#include "core/logging.h"
#include "core/service_locator.h"

namespace {

struct ControllerReload {
  const char* controller;
  QList<const char*> methods;
};

const QList<ControllerReload>& reloads() {
  static const QList<ControllerReload> table{
      {"InventoryController", {"fetchProducts"}},  {"WarehouseController", {"loadSelectedWarehouseStocks"}},
      {"PeopleController", {"fetchPeople"}},       {"PurchasesController", {"fetchPurchases"}},
      {"FinanceController", {"fetchData"}},        {"DashboardController", {"fetchStats"}},
      {"CategoryController", {"fetchCategories"}}, {"ItemMovementsController", {"loadMovements"}},
  };
  return table;
}

// Runs one step of a controller's reload; a failure is logged and the fan-out goes on.
void attempt(const char* controller, const std::function<void()>& step) {
  QString reason;
  try {
    step();
    return;
  } catch (const AppError& error) {
    reason = error.message();
  } catch (const std::exception& error) {
    reason = QString::fromUtf8(error.what());
  }
  qCWarning(lcSync).noquote() << "[SyncService]"
                              << QStringLiteral("Reloading %1 failed: %2").arg(QLatin1String(controller), reason);
}

}  // namespace

namespace ControllerReloads {

void startAll() {
  qCInfo(lcSync).noquote() << "[SyncService]"
                           << "Reloading the registered controllers so that they show the pulled data.";
  for (const ControllerReload& reload : reloads()) {
    QObject* controller = nullptr;
    // The lookup is guarded too: if it throws, the pointer stays null and the controller is
    // skipped like one that is not registered.
    attempt(reload.controller, [&] { controller = ServiceLocator::findByClassName(reload.controller); });
    if (!controller) continue;
    for (const char* method : reload.methods) {
      attempt(reload.controller, [&] {
        // A direct connection runs the method within this call, so what it throws reaches attempt;
        // invokeMethod returns false for an unknown method name, which is turned into an exception
        // to be logged the same way.
        if (!QMetaObject::invokeMethod(controller, method, Qt::DirectConnection))
          throw AppError(QStringLiteral("it has no reload %1").arg(QLatin1String(method)));
      });
    }
  }
}

}  // namespace ControllerReloads
