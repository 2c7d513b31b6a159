#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "app_export.h"
#include "data/models/catalogue/person_model.h"
#include "presentation/people/accounts/account_registry.h"

class SupplierDetailsController;

// The open supplier accounts (AccountRegistry): one controller per supplier, shared by its screens and counted;
// the register reaches an open account here by its supplier's id to reload it after its writes.
class APP_EXPORT SupplierAccounts : public QObject {
  Q_OBJECT

 public:
  using Factory = std::function<SupplierDetailsController*(PersonModel supplier, std::optional<QString> editId)>;

  SupplierAccounts(Factory factory, QObject* parent);
  // Builds the controllers over the registered services (startup/compose_purchases.cpp), as the screen controllers are registered.
  explicit SupplierAccounts(QObject* parent);
  ~SupplierAccounts() override;

  // The supplier's controller, built (and started) by the first screen that opens it.
  SupplierDetailsController* open(const PersonModel& supplier, std::optional<QString> purchaseToEdit = std::nullopt);
  // A screen of the supplier closed; the last one closes and deletes the controller.
  void close(const QString& key);
  // The open controller of the supplier, or null.
  SupplierDetailsController* find(const QString& key) const;
  int openCount(const QString& key) const;

  static QString keyOf(const PersonModel& supplier) {
    return AccountRegistry<SupplierDetailsController>::keyOf(supplier);
  }

 private:
  Factory m_factory;
  AccountRegistry<SupplierDetailsController> m_accounts;
};
