/*
 * Hands out customer account controllers through a counting registry: opening builds a controller
 * with the factory if needed, and closing goes by key. Every call here forwards to that registry,
 * which holds the shared state.
 */
#include "presentation/people/accounts/customer_accounts.h"

#include "core/detach.h"
#include "core/logging.h"
#include "presentation/frame/navigator.h"
#include "presentation/people/accounts/customer_details_controller.h"
#include "presentation/people/accounts/customer_documents.h"
#include "presentation/sales/printing/sale_documents.h"
#include "services/auth/auth_service.h"
#include "services/repository/local_repository.h"
#include "services/settings/settings_service.h"

CustomerAccounts::CustomerAccounts(Factory factory, QObject* parent) : QObject(parent), m_factory(std::move(factory)) {}

CustomerAccounts::~CustomerAccounts() = default;

CustomerDetailsController* CustomerAccounts::open(const PersonModel& customer) {
  // The lambda borrows `customer` by reference, so it is valid only while this call runs; a
  // registry that kept it for later would read a dangling reference.
  return m_accounts.open(customer, [this, &customer] { return m_factory(customer); });
}

void CustomerAccounts::close(const QString& key) {
  m_accounts.close(key);
}

CustomerDetailsController* CustomerAccounts::find(const QString& key) const {
  return m_accounts.find(key);
}

int CustomerAccounts::openCount(const QString& key) const {
  return m_accounts.openCount(key);
}
