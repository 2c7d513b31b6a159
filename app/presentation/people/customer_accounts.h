#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "app_export.h"
#include "data/models/catalogue/person_model.h"
#include "presentation/people/account_registry.h"

class CustomerDetailsController;
class SaleDocuments;

// The open customer accounts (AccountRegistry): one controller per customer, shared by its screens and counted;
// the point of sale reaches an open account here by its customer's id to reload it after its writes.
class APP_EXPORT CustomerAccounts : public QObject {
  Q_OBJECT

 public:
  using Factory = std::function<CustomerDetailsController*(PersonModel customer)>;

  CustomerAccounts(Factory factory, QObject* parent);
  // Builds the controllers with the services of the service locator, as the screen controllers are registered;
  // after a write they ask the screens that exist to reload (the vault, the people lists, the dashboard, the point
  // of sale's sales and products, the inventory).
  explicit CustomerAccounts(QObject* parent);
  ~CustomerAccounts() override;

  // The customer's controller, built (and started) by the first screen that opens it.
  CustomerDetailsController* open(const PersonModel& customer);
  // A screen of the customer closed; the last one closes and deletes the controller.
  void close(const QString& key);
  // The open controller of the customer, or null.
  CustomerDetailsController* find(const QString& key) const;
  // Reloads the customer's account if a screen holds it open.
  void reload(const QString& key);
  int openCount(const QString& key) const;

  static QString keyOf(const PersonModel& customer) {
    return AccountRegistry<CustomerDetailsController>::keyOf(customer);
  }

 private:
  std::unique_ptr<SaleDocuments> m_invoices;
  Factory m_factory;
  AccountRegistry<CustomerDetailsController> m_accounts;
};
