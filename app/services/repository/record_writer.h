#pragma once

#include <QCoroTask>
#include <QJsonValue>
#include <QString>

#include "data/models/catalogue/category_model.h"
#include "data/models/catalogue/expense_model.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "data/models/invoices/purchase_model.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"
#include "services/repository/writer_identity.h"

class LocalDbService;

// The repository's single-record writers. Each is one store transaction (StoreTransaction) that reads what it
// changes, caches the record's document and queues exactly one sync operation for it, so nothing here waits for the
// network and no other write can come between a writer's read and its write.
class RecordWriter {
 public:
  RecordWriter(LocalDbService& localDb, const WriterIdentity& identity) : m_localDb(localDb), m_identity(identity) {}

  // A person written whole (a new one), its phone in the international form (PhoneHelper).
  QCoro::Task<> upsertPerson(PersonModel person);
  // The edit sheet's changes onto the person as stored now (a phone in its international form, PhoneHelper); the
  // balance, the opening balance and the deleted state stay as stored. Refuses (RecordGoneError) a person deleted
  // meanwhile. Returns the person as stored.
  QCoro::Task<PersonModel> updatePerson(QString id, PersonChanges changes);
  QCoro::Task<> deletePerson(QString id);
  QCoro::Task<> deleteProduct(QString id);
  QCoro::Task<> upsertCategory(CategoryModel category);
  QCoro::Task<> deleteCategory(QString id);
  QCoro::Task<> renameCategory(CategoryModel category, QString oldName);
  QCoro::Task<> addExpense(ExpenseModel expense);
  // The form's changes onto the expense as stored now, and its vault row moved with it (written anew when it has
  // none live), in one transaction. Refuses (RecordGoneError) an expense deleted meanwhile. Returns the expense as
  // stored.
  QCoro::Task<ExpenseModel> updateExpense(QString id, ExpenseChanges changes);
  // The expense deleted and its money put back by a reversal of today, in one transaction; the reversal's id is
  // the expense's own (ExpenseRows::reversalId), so a second deletion from another device meets the same row. An
  // expense whose own row is archived gets no reversal: its money had come back already. Refuses (RecordGoneError)
  // an expense deleted meanwhile.
  QCoro::Task<> deleteExpense(QString id);
  QCoro::Task<> addTransaction(VaultTransactionModel row);
  // A row of a person's ledger whose snapshot starts from the balance recalculated inside the same job, from every
  // row the store holds (pulled ones too); the balance is recalculated again after it. Returns the row as stored.
  QCoro::Task<VaultTransactionModel> addLedgerRow(VaultTransactionModel row);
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

 private:
  QCoro::Task<> cacheAndQueue(QString table, QString operation, QString id, QJsonObject document);
  QCoro::Task<> softDelete(QString table, QString id);
  QCoro::Task<> changeDocument(QString table, QString id, QString key, QJsonValue value, QString operation);

  LocalDbService& m_localDb;
  const WriterIdentity& m_identity;
};
