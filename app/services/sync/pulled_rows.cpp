/*
 * Builds the column list for a pull and patches the pulled rows in place. Both patching functions
 * index one list by id text in a hash, then walk the pulled rows once, so a row without a match
 * stays as it came. No state is kept between calls, and the cached records and vault rows are only
 * read.
 */
#include "services/sync/pulled_rows.h"

#include <QHash>
#include <QStringList>

#include "data/models/record_map.h"

namespace {

const QString kCash = QStringLiteral("نقداً");

bool isMissing(const QJsonValue& value) {
  return RecordMap::isAbsent(value);
}

// The text of a value that is a string or a number; ids arrive as either.
QString idText(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  // Seventeen digits keep a whole-number id in plain notation: 1234567 stays "1234567", where the
  // default of six would give "1.23457e+06" and miss the same id held as text.
  if (value.isDouble()) return QString::number(value.toDouble(), 'g', 17);
  return {};
}

}  // namespace

namespace PulledRows {

QString columnsOf(const QString& table) {
  static const QStringList withCreator{QStringLiteral("sales"), QStringLiteral("purchases"), QStringLiteral("expenses"),
                                       QStringLiteral("vault_transactions")};
  if (!withCreator.contains(table)) return QStringLiteral("*");
  // For "sales" the hint becomes sales_created_by_fkey, which tells the backend which foreign key
  // to embed through.
  return QStringLiteral("*, creator:profiles!%1_created_by_fkey(full_name, email)").arg(table);
}

bool keepsLocalFields(const QString& table) {
  return columnsOf(table) != QLatin1String("*");
}

void carryOverLocalFields(QList<QJsonObject>& rows, const QList<QJsonObject>& cached) {
  QHash<QString, const QJsonObject*> cachedById;
  cachedById.reserve(cached.size());
  for (const QJsonObject& record : cached) {
    const QString id = idText(record.value(QLatin1String("id")));
    // Holds pointers into `cached`, which must stay unchanged while the hash is in use; of two
    // records with one id, the later wins.
    if (!id.isEmpty()) cachedById.insert(id, &record);
  }
  if (cachedById.isEmpty()) return;

  const auto copyWhen = [](QJsonObject& row, const QJsonObject& from, const QString& key, bool rowLacksIt) {
    const QJsonValue kept = from.value(key);
    if (rowLacksIt && !kept.isNull() && !kept.isUndefined()) row.insert(key, kept);
  };
  for (QJsonObject& row : rows) {
    const auto found = cachedById.constFind(idText(row.value(QLatin1String("id"))));
    if (found == cachedById.constEnd()) continue;
    const QJsonObject& from = **found;
    copyWhen(row, from, QStringLiteral("created_by_name"), isMissing(row.value(QLatin1String("creator"))));
    for (const QString& key : {QStringLiteral("previous_balance"), QStringLiteral("balance_after")})
      copyWhen(row, from, key, isMissing(row.value(key)));
    const QJsonValue method = row.value(QLatin1String("payment_method"));
    copyWhen(row, from, QStringLiteral("payment_method"), isMissing(method) || method == QJsonValue(QString()));
  }
}

void repairPaymentMethods(QList<QJsonObject>& sales, const QList<QJsonObject>& vaultRows) {
  static const QString separator = QStringLiteral(" - ");
  QHash<QString, QString> methodBySale;
  for (const QJsonObject& row : vaultRows) {
    const QJsonValue notes = row.value(QLatin1String("notes"));
    if (!notes.isString() || !notes.toString().contains(separator)) continue;
    // Only the first separator divides the note: "Card - A - 7" gives the method "Card" and the
    // sale id "A - 7".
    QStringList parts = notes.toString().split(separator);
    const QString method = parts.takeFirst().trimmed();
    const QString saleId = parts.join(separator).trimmed();
    if (!method.isEmpty() && !saleId.isEmpty() && method != kCash) methodBySale.insert(saleId, method);
  }
  if (methodBySale.isEmpty()) return;
  for (QJsonObject& sale : sales) {
    const QJsonValue method = sale.value(QLatin1String("payment_method"));
    // A specific method already on the sale outranks the notes.
    if (!isMissing(method) && method != QJsonValue(kCash)) continue;
    const auto found = methodBySale.constFind(idText(sale.value(QLatin1String("id"))));
    if (found != methodBySale.constEnd()) sale.insert(QLatin1String("payment_method"), *found);
  }
}

}  // namespace PulledRows
