#include "services/repository/record_writer.h"

#include "data/models/record_id.h"
#include "data/models/record_map.h"
#include "services/auth/auth_service.h"
#include "services/invoices/vault_ledger.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/local_db_service.h"
#include "services/localdb/sync_operations.h"
#include "services/repository/repository_reads.h"

namespace {

QJsonObject idPayload(const QString& id) {
  return QJsonObject{{QStringLiteral("id"), id}};
}

}  // namespace

QCoro::Task<> RecordWriter::cacheAndQueue(QString table, QString operation, QString id, QJsonObject document) {
  co_await m_localDb.updateCacheRecord(table, id, document);
  co_await m_localDb.enqueueOperation(table, operation, id, document);
}

QCoro::Task<> RecordWriter::softDeleteAndQueue(QString table, QString id) {
  co_await m_localDb.softDeleteCacheRecord(table, id);
  co_await m_localDb.enqueueOperation(table, SyncOperation::kDelete, id, idPayload(id));
}

QCoro::Task<> RecordWriter::changeCachedDocument(QString table, QString id, QString key, QJsonValue value,
                                                 QString operation) {
  std::optional<QJsonObject> document = co_await m_localDb.getCachedRecordById(table, id);
  if (!document) co_return;
  document->insert(key, value);
  co_await cacheAndQueue(table, operation, id, *document);
}

QCoro::Task<> RecordWriter::upsertPerson(PersonModel person) {
  if (!person.id) person.id = newRecordId();
  co_await cacheAndQueue(CacheTable::kPersons, SyncOperation::kUpsert, *person.id, person.toMap());
}

QCoro::Task<> RecordWriter::deletePerson(QString id) {
  co_await softDeleteAndQueue(CacheTable::kPersons, id);
}

QCoro::Task<> RecordWriter::deleteProduct(QString id) {
  co_await softDeleteAndQueue(CacheTable::kProducts, id);
}

QCoro::Task<> RecordWriter::upsertCategory(CategoryModel category) {
  if (!category.id) {
    // A category of the same type and name (blanks around it aside) keeps its id rather than being doubled.
    const QString name = category.name.trimmed();
    const QList<CategoryModel> categories = co_await m_reads.getCategories(category.type);
    for (const CategoryModel& existing : categories) {
      if (existing.id && existing.name.trimmed() == name) {
        category.id = existing.id;
        break;
      }
    }
    if (!category.id) category.id = newRecordId();
  }
  co_await cacheAndQueue(CacheTable::kCategories, SyncOperation::kUpsert, *category.id, category.toMap());
}

QCoro::Task<> RecordWriter::deleteCategory(QString id) {
  co_await softDeleteAndQueue(CacheTable::kCategories, id);
}

QCoro::Task<> RecordWriter::updateCategoryLinks(QString newName, QString oldName, QString type) {
  const bool products = type == QLatin1String("product");
  const QString table = products ? CacheTable::kProducts : CacheTable::kExpenses;
  const QString categoryKey = QStringLiteral("category");
  const QList<QJsonObject> documents = co_await m_localDb.getCachedRecords(table);
  for (QJsonObject document : documents) {
    const std::optional<QString> id = RecordMap::text(document, "id");
    if (!id || id->isEmpty() || document.value(categoryKey) != QJsonValue(oldName)) continue;
    document.insert(categoryKey, newName);
    co_await m_localDb.updateCacheRecord(table, *id, document);
    if (products) {
      // A product's stock never travels as an absolute value after its first upsert: sending the cached stock
      // here would overwrite the stock changes other devices made meanwhile.
      QJsonObject payload = document;
      payload.remove(QStringLiteral("stock"));
      co_await m_localDb.enqueueOperation(table, SyncOperation::kUpdate, *id, payload);
    } else {
      co_await m_localDb.enqueueOperation(table, SyncOperation::kUpsert, *id, document);
    }
  }
}

QCoro::Task<> RecordWriter::addExpense(ExpenseModel expense) {
  if (!expense.id) expense.id = newRecordId();
  m_auth.stampCreator(expense.createdBy, expense.createdByName);
  co_await cacheAndQueue(CacheTable::kExpenses, SyncOperation::kUpsert, *expense.id, expense.toMap());

  VaultTransactionModel row;
  row.id = newRecordId();
  row.title = QStringLiteral("مصروف: ") + expense.title;
  row.amount = -expense.amount;
  row.type = VaultLedger::kExpense;
  row.notes = *expense.id;
  row.isDeleted = false;
  row.date = expense.date;
  co_await addTransaction(std::move(row));
}

QCoro::Task<> RecordWriter::updateExpense(ExpenseModel expense) {
  if (!expense.id) co_return;
  expense.updatedAt = DateTime::now();
  co_await cacheAndQueue(CacheTable::kExpenses, SyncOperation::kUpsert, *expense.id, expense.toMap());
}

QCoro::Task<> RecordWriter::deleteExpense(QString id) {
  co_await softDeleteAndQueue(CacheTable::kExpenses, id);
}

QCoro::Task<> RecordWriter::addTransaction(VaultTransactionModel row) {
  if (!row.id) row.id = newRecordId();
  m_auth.stampCreator(row.createdBy, row.createdByName);
  if (row.personId && !row.balanceAfter) {
    const std::optional<PersonModel> person = co_await m_reads.getPerson(*row.personId);
    VaultLedger::fillSnapshot(row, person);
  }
  co_await cacheAndQueue(CacheTable::kVault, SyncOperation::kUpsert, *row.id, row.toMap());
}

QCoro::Task<> RecordWriter::updateTransaction(VaultTransactionModel row) {
  if (!row.id) co_return;
  row.updatedAt = DateTime::now();
  co_await cacheAndQueue(CacheTable::kVault, SyncOperation::kUpsert, *row.id, row.toMap());
}

QCoro::Task<> RecordWriter::deleteTransaction(QString id) {
  co_await softDeleteAndQueue(CacheTable::kVault, id);
}

QCoro::Task<> RecordWriter::markSaleAsReturn(QString saleId) {
  co_await changeCachedDocument(CacheTable::kSales, saleId, QStringLiteral("is_return"), true, SyncOperation::kUpsert);
}

QCoro::Task<> RecordWriter::markPurchaseAsReturn(QString purchaseId) {
  co_await changeCachedDocument(CacheTable::kPurchases, purchaseId, QStringLiteral("is_return"), true,
                                SyncOperation::kUpsert);
}

QCoro::Task<> RecordWriter::updateSaleItemReturnQuantity(QString lineId, double returned) {
  co_await changeCachedDocument(CacheTable::kSaleItems, lineId, QStringLiteral("returned_quantity"), returned,
                                SyncOperation::kUpdate);
}

QCoro::Task<> RecordWriter::updatePurchaseItemReturnQuantity(QString lineId, double returned) {
  co_await changeCachedDocument(CacheTable::kPurchaseItems, lineId, QStringLiteral("returned_quantity"), returned,
                                SyncOperation::kUpsert);
}

QCoro::Task<> RecordWriter::updateSale(SaleModel sale) {
  if (!sale.id) co_return;
  co_await cacheAndQueue(CacheTable::kSales, SyncOperation::kUpdate, *sale.id, sale.toMap());
}

QCoro::Task<> RecordWriter::updatePurchase(PurchaseModel purchase) {
  if (!purchase.id) co_return;
  co_await cacheAndQueue(CacheTable::kPurchases, SyncOperation::kUpsert, *purchase.id, purchase.toMap());
}

QCoro::Task<> RecordWriter::deleteSale(QString id) {
  co_await softDeleteAndQueue(CacheTable::kSales, id);
}

QCoro::Task<> RecordWriter::deletePurchase(QString id) {
  co_await softDeleteAndQueue(CacheTable::kPurchases, id);
}

QCoro::Task<> RecordWriter::addSaleItem(SaleItemModel line) {
  if (!line.id) line.id = newRecordId();
  co_await cacheAndQueue(CacheTable::kSaleItems, SyncOperation::kInsert, *line.id, line.toMap());
}
