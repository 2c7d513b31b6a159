/*
 * Moves a backup's records to fresh ids in two steps. rename() collects old-to-new pairs, then
 * apply() rewrites a record's own id, the keys that refer to other records, and the texts that
 * quote an invoice or expense. apply() knows only the ids already passed to rename(), so the
 * records of all tables must be registered before the first record is rewritten. An id that was
 * not registered stays as it is. The reference table also serves the dangling-reference pass of
 * the restore plan through referencesOf().
 */
#include "services/backup/id_renaming.h"

#include <QRegularExpression>

#include "data/models/record_id.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/record_json.h"

namespace {

using Reference = IdRenaming::Reference;

// Which key of a record names which table's record.
const QHash<QString, QList<Reference>>& references() {
  using namespace CacheTable;
  static const QLatin1String kWarehouse("warehouse_id"), kProduct("product_id");
  static const QHash<QString, QList<Reference>> kReferences{
      {kProducts, {{QLatin1String("supplier_id"), kPersons}}},
      {kWarehouseStocks, {{kWarehouse, kWarehouses}, {kProduct, kProducts}}},
      {kSales, {{QLatin1String("customer_id"), kPersons}, {kWarehouse, kWarehouses}}},
      {kSaleItems, {{QLatin1String("sale_id"), kSales}, {kProduct, kProducts}, {kWarehouse, kWarehouses}}},
      {kPurchases, {{QLatin1String("supplier_id"), kPersons}, {kWarehouse, kWarehouses}}},
      {kPurchaseItems, {{QLatin1String("purchase_id"), kPurchases}, {kProduct, kProducts}}},
      // A payment or refund row names its sale or its purchase.
      {kVault,
       {{QLatin1String("person_id"), kPersons},
        {QLatin1String("invoice_id"), kSales},
        {QLatin1String("invoice_id"), kPurchases}}},
      {kMovements, {{kProduct, kProducts}, {kWarehouse, kWarehouses}}},
  };
  return kReferences;
}

// Texts that name an invoice or an expense: a payment row's title and notes, a movement's notes.
const QHash<QString, QList<QLatin1String>>& namingTexts() {
  static const QHash<QString, QList<QLatin1String>> kTexts{
      {CacheTable::kVault, {QLatin1String("title"), QLatin1String("notes")}},
      {CacheTable::kMovements, {QLatin1String("notes")}},
  };
  return kTexts;
}

// Decides which ids rename() also files for text replacement; a renamed product or person is not
// looked for in titles and notes.
bool isNamedInTexts(const QString& table) {
  return table == CacheTable::kSales || table == CacheTable::kPurchases || table == CacheTable::kExpenses;
}

// Every match of `pattern` that `replacements` knows, replaced by its value.
QString replaceKnown(const QString& text, const QRegularExpression& pattern,
                     const QHash<QString, QString>& replacements) {
  QString result;
  // End of the last replaced match in `text`. Unknown matches do not move it, so they are copied
  // along with the text around them.
  qsizetype done = 0;
  for (const QRegularExpressionMatch& match : pattern.globalMatch(text)) {
    const auto replacement = replacements.constFind(match.captured());
    if (replacement == replacements.cend()) continue;
    result += QStringView(text).mid(done, match.capturedStart() - done);
    result += *replacement;
    done = match.capturedEnd();
  }
  // Both patterns match at least 8 characters, so a replacement leaves `done` above zero, and zero
  // means that nothing was replaced.
  if (done == 0) return text;
  return result.append(QStringView(text).mid(done));
}

}  // namespace

const QList<IdRenaming::Reference>& IdRenaming::referencesOf(const QString& table) {
  // Static because the method returns a reference, which must outlive the call for a table without
  // references too.
  static const QList<Reference> kNone;
  const auto found = references().constFind(table);
  return found == references().cend() ? kNone : *found;
}

void IdRenaming::rename(const QString& table, const QString& id) {
  const QString renamed = newRecordId();
  m_ids[table].insert(id, renamed);
  if (!isNamedInTexts(table)) return;
  m_textIds.insert(id, renamed);
  // Two ids may share their first 8 characters; the first one registered keeps the prefix. With
  // "1a2b3c4d-..." renamed to "9f8e7d6c-...", the pair stored is "1a2b3c4d" to "9f8e7d6c".
  if (id.size() >= 8 && !m_textPrefixes.contains(id.left(8))) m_textPrefixes.insert(id.left(8), renamed.left(8));
}

QJsonObject IdRenaming::apply(const QString& table, QJsonObject record) const {
  const auto renamedIn = [this](const QString& target, const QJsonValue& value) -> std::optional<QString> {
    const auto ids = m_ids.constFind(target);
    if (ids == m_ids.cend()) return std::nullopt;
    const auto renamed = ids->constFind(valueText(value));
    if (renamed == ids->cend()) return std::nullopt;
    return *renamed;
  };
  if (const std::optional<QString> id = renamedIn(table, record.value(QLatin1String("id"))))
    record.insert(QLatin1String("id"), *id);
  // A payment row's invoice_id is tried against sales, then purchases. Once the sale lookup has
  // replaced it, the purchase lookup sees the new id, which is not among the old ones, and leaves
  // it.
  for (const Reference& reference : references().value(table)) {
    if (const std::optional<QString> id = renamedIn(reference.table, record.value(reference.key)))
      record.insert(reference.key, *id);
  }
  for (const QLatin1String& key : namingTexts().value(table)) {
    const QJsonValue text = record.value(key);
    if (text.isString()) record.insert(key, renamedText(text.toString()));
  }
  if (record.contains(QLatin1String("created_by"))) record.insert(QLatin1String("created_by"), QJsonValue::Null);
  return record;
}

// An id is named whole, or by its first 8 characters after "#" or a device prefix's "-" (an invoice number made
// from the id), and never as part of a longer word.
QString IdRenaming::renamedText(const QString& text) const {
  static const QRegularExpression kWholeId(
      QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"));
  // The lookahead refuses a following letter, digit or hyphen, so "#1a2b3c4d" matches but the
  // first group of a whole id after "#" does not.
  static const QRegularExpression kIdStart(QStringLiteral("(?<=[#-])[0-9A-Fa-f]{8}(?![0-9A-Za-z-])"));
  if (text.size() < 8 || m_textIds.isEmpty()) return text;
  // Whole ids go first; the second pass then handles only short forms, such as the end of
  // "INV-1a2b3c4d".
  return replaceKnown(replaceKnown(text, kWholeId, m_textIds), kIdStart, m_textPrefixes);
}
