/*
 * Turns the "data" of a backup into the list of records a restore writes, and counts what had to
 * be left out. planRestore first filters each table's documents, then checks whether they belong
 * to another store; if so, it renames the records and settles references that nothing in the
 * backup answers, and last it stamps the signed-in store's id. The store check must come before
 * the stamping, which overwrites the ids it compares. countNewerThanBackup is independent of that
 * path and compares update times by record id.
 */
#include "services/backup/restore_plan.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QSet>

#include "core/errors.h"
#include "data/models/catalogue/category_model.h"
#include "data/models/catalogue/expense_model.h"
#include "data/models/catalogue/item_movement_model.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "data/models/invoices/purchase_item_model.h"
#include "data/models/invoices/purchase_model.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"
#include "data/models/stock/warehouse_model.h"
#include "data/models/stock/warehouse_stock_model.h"
#include "services/backup/backend_columns.h"
#include "services/backup/backup_json.h"
#include "services/backup/id_renaming.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/record_json.h"

namespace {

using Reader = void (*)(const QJsonObject&);

// Runs the model's reader just to see whether it throws; the record it builds is discarded.
template <typename Record>
void readAs(const QJsonObject& document) {
  (void)Record::fromMap(document);
}

// The record each table's readers turn its documents into.
Reader readerOf(const QString& table) {
  using namespace CacheTable;
  // A table without an entry gives a null pointer, which isReadable calls unchecked, so a table
  // added to backupTables() needs its reader here.
  static const QHash<QString, Reader> kReaders{
      {kProducts, &readAs<ProductModel>},     {kCategories, &readAs<CategoryModel>},
      {kWarehouses, &readAs<WarehouseModel>}, {kWarehouseStocks, &readAs<WarehouseStockModel>},
      {kSales, &readAs<SaleModel>},           {kSaleItems, &readAs<SaleItemModel>},
      {kPurchases, &readAs<PurchaseModel>},   {kPurchaseItems, &readAs<PurchaseItemModel>},
      {kPersons, &readAs<PersonModel>},       {kVault, &readAs<VaultTransactionModel>},
      {kExpenses, &readAs<ExpenseModel>},     {kMovements, &readAs<ItemMovementModel>},
  };
  return kReaders.value(table);
}

bool isReadable(Reader reader, const QJsonObject& document) {
  // Only AppError counts as an unreadable document; another exception passes through and ends the
  // planning.
  try {
    reader(document);
    return true;
  } catch (const AppError&) {
    return false;
  }
}

// Whether the backend would take the document's values; its store is not judged, the restore replaces it.
bool fitsBackend(const QString& table, QJsonObject document) {
  // The document is a copy, so the kept one still has its "user_id" for namesOtherStore and the
  // final stamping.
  document.remove(QLatin1String("user_id"));
  return BackendColumns::fits(table, document);
}

// The documents of a table that a restore can keep, counting the others.
QList<QJsonObject> keptDocuments(const QString& table, const QJsonArray& elements, int& skipped) {
  const Reader reader = readerOf(table);
  QList<QJsonObject> kept;
  kept.reserve(elements.size());
  for (const QJsonValue& element : elements) {
    const QJsonObject document = element.toObject();
    // The checks run from left to right: the reader sees only objects that have an id, and the
    // backend check only documents that the reader accepted.
    if (!element.isObject() || recordIdOf(document).isEmpty() || !isReadable(reader, document) ||
        !fitsBackend(table, document))
      ++skipped;
    else
      kept.append(document);
  }
  return kept;
}

bool namesOtherStore(const QList<RestoreMember>& members, const QString& storeId, const QString& backupStoreId) {
  // With nobody signed in there is no store to differ from, so the ids stay as they are in the
  // backup.
  if (storeId.isEmpty()) return false;
  if (!backupStoreId.isEmpty() && backupStoreId != storeId) return true;
  // A matching or empty backup store id does not settle it: a single document with another
  // non-empty "user_id" is enough to rename the whole backup.
  for (const RestoreMember& member : members) {
    for (const QJsonObject& document : member.records.value_or(QList<QJsonObject>())) {
      const QString store = valueText(document.value(QLatin1String("user_id")));
      if (!store.isEmpty() && store != storeId) return true;
    }
  }
  return false;
}

void renameAll(QList<RestoreMember>& members) {
  // Two passes are needed because a record may refer to a table that comes later in the list; all
  // new ids must exist before the first reference is rewritten.
  IdRenaming renaming;
  for (const RestoreMember& member : members) {
    for (const QJsonObject& document : member.records.value_or(QList<QJsonObject>()))
      renaming.rename(member.name, recordIdOf(document));
  }
  for (RestoreMember& member : members) {
    if (!member.records) continue;
    for (QJsonObject& document : *member.records) document = renaming.apply(member.name, document);
  }
}

// In a backup of another store, a reference that no restored record answers still names that store's row, which
// the backend refuses for good (42501). It is cleared where the backend's column may be null; otherwise the
// referring record is left out and counted. Clearing can leave another record without what it names (a line whose
// sale was left out), so the pass runs until nothing changes.
void dropDanglingReferences(QList<RestoreMember>& members, int& skipped) {
  for (bool changed = true; changed;) {
    changed = false;
    // Rebuilt in each round, since records dropped in the previous one no longer answer
    // references. The ids are the new ones, as renameAll has already run. A table the backup lacks
    // has an empty set here, so references to it go unanswered.
    QHash<QString, QSet<QString>> restored;
    for (const RestoreMember& member : members) {
      for (const QJsonObject& document : member.records.value_or(QList<QJsonObject>()))
        restored[member.name].insert(recordIdOf(document));
    }
    for (RestoreMember& member : members) {
      if (!member.records) continue;
      QList<QJsonObject> kept;
      kept.reserve(member.records->size());
      for (QJsonObject& document : *member.records) {
        bool keep = true;
        QHash<QString, bool> answered;  // by key: a payment row's invoice_id may name a sale or a purchase
        for (const IdRenaming::Reference& reference : IdRenaming::referencesOf(member.name)) {
          const QString id = valueText(document.value(reference.key));
          // An empty reference counts as answered. The results are or-ed per key: an invoice_id
          // found among purchases but not among sales is still answered.
          answered[reference.key] |= id.isEmpty() || restored.value(reference.table).contains(id);
        }
        for (auto it = answered.cbegin(); it != answered.cend(); ++it) {
          const std::optional<BackendColumns::Column> column = BackendColumns::of(member.name, it.key());
          // A key for which BackendColumns gives no column is left as it stands, answered or not.
          if (it.value() || !column) continue;
          if (column->nullable) {
            document.insert(it.key(), QJsonValue::Null);
          } else {
            keep = false;
            // Only a dropped record calls for another round, as clearing a key removes no id from
            // the set. Each further round thus follows a loss of at least one record, which is why
            // the loop ends.
            changed = true;
          }
        }
        if (keep)
          kept.append(std::move(document));
        else
          ++skipped;
      }
      *member.records = std::move(kept);
    }
  }
}

}  // namespace

RestorePlan planRestore(const QJsonObject& data, const QString& storeId, const QString& backupStoreId) {
  RestorePlan plan;
  // Going through backupTables() instead of the data gives the members the order of the format,
  // whatever the order of the keys.
  for (const QString& table : backupTables()) {
    const auto value = data.constFind(table);
    if (value == data.constEnd()) continue;
    if (!value->isArray()) {
      // A member without records is kept in the plan by name, and the later steps pass over it.
      plan.members.append({table, std::nullopt});
      continue;
    }
    plan.members.append({table, keptDocuments(table, value->toArray(), plan.skipped)});
  }
  for (auto it = data.begin(); it != data.end(); ++it) {
    if (!backupTables().contains(it.key())) plan.members.append({it.key(), std::nullopt});
  }

  plan.renamed = namesOtherStore(plan.members, storeId, backupStoreId);
  if (plan.renamed) {
    renameAll(plan.members);
    dropDanglingReferences(plan.members, plan.skipped);
  }
  // Signed out, the documents keep the "user_id" they came with.
  if (storeId.isEmpty()) return plan;
  for (RestoreMember& member : plan.members) {
    if (!member.records) continue;
    for (QJsonObject& document : *member.records) {
      // The key is overwritten but not added to a document that lacks it.
      if (document.contains(QLatin1String("user_id"))) document.insert(QLatin1String("user_id"), storeId);
    }
  }
  return plan;
}

namespace {

std::optional<QDateTime> updatedAtOf(const QJsonObject& record) {
  const QDateTime at = QDateTime::fromString(record.value(QStringLiteral("updated_at")).toString(), Qt::ISODateWithMs);
  // A missing or non-text value reads as an empty string, which is no valid date either.
  if (!at.isValid()) return std::nullopt;
  return at;
}

}  // namespace

int countNewerThanBackup(const QList<QJsonObject>& records, const QList<QJsonObject>& current) {
  // Holds only current records with a valid time. A record not found here is new to the device or
  // has no usable time, and does not count as newer.
  QHash<QString, QDateTime> currentAt;
  for (const QJsonObject& record : current) {
    if (const std::optional<QDateTime> at = updatedAtOf(record)) currentAt.insert(recordIdOf(record), *at);
  }
  int newer = 0;
  for (const QJsonObject& record : records) {
    const auto at = currentAt.constFind(recordIdOf(record));
    const std::optional<QDateTime> backupAt = updatedAtOf(record);
    // Strictly later: copies with equal times are not counted.
    if (at != currentAt.cend() && backupAt && *at > *backupAt) ++newer;
  }
  return newer;
}
