/*
 * Keeps the screens of one supplier on a single controller by passing their calls to a registry
 * keyed by supplier. open() takes the running controller or has the factory build one, and close()
 * counts one screen off again, so a screen that opened an account must also close it, with the
 * same supplier's key.
 */
#include "presentation/purchases/accounts/supplier_accounts.h"

#include "presentation/frame/navigator.h"
#include "presentation/inventory/categories/category_controller.h"
#include "presentation/purchases/accounts/supplier_details_controller.h"
#include "presentation/purchases/printing/purchase_documents.h"
#include "presentation/purchases/register/purchases_controller.h"
#include "services/auth/auth_service.h"
#include "services/repository/local_repository.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"

SupplierAccounts::SupplierAccounts(Factory factory, QObject* parent) : QObject(parent), m_factory(std::move(factory)) {}

SupplierAccounts::~SupplierAccounts() = default;

SupplierDetailsController* SupplierAccounts::open(const PersonModel& supplier, std::optional<QString> purchaseToEdit) {
  bool built = false;
  SupplierDetailsController* controller = m_accounts.open(
      supplier, [this, &supplier, &purchaseToEdit] { return m_factory(supplier, purchaseToEdit); }, &built);
  // A controller built just now got the purchase through the factory; one that was already open
  // did not, so it is told here.
  if (!built && purchaseToEdit) controller->editWhenLoaded(*purchaseToEdit);
  return controller;
}

void SupplierAccounts::close(const QString& key) {
  m_accounts.close(key);
}

SupplierDetailsController* SupplierAccounts::find(const QString& key) const {
  return m_accounts.find(key);
}

int SupplierAccounts::openCount(const QString& key) const {
  return m_accounts.openCount(key);
}
