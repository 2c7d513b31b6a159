#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QPointer>
#include <QVariantMap>

#include "app_export.h"
#include "presentation/widgets/dialogs/dialog_submission.h"

class Navigator;
class WarehouseController;

// The add or edit sheet of a warehouse: the warehouse as the sheet starts (id, name, code, address, isDefault,
// isActive; a new one has no id and is active) and its save under the one rule of writing dialogs: a blank name is
// refused with its message, a second tap while the save runs writes nothing, and the sheet closes once the
// warehouse is stored. An edit writes only the fields the sheet changed, onto the warehouse as stored now (none
// changed: the sheet closes without writing).
class APP_EXPORT WarehouseForm : public DialogSubmission {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened by the warehouse list")
  Q_PROPERTY(QVariantMap warehouse READ warehouse CONSTANT)
  Q_PROPERTY(bool isEdit READ isEdit CONSTANT)

 public:
  WarehouseForm(WarehouseController* controller, Navigator* navigator, QVariantMap warehouse,
                QObject* parent = nullptr);

  QVariantMap warehouse() const { return m_warehouse; }
  bool isEdit() const;

  // The sheet's fields: name, code, address, isDefault (the id and the active flag are the form's).
  Q_INVOKABLE void save(const QVariantMap& fields);
  // True when stored.
  QCoro::Task<bool> submit(QVariantMap fields);

 private:
  QPointer<WarehouseController> m_controller;
  QPointer<Navigator> m_navigator;
  QVariantMap m_warehouse;
};
