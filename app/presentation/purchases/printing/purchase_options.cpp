/*
 * Keeps a saved purchase and an account key, and starts that purchase's prints and sharing through
 * the account's printing object. The account is looked up anew for each action, so an action does
 * nothing while the key finds none. The tasks are detached, so the calls do not wait for the
 * document to be finished.
 */
#include "presentation/purchases/printing/purchase_options.h"

#include <QJsonObject>

#include "core/detach.h"
#include "core/logging.h"
#include "presentation/purchases/accounts/supplier_accounts.h"
#include "presentation/purchases/accounts/supplier_details_controller.h"
#include "services/rules/supplier_statement.h"

PurchaseOptions::PurchaseOptions(SupplierAccounts* accounts, QObject* parent) : QObject(parent), m_accounts(accounts) {}

void PurchaseOptions::setAccountKey(const QString& key) {
  m_key = key;
  emit changed();
}

void PurchaseOptions::setPurchase(const QVariantMap& purchase) {
  // The model is read from a JSON object, so the map goes through one; the getter takes the same
  // road back.
  m_purchase = PurchaseModel::fromMap(QJsonObject::fromVariantMap(purchase));
  emit changed();
}

QString PurchaseOptions::invoiceText() const {
  return QStringLiteral("فاتورة رقم ") + SupplierStatement::shortNumber(m_purchase);
}

SupplierDetailsController* PurchaseOptions::account() const {
  return m_accounts ? m_accounts->find(m_key) : nullptr;
}

void PurchaseOptions::printThermal() {
  // The print takes the purchase by value, so setting another one here leaves a running print
  // unchanged.
  if (SupplierDetailsController* found = account())
    detach(found->printing().printThermalInvoice(m_purchase), lcUi(), QStringLiteral("PurchaseOptions thermal print"));
}

void PurchaseOptions::printA4() {
  if (SupplierDetailsController* found = account())
    detach(found->printing().printInvoice(m_purchase), lcUi(), QStringLiteral("PurchaseOptions A4 print"));
}

void PurchaseOptions::share() {
  if (SupplierDetailsController* found = account())
    detach(found->printing().shareInvoice(m_purchase), lcUi(), QStringLiteral("PurchaseOptions share"));
}
