#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "app_export.h"
#include "data/models/catalogue/person_model.h"
#include "presentation/people/accounts/account_registry.h"

class CustomerDetailsController;
class SaleDocuments;

// The open customer accounts (AccountRegistry): one controller per customer, shared by its screens and counted.
// Each reloads by itself when the store's tables it shows change.
class APP_EXPORT CustomerAccounts : public QObject {
  Q_OBJECT

 public:
  using Factory = std::function<CustomerDetailsController*(PersonModel customer)>;

  CustomerAccounts(Factory factory, QObject* parent);
  // Builds the controllers over the registered services (startup/compose_people.cpp), as the screen controllers are registered.
  explicit CustomerAccounts(QObject* parent);
  ~CustomerAccounts() override;

  // The customer's controller, built (and started) by the first screen that opens it.
  CustomerDetailsController* open(const PersonModel& customer);
  // A screen of the customer closed; the last one closes and deletes the controller.
  void close(const QString& key);
  // The open controller of the customer, or null.
  CustomerDetailsController* find(const QString& key) const;
  int openCount(const QString& key) const;

  static QString keyOf(const PersonModel& customer) {
    return AccountRegistry<CustomerDetailsController>::keyOf(customer);
  }

 private:
  std::unique_ptr<SaleDocuments> m_invoices;
  Factory m_factory;
  AccountRegistry<CustomerDetailsController> m_accounts;
};
