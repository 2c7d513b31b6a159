/*
 * Turns each edit of a person, product, category, expense, vault row, sale or purchase into one
 * job for StoreTransaction::run. New ids and creator stamps are mostly settled before the job is
 * built, while whatever depends on the stored state is read inside it. Writes of a single document
 * mostly pass through the three private helpers; edits that must read first or touch several
 * records carry a job of their own. Jobs capture their values by copy and never the writer itself,
 * so they need nothing from the calling function once it has returned.
 */
#include "services/repository/record_writer.h"

#include "core/errors.h"
#include "core/utils/phone_helper.h"
#include "data/models/record_id.h"
#include "data/models/record_map.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/store_transaction.h"
#include "services/localdb/sync_operations.h"
#include "services/repository/person_balances.h"
#include "services/rules/expense_rows.h"
#include "services/rules/vault_ledger.h"

namespace {

// Texts carried by RecordGoneError. The expense text speaks of both editing and deleting because
// storedExpense serves both writers.
const QString kExpenseGone = QStringLiteral("هذا المصروف محذوف، فلا يمكن تعديله أو حذفه");
const QString kPersonGone = QStringLiteral("هذا الحساب محذوف، فلا يمكن تعديله");
const QString kCategoryGone = QStringLiteral("هذا التصنيف محذوف، فلا يمكن تعديله");

// The expense as stored now, refused when it is gone.
ExpenseModel storedExpense(StoreTransaction& transaction, const QString& id) {
  const std::optional<QJsonObject> stored = transaction.document(CacheTable::kExpenses, id);
  if (!stored) throw RecordGoneError(kExpenseGone);
  return ExpenseModel::fromMap(*stored);
}

}  // namespace

// Each writer hands its job to one store transaction and returns (or awaits) that task.
// GCC 12: no job built inside a co_await.

QCoro::Task<> RecordWriter::cacheAndQueue(QString table, QString operation, QString id, QJsonObject document) {
  // Captured by copy: this function is no coroutine, so its parameters end when it returns, while
  // the job may still be waiting to run.
  return StoreTransaction::run(m_localDb, [table, operation, id, document](StoreTransaction& transaction) {
    transaction.cacheAndQueue(table, operation, id, document);
  });
}

QCoro::Task<> RecordWriter::softDelete(QString table, QString id) {
  return StoreTransaction::run(
      m_localDb, [table, id](StoreTransaction& transaction) { transaction.softDeleteAndQueue(table, id); });
}

QCoro::Task<> RecordWriter::changeDocument(QString table, QString id, QString key, QJsonValue value,
                                           QString operation) {
  return StoreTransaction::run(m_localDb, [table, id, key, value, operation](StoreTransaction& transaction) {
    transaction.changeDocument(table, id, key, value, operation);
  });
}

QCoro::Task<> RecordWriter::upsertPerson(PersonModel person) {
  // The id has to be set before the call below dereferences it; a person that already has one
  // keeps it.
  if (!person.id) person.id = newRecordId();
  person.phone = PhoneHelper::normalize(person.phone);
  return cacheAndQueue(CacheTable::kPersons, SyncOperation::kUpsert, *person.id, person.toMap());
}

QCoro::Task<PersonModel> RecordWriter::updatePerson(QString id, PersonChanges changes) {
  return StoreTransaction::run(m_localDb, [id, changes](StoreTransaction& transaction) {
    // Read inside the job, so the changes land on the present record and not on the copy the edit
    // sheet was opened with. A change that is unset leaves its field as stored.
    std::optional<PersonModel> person = transaction.person(id);
    if (!person) throw RecordGoneError(kPersonGone);
    if (changes.name) person->name = changes.name->trimmed();
    if (changes.phone) person->phone = PhoneHelper::normalize(*changes.phone);
    if (changes.address) {
      const QString address = changes.address->trimmed();
      // An address of blanks alone clears the stored one: "  " trims to an empty text and becomes
      // nullopt, whereas an unset change would have kept the old address.
      person->address = address.isEmpty() ? std::nullopt : std::optional<QString>(address);
    }
    person->updatedAt = DateTime::now();
    transaction.cacheAndQueue(CacheTable::kPersons, SyncOperation::kUpsert, id, person->toMap());
    return *person;
  });
}

QCoro::Task<> RecordWriter::deletePerson(QString id) {
  return softDelete(CacheTable::kPersons, std::move(id));
}

QCoro::Task<> RecordWriter::deleteProduct(QString id) {
  return softDelete(CacheTable::kProducts, std::move(id));
}

QCoro::Task<> RecordWriter::upsertCategory(CategoryModel category) {
  // The job is mutable because the id may only be found, or made, inside it. Searching in the same
  // transaction as the write keeps another writer from adding the same category in between. A
  // category that comes with an id skips the search and is written under that id.
  return StoreTransaction::run(m_localDb, [category](StoreTransaction& transaction) mutable {
    if (!category.id) {
      // A category of the same type and name (blanks around it aside) keeps its id rather than being doubled.
      const QString name = category.name.trimmed();
      // Only live categories are compared, so a deleted one of the same name does not lend its id.
      // The first match wins.
      for (const QJsonObject& document : transaction.liveDocuments(CacheTable::kCategories)) {
        const CategoryModel existing = CategoryModel::fromMap(document);
        if (existing.type == category.type && existing.id && existing.name.trimmed() == name) {
          category.id = existing.id;
          break;
        }
      }
      if (!category.id) category.id = newRecordId();
    }
    transaction.cacheAndQueue(CacheTable::kCategories, SyncOperation::kUpsert, *category.id, category.toMap());
  });
}

QCoro::Task<> RecordWriter::deleteCategory(QString id) {
  return softDelete(CacheTable::kCategories, std::move(id));
}

// The category and every record under its old name, in one transaction: no reader sees the new name beside records
// that still carry the old one. A stored category is renamed as it stands now, whatever copy the screen held: its
// other fields and the name its records carry are the store's, and one deleted meanwhile is refused.
QCoro::Task<> RecordWriter::renameCategory(CategoryModel category, QString oldName) {
  // A category without an id gets a new one, which the store does not hold yet, so the job writes
  // it as passed and uses the caller's oldName to find the records.
  if (!category.id) category.id = newRecordId();
  return StoreTransaction::run(m_localDb, [category, oldName](StoreTransaction& transaction) mutable {
    // Kept aside first, because the category is replaced by the stored one below.
    const QString newName = category.name;
    // Tells a category the store has never held, which is written as passed, from one that is held
    // but has no readable document any more, which is refused.
    if (transaction.holds(CacheTable::kCategories, *category.id)) {
      const std::optional<QJsonObject> current = transaction.document(CacheTable::kCategories, *category.id);
      if (!current) throw RecordGoneError(kCategoryGone);
      category = CategoryModel::fromMap(*current);
      // The stored name replaces the caller's. If the screen asks to rename "A" to "C" but the
      // store already says "B", the records under "B" are the ones moved to "C".
      oldName = category.name;
      category.name = newName;
    }
    transaction.cacheAndQueue(CacheTable::kCategories, SyncOperation::kUpsert, *category.id, category.toMap());
    const bool products = category.type == QLatin1String("product");
    // Any type other than "product" is treated as an expense category.
    const QString table = products ? CacheTable::kProducts : CacheTable::kExpenses;
    const QString categoryKey = QStringLiteral("category");
    for (QJsonObject document : transaction.liveDocuments(table)) {
      const std::optional<QString> id = RecordMap::text(document, "id");
      // The name must match exactly, without the trimming upsertCategory does, and a record
      // without a usable id is skipped since it could not be written back.
      if (!id || id->isEmpty() || document.value(categoryKey) != QJsonValue(oldName)) continue;
      document.insert(categoryKey, newName);
      if (!products) {
        transaction.cacheAndQueue(table, SyncOperation::kUpsert, *id, document);
        continue;
      }
      // A product's stock never travels as an absolute value after its first upsert: sending the cached stock
      // here would overwrite the stock changes other devices made meanwhile.
      QJsonObject payload = document;
      payload.remove(QStringLiteral("stock"));
      // The cache receives the full document with its stock, the queue only the payload without
      // it.
      transaction.cacheAndQueue(table, SyncOperation::kUpdate, *id, document, payload);
    }
  });
}

QCoro::Task<> RecordWriter::addExpense(ExpenseModel expense) {
  if (!expense.id) expense.id = newRecordId();
  // Stamped outside the job, so the lambda does not have to reach m_identity through the writer.
  m_identity.stampCreator(expense.createdBy, expense.createdByName);
  VaultTransactionModel row;
  row.id = newRecordId();
  row.title = ExpenseRows::kTitlePrefix + expense.title;
  // Money leaving the cash box is negative: an expense of 50 gives a row of -50.
  row.amount = -expense.amount;
  row.type = VaultLedger::kExpense;
  // The notes field holds the expense's id and so ties the row to its expense; updateExpense
  // writes the same link.
  row.notes = *expense.id;
  row.isDeleted = false;
  row.date = expense.date;
  m_identity.stampCreator(row.createdBy, row.createdByName);
  // The expense and its cash-box row are written together or not at all.
  return StoreTransaction::run(m_localDb, [expense, row](StoreTransaction& transaction) {
    transaction.cacheAndQueue(CacheTable::kExpenses, SyncOperation::kUpsert, *expense.id, expense.toMap());
    transaction.addTransaction(row);
  });
}

QCoro::Task<ExpenseModel> RecordWriter::updateExpense(QString id, ExpenseChanges changes) {
  // A row held ready in case the expense has no live one. Its id and creator are settled here, and
  // it is dropped unused when the expense's own row is still live.
  VaultTransactionModel fresh;
  fresh.id = newRecordId();
  fresh.type = VaultLedger::kExpense;
  m_identity.stampCreator(fresh.createdBy, fresh.createdByName);
  return StoreTransaction::run(m_localDb, [id, changes, fresh](StoreTransaction& transaction) {
    // The expense before the edit is kept apart from the changed copy, because ownRow is asked
    // with the old figures, which the vault row still carries at that point.
    const ExpenseModel stored = storedExpense(transaction, id);
    ExpenseModel expense = stored.copyWith(changes);
    expense.updatedAt = DateTime::now();
    transaction.cacheAndQueue(CacheTable::kExpenses, SyncOperation::kUpsert, id, expense.toMap());
    std::optional<VaultTransactionModel> own =
        ExpenseRows::ownRow(stored, transaction.allRecords<VaultTransactionModel>(CacheTable::kVault));
    // An archived row took no money out any more: the edited expense takes it out again with a row of its own.
    VaultTransactionModel row = own && !own->isDeleted ? *own : fresh;
    // Only these fields follow the expense. A live row keeps its id, its creator and the rest, so
    // the edit moves the existing row rather than adding a second: from 50 to 70, its amount goes
    // from -50 to -70.
    row.title = ExpenseRows::kTitlePrefix + expense.title;
    row.amount = -expense.amount;
    row.date = expense.date;
    row.notes = id;
    row.updatedAt = DateTime::now();
    transaction.cacheAndQueue(CacheTable::kVault, SyncOperation::kUpsert, *row.id, row.toMap());
    return expense;
  });
}

QCoro::Task<> RecordWriter::deleteExpense(QString id) {
  VaultTransactionModel reversal;
  reversal.id = ExpenseRows::reversalId(id);
  reversal.type = ExpenseRows::kReversalType;
  reversal.date = DateTime::now();
  m_identity.stampCreator(reversal.createdBy, reversal.createdByName);
  return StoreTransaction::run(m_localDb, [id, reversal](StoreTransaction& transaction) mutable {
    // Read before the soft delete below, since storedExpense refuses an expense that is gone and
    // the reversal needs its title and amount.
    const ExpenseModel expense = storedExpense(transaction, id);
    transaction.softDeleteAndQueue(CacheTable::kExpenses, id);
    const std::optional<VaultTransactionModel> own =
        ExpenseRows::ownRow(expense, transaction.allRecords<VaultTransactionModel>(CacheTable::kVault));
    // Leaving here still keeps the deletion queued above; only the reversal is skipped. The
    // negated test also turns away a NaN amount, along with zero and negative ones.
    if (!own || own->isDeleted || !(expense.amount > 0)) return;
    reversal.title = ExpenseRows::kReversalPrefix + expense.title;
    // Positive, to cancel the expense's row: -50 and +50 add up to 0.
    reversal.amount = expense.amount;
    transaction.addTransaction(reversal);
  });
}

QCoro::Task<> RecordWriter::addTransaction(VaultTransactionModel row) {
  m_identity.stampCreator(row.createdBy, row.createdByName);
  return StoreTransaction::run(m_localDb, [row](StoreTransaction& transaction) { transaction.addTransaction(row); });
}

QCoro::Task<VaultTransactionModel> RecordWriter::addLedgerRow(VaultTransactionModel row) {
  m_identity.stampCreator(row.createdBy, row.createdByName);
  // The job dereferences the id to read the row back, so it must be set by now.
  if (!row.id) row.id = newRecordId();
  // Snapshot figures brought by the caller are discarded, as they may come from an outdated
  // balance.
  row.previousBalance.reset();
  row.balanceAfter.reset();
  return StoreTransaction::run(m_localDb, [row](StoreTransaction& transaction) {
    const QString personId = row.personId.value_or(QString());
    // This order matters. If the cached balance is 80 but the live documents amount to 100, the
    // first call corrects it to 100 before the row takes its snapshot; the second then counts the
    // new row in.
    PersonBalances::recalculate(transaction, personId);
    transaction.addTransaction(row);
    PersonBalances::recalculate(transaction, personId);
    // Read back from the store because the captured row has its snapshot fields cleared; that row
    // is returned only if no document is found.
    return VaultTransactionModel::fromMap(transaction.document(CacheTable::kVault, *row.id).value_or(row.toMap()));
  });
}

QCoro::Task<> RecordWriter::updateTransaction(VaultTransactionModel row) {
  // Without an id there is no record to address, so the task finishes with nothing written or
  // queued.
  if (!row.id) co_return;
  row.updatedAt = DateTime::now();
  co_await cacheAndQueue(CacheTable::kVault, SyncOperation::kUpsert, *row.id, row.toMap());
}

QCoro::Task<> RecordWriter::deleteTransaction(QString id) {
  return softDelete(CacheTable::kVault, std::move(id));
}

QCoro::Task<> RecordWriter::markSaleAsReturn(QString saleId) {
  return changeDocument(CacheTable::kSales, std::move(saleId), QStringLiteral("is_return"), true,
                        SyncOperation::kUpsert);
}

QCoro::Task<> RecordWriter::markPurchaseAsReturn(QString purchaseId) {
  return changeDocument(CacheTable::kPurchases, std::move(purchaseId), QStringLiteral("is_return"), true,
                        SyncOperation::kUpsert);
}

// The quantity is the line's new total, not an addition: passing 2 and later 3 asks for 3, not 5.
QCoro::Task<> RecordWriter::updateSaleItemReturnQuantity(QString lineId, double returned) {
  return changeDocument(CacheTable::kSaleItems, std::move(lineId), QStringLiteral("returned_quantity"), returned,
                        SyncOperation::kUpdate);
}

QCoro::Task<> RecordWriter::updatePurchaseItemReturnQuantity(QString lineId, double returned) {
  return changeDocument(CacheTable::kPurchaseItems, std::move(lineId), QStringLiteral("returned_quantity"), returned,
                        SyncOperation::kUpsert);
}

// The sale is passed on whole, so the caller must hold every field as it should be stored. One
// without an id is ignored.
QCoro::Task<> RecordWriter::updateSale(SaleModel sale) {
  if (!sale.id) co_return;
  co_await cacheAndQueue(CacheTable::kSales, SyncOperation::kUpdate, *sale.id, sale.toMap());
}

QCoro::Task<> RecordWriter::updatePurchase(PurchaseModel purchase) {
  if (!purchase.id) co_return;
  co_await cacheAndQueue(CacheTable::kPurchases, SyncOperation::kUpsert, *purchase.id, purchase.toMap());
}

QCoro::Task<> RecordWriter::deleteSale(QString id) {
  return softDelete(CacheTable::kSales, std::move(id));
}

QCoro::Task<> RecordWriter::deletePurchase(QString id) {
  return softDelete(CacheTable::kPurchases, std::move(id));
}

// Queued as an insert, unlike the other writers here; a line without an id gets one first, as the
// call dereferences it.
QCoro::Task<> RecordWriter::addSaleItem(SaleItemModel line) {
  if (!line.id) line.id = newRecordId();
  return cacheAndQueue(CacheTable::kSaleItems, SyncOperation::kInsert, *line.id, line.toMap());
}
