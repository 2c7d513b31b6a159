#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "app_export.h"
#include "data/models/catalogue/person_model.h"

class SupplierDetailsController;

// The open supplier accounts: one controller per supplier, shared by every screen of that supplier and counted, so
// that closing one screen keeps the controller of another still open. Other controllers reach an open account here
// by its supplier's id (its name when it has none) to reload it after their writes.
class APP_EXPORT SupplierAccounts : public QObject {
  Q_OBJECT

 public:
  using Factory = std::function<SupplierDetailsController*(PersonModel supplier, std::optional<QString> editId)>;

  SupplierAccounts(Factory factory, QObject* parent);
  // Builds the controllers with the services of the service locator, as the screen controllers are registered.
  explicit SupplierAccounts(QObject* parent);
  ~SupplierAccounts() override;

  // The supplier's controller, built (and started) by the first screen that opens it.
  SupplierDetailsController* open(const PersonModel& supplier, std::optional<QString> purchaseToEdit = std::nullopt);
  // A screen of the supplier closed; the last one closes and deletes the controller.
  void close(const QString& key);
  // The open controller of the supplier, or null.
  SupplierDetailsController* find(const QString& key) const;
  int openCount(const QString& key) const { return m_accounts.value(key).screens; }

  static QString keyOf(const PersonModel& supplier);

 private:
  struct Account {
    QPointer<SupplierDetailsController> controller;
    int screens = 0;
  };
  Factory m_factory;
  QHash<QString, Account> m_accounts;
};
