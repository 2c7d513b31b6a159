#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "data/models/catalogue/category_model.h"
#include "data/models/catalogue/expense_model.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "data/models/invoices/purchase_model.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"

class AuthService;
class LocalDbService;
class RepositoryReads;

// The repository's single-record writers: each caches the record's document and then queues exactly one sync
// operation for it, so nothing here waits for the network.
class RecordWriter {
 public:
  RecordWriter(LocalDbService& localDb, AuthService& auth, RepositoryReads& reads)
      : m_localDb(localDb), m_auth(auth), m_reads(reads) {}

  QCoro::Task<> upsertPerson(PersonModel person);
  QCoro::Task<> deletePerson(QString id);
  QCoro::Task<> deleteProduct(QString id);
  QCoro::Task<> upsertCategory(CategoryModel category);
  QCoro::Task<> deleteCategory(QString id);
  QCoro::Task<> updateCategoryLinks(QString newName, QString oldName, QString type);
  QCoro::Task<> addExpense(ExpenseModel expense);
  QCoro::Task<> updateExpense(ExpenseModel expense);
  QCoro::Task<> deleteExpense(QString id);
  QCoro::Task<> addTransaction(VaultTransactionModel row);
  QCoro::Task<> updateTransaction(VaultTransactionModel row);
  QCoro::Task<> deleteTransaction(QString id);
  QCoro::Task<> markSaleAsReturn(QString saleId);
  QCoro::Task<> markPurchaseAsReturn(QString purchaseId);
  QCoro::Task<> updateSaleItemReturnQuantity(QString lineId, double returned);
  QCoro::Task<> updatePurchaseItemReturnQuantity(QString lineId, double returned);
  QCoro::Task<> updateSale(SaleModel sale);
  QCoro::Task<> updatePurchase(PurchaseModel purchase);
  QCoro::Task<> deleteSale(QString id);
  QCoro::Task<> deletePurchase(QString id);
  QCoro::Task<> addSaleItem(SaleItemModel line);

  // The document first, then exactly one operation for it, as the write's last step.
  QCoro::Task<> cacheAndQueue(QString table, QString operation, QString id, QJsonObject document);
  // A delete is queued even when the record is not cached, so the backend drops its copy either way.
  QCoro::Task<> softDeleteAndQueue(QString table, QString id);

 private:
  // Sets a key of a cached, live document and queues it; a missing or deleted one is left alone.
  QCoro::Task<> changeCachedDocument(QString table, QString id, QString key, QJsonValue value, QString operation);

  LocalDbService& m_localDb;
  AuthService& m_auth;
  RepositoryReads& m_reads;
};
