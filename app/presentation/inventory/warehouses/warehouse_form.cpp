/*
 * Turns what the sheet's fields hold into a single warehouse write and hands it to the warehouse
 * controller. save() starts submit() without waiting for it; submit() checks the fields, then
 * builds a closure that either edits the stored warehouse or saves a new one. The base class's
 * submitWrite() takes that closure, and its result is submit()'s result.
 */
#include "presentation/inventory/warehouses/warehouse_form.h"

#include "core/detach.h"
#include "core/logging.h"
#include "presentation/frame/navigator.h"
#include "presentation/inventory/products/inventory_messages.h"
#include "presentation/inventory/warehouses/warehouse_controller.h"

WarehouseForm::WarehouseForm(WarehouseController* controller, Navigator* navigator, QVariantMap warehouse,
                             QObject* parent)
    : DialogSubmission(parent), m_controller(controller), m_navigator(navigator), m_warehouse(std::move(warehouse)) {}

bool WarehouseForm::isEdit() const {
  return !m_warehouse.value(QStringLiteral("id")).toString().isEmpty();
}

void WarehouseForm::save(const QVariantMap& fields) {
  detach(submit(fields), lcUi(), QStringLiteral("WarehouseForm save"));
}

// The fields are taken by value because the coroutine can outlive the map that save() was called
// with.
QCoro::Task<bool> WarehouseForm::submit(QVariantMap fields) {
  if (!m_controller || busy()) co_return false;
  const QString name = fields.value(QStringLiteral("name")).toString().trimmed();
  if (name.isEmpty()) {
    showInventoryMessage(m_navigator, QStringLiteral("تنبيه"), QStringLiteral("يرجى إدخال اسم المخزن"),
                         SnackbarRequest::Tone::Warning);
    co_return false;
  }
  const QString code = fields.value(QStringLiteral("code")).toString().trimmed();
  const QString address = fields.value(QStringLiteral("address")).toString().trimmed();
  const bool isDefault = fields.value(QStringLiteral("isDefault")).toBool();
  Write write;
  if (isEdit()) {
    // Only what the sheet changed goes to the store, onto the warehouse as stored now.
    WarehouseChanges changes;
    // Starting values are trimmed as the typed ones are, so a starting code of " A1 " against a
    // typed "A1" counts as no change.
    const auto started = [this](const char* key) { return m_warehouse.value(QLatin1String(key)).toString().trimmed(); };
    if (name != started("name")) changes.name = name;
    if (code != started("code")) changes.code = code;
    if (address != started("address")) changes.address = address;
    if (isDefault != m_warehouse.value(QStringLiteral("isDefault")).toBool()) changes.isDefault = isDefault;
    // An unchanged edit still ends as a success: done() is emitted and no write is built.
    if (changes.isEmpty()) {
      emit done();
      co_return true;
    }
    // The closure holds a QPointer, so a controller destroyed before the write runs gives
    // notWritten() instead of a call through a dangling pointer.
    write = [controller = m_controller, id = m_warehouse.value(QStringLiteral("id")).toString(), changes] {
      return controller ? controller->editWarehouse(id, changes) : notWritten();
    };
  } else {
    WarehouseModel warehouse;
    warehouse.name = name;
    warehouse.code = code;
    warehouse.address = address;
    warehouse.isDefault = isDefault;
    // The active flag comes from the starting map, not from the sheet's fields; a map without it
    // gives an active warehouse.
    warehouse.isActive = m_warehouse.value(QStringLiteral("isActive"), true).toBool();
    write = [controller = m_controller, warehouse] {
      return controller ? controller->saveWarehouse(warehouse) : notWritten();
    };
  }
  // GCC 12: named first.
  QCoro::Task<bool> submitted = submitWrite(std::move(write));
  co_return co_await std::move(submitted);
}
