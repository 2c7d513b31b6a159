/*
 * Saves people, categories, expenses, vault rows, sales and purchases to the local cache and
 * queues each change for the backend. Most methods come down to one of three helpers:
 * cacheAndQueue for a whole document, softDeleteAndQueue for a delete, and changeCachedDocument
 * for a single key of a document already cached. updateCategoryLinks makes its own writes, because
 * what it queues can differ from what it caches. Adding an expense also records a matching row in
 * the vault.
 */
#include "data/models/record_map.h"
#include "services/invoices/vault_ledger.h"
#include "services/localdb/local_db_service.h"
#include "services/repository/local_repository.h"
#include "services/repository/local_repository_common.h"

namespace {

QJsonObject idPayload(const QString& id) {
  return QJsonObject{{QStringLiteral("id"), id}};
}

}  // namespace

// Every write caches the document first and then queues exactly one operation for it, as its last step.
QCoro::Task<> LocalRepository::cacheAndQueue(QString table, QString operation, QString id, QJsonObject document) {
  co_await m_localDb->updateCacheRecord(table, id, document);
  // If the cache write throws, this line is not reached, so no operation is queued for a document
  // that was not stored.
  co_await m_localDb->enqueueOperation(table, operation, id, document);
}

// A delete is queued even when the record is not cached, so the backend drops its copy either way.
QCoro::Task<> LocalRepository::softDeleteAndQueue(QString table, QString id) {
  co_await m_localDb->softDeleteCacheRecord(table, id);
  co_await m_localDb->enqueueOperation(table, RepoOperation::kDelete, id, idPayload(id));
}

// Sets one key but queues the whole document, whichever operation is passed. The record has to be
// cached: if it is not found, the call ends silently and nothing is queued.
QCoro::Task<> LocalRepository::changeCachedDocument(QString table, QString id, QString key, QJsonValue value,
                                                    QString operation) {
  std::optional<QJsonObject> document = co_await m_localDb->getCachedRecordById(table, id);
  if (!document) co_return;
  document->insert(key, value);
  co_await cacheAndQueue(table, operation, id, *document);
}

// The id made for a new person is set on this method's own copy and is not returned, so a caller
// that needs it must assign one beforehand.
QCoro::Task<> LocalRepository::upsertPerson(PersonModel person) {
  if (!person.id) person.id = newId();
  co_await cacheAndQueue(RepoTable::kPersons, RepoOperation::kUpsert, *person.id, person.toMap());
}

// Takes the same path as an upsert, so a person without an id is stored as a new one, whereas
// updateExpense and updateSale ignore a record without an id.
QCoro::Task<> LocalRepository::updatePerson(PersonModel person) {
  co_await upsertPerson(std::move(person));
}

QCoro::Task<> LocalRepository::deletePerson(QString id) {
  co_await softDeleteAndQueue(RepoTable::kPersons, id);
}

QCoro::Task<> LocalRepository::deleteProduct(QString id) {
  co_await softDeleteAndQueue(RepoTable::kProducts, id);
}

// The name check runs only for a category without an id. With "Food" cached, a new " Food " of the
// same type takes over its id, while "food" gets a new one because case counts. Blanks are trimmed
// for the comparison only; the name is saved as it was passed.
QCoro::Task<> LocalRepository::upsertCategory(CategoryModel category) {
  if (!category.id) {
    // A category of the same type and name (blanks around it aside) keeps its id rather than being doubled.
    const QString name = category.name.trimmed();
    const QList<CategoryModel> categories = co_await getCategories(category.type);
    for (const CategoryModel& existing : categories) {
      if (existing.id && existing.name.trimmed() == name) {
        category.id = existing.id;
        break;
      }
    }
    if (!category.id) category.id = newId();
  }
  co_await cacheAndQueue(RepoTable::kCategories, RepoOperation::kUpsert, *category.id, category.toMap());
}

QCoro::Task<> LocalRepository::deleteCategory(QString id) {
  co_await softDeleteAndQueue(RepoTable::kCategories, id);
}

// Products and expenses hold their category by name, so a rename has to go through their
// documents. The new name comes before the old one, and the compiler cannot catch a swap. Any type
// other than "product" is taken to mean expenses.
QCoro::Task<> LocalRepository::updateCategoryLinks(QString newName, QString oldName, QString type) {
  const bool products = type == QLatin1String("product");
  const QString table = products ? RepoTable::kProducts : RepoTable::kExpenses;
  const QString categoryKey = QStringLiteral("category");
  const QList<QJsonObject> documents = co_await m_localDb->getCachedRecords(table);
  for (QJsonObject document : documents) {
    const std::optional<QString> id = RecordMap::text(document, "id");
    // The old name must match exactly, blanks and case included. A document without a category key
    // gives an undefined value, which equals no string, so it is skipped even when the old name is
    // empty.
    if (!id || id->isEmpty() || document.value(categoryKey) != QJsonValue(oldName)) continue;
    document.insert(categoryKey, newName);
    co_await m_localDb->updateCacheRecord(table, *id, document);
    if (products) {
      // A product's stock never travels as an absolute value after its first upsert: sending the cached stock
      // here would overwrite the stock changes other devices made meanwhile.
      QJsonObject payload = document;
      payload.remove(QStringLiteral("stock"));
      co_await m_localDb->enqueueOperation(table, RepoOperation::kUpdate, *id, payload);
    } else {
      // Expenses have no stock to hold back, so the whole document is queued.
      co_await m_localDb->enqueueOperation(table, RepoOperation::kUpsert, *id, document);
    }
  }
}

// Makes two records: the expense and the vault row that pays for it. The id is assigned first
// because both the queued expense and the notes of the vault row use it.
QCoro::Task<> LocalRepository::addExpense(ExpenseModel expense) {
  if (!expense.id) expense.id = newId();
  stampCreator(expense.createdBy, expense.createdByName);
  co_await cacheAndQueue(RepoTable::kExpenses, RepoOperation::kUpsert, *expense.id, expense.toMap());

  VaultTransactionModel row;
  row.id = newId();
  row.title = QStringLiteral("مصروف: ") + expense.title;
  // Money going out is stored as a negative amount: an expense of 50 gives a row of -50.
  row.amount = -expense.amount;
  row.type = VaultLedger::kExpense;
  // The notes hold nothing but the expense's id, which ties the row back to its expense.
  row.notes = *expense.id;
  row.isDeleted = false;
  // The row takes the expense's own date, so an expense entered late falls on the same day in the
  // vault.
  row.date = expense.date;
  co_await addTransaction(std::move(row));
}

// Without an id there is no record to change, so the call is ignored instead of creating one. The
// update time is set before the map is built, so the cached and the queued copy both carry it.
QCoro::Task<> LocalRepository::updateExpense(ExpenseModel expense) {
  if (!expense.id) co_return;
  expense.updatedAt = DateTime::now();
  co_await cacheAndQueue(RepoTable::kExpenses, RepoOperation::kUpsert, *expense.id, expense.toMap());
}

QCoro::Task<> LocalRepository::deleteExpense(QString id) {
  co_await softDeleteAndQueue(RepoTable::kExpenses, id);
}

QCoro::Task<> LocalRepository::updateTransaction(VaultTransactionModel row) {
  if (!row.id) co_return;
  row.updatedAt = DateTime::now();
  co_await cacheAndQueue(RepoTable::kVault, RepoOperation::kUpsert, *row.id, row.toMap());
}

QCoro::Task<> LocalRepository::deleteTransaction(QString id) {
  co_await softDeleteAndQueue(RepoTable::kVault, id);
}

// Changes only the flag on the sale; lines and stock are not touched here.
QCoro::Task<> LocalRepository::markSaleAsReturn(QString saleId) {
  co_await changeCachedDocument(RepoTable::kSales, saleId, QStringLiteral("is_return"), true, RepoOperation::kUpsert);
}

QCoro::Task<> LocalRepository::markPurchaseAsReturn(QString purchaseId) {
  co_await changeCachedDocument(RepoTable::kPurchases, purchaseId, QStringLiteral("is_return"), true,
                                RepoOperation::kUpsert);
}

// The quantity replaces the stored one and is not added to it. If 2 were returned before and 1
// more comes back, the caller must pass 3.
QCoro::Task<> LocalRepository::updateSaleItemReturnQuantity(QString lineId, double returned) {
  co_await changeCachedDocument(RepoTable::kSaleItems, lineId, QStringLiteral("returned_quantity"), returned,
                                RepoOperation::kUpdate);
}

QCoro::Task<> LocalRepository::updatePurchaseItemReturnQuantity(QString lineId, double returned) {
  co_await changeCachedDocument(RepoTable::kPurchaseItems, lineId, QStringLiteral("returned_quantity"), returned,
                                RepoOperation::kUpsert);
}

// The document is built from the model alone, without reading the cached one, so the caller must
// pass the complete sale and not just the changed fields.
QCoro::Task<> LocalRepository::updateSale(SaleModel sale) {
  if (!sale.id) co_return;
  co_await cacheAndQueue(RepoTable::kSales, RepoOperation::kUpdate, *sale.id, sale.toMap());
}

QCoro::Task<> LocalRepository::updatePurchase(PurchaseModel purchase) {
  if (!purchase.id) co_return;
  co_await cacheAndQueue(RepoTable::kPurchases, RepoOperation::kUpsert, *purchase.id, purchase.toMap());
}

// Deletes the sale's own record only. Its movements are removed by a separate call,
// deleteMovementsForReference.
QCoro::Task<> LocalRepository::deleteSale(QString id) {
  co_await softDeleteAndQueue(RepoTable::kSales, id);
}

QCoro::Task<> LocalRepository::deletePurchase(QString id) {
  co_await softDeleteAndQueue(RepoTable::kPurchases, id);
}

// Queued as an insert, unlike the upserts used for the other new records here. It stores the line
// only; a stock change goes through adjustProductStockAtomic.
QCoro::Task<> LocalRepository::addSaleItem(SaleItemModel line) {
  if (!line.id) line.id = newId();
  co_await cacheAndQueue(RepoTable::kSaleItems, RepoOperation::kInsert, *line.id, line.toMap());
}
