/*
 * Reads a cash-box row from a JSON map or stored fields through one template, writes it back as a
 * map, and derives a short voucher label from its id. The balances are carried as recorded, not
 * calculated here.
 */
#include "data/models/catalogue/vault_transaction_model.h"

#include "data/models/creator_name.h"
#include "data/models/record_map.h"

using namespace RecordMap;

namespace {

// The one reader of the record, for its map and for its stored document's fields alike.
template <typename Map>
VaultTransactionModel read(const Map& map) {
  // The two balances use optionalAmount, so a row that never recorded them stays distinct from one
  // whose balance was 0.
  return VaultTransactionModel{
      .id = text(map, "id"),
      .title = strictText(map, "title", QString()),
      .amount = RecordMap::amount(map, "amount"),
      .date = dateOrNow(map, "date"),
      .type = strictText(map, "type", QStringLiteral("deposit")),
      .notes = strictText(map, "notes"),
      .personId = text(map, "person_id"),
      .updatedAt = strictDate(map, "updated_at"),
      .isDeleted = strictFlag(map, "is_deleted", false),
      .createdBy = strictText(map, "created_by"),
      .createdByName = extractCreatorName(map),
      .previousBalance = optionalAmount(map, "previous_balance"),
      .balanceAfter = optionalAmount(map, "balance_after"),
      .invoiceId = text(map, "invoice_id"),
  };
}

}  // namespace

VaultTransactionModel VaultTransactionModel::fromMap(const QJsonObject& map) {
  return read(map);
}

VaultTransactionModel VaultTransactionModel::fromStored(const StoredFields& fields) {
  return read(fields);
}

QJsonObject VaultTransactionModel::toMap() const {
  QJsonObject map{
      {"title", title},
      {"amount", amount},
      {"date", date.toIsoString()},
      {"type", type},
      {"notes", orNull(notes)},
      {"person_id", orNull(personId)},
      {"updated_at", isoOrNow(updatedAt)},
      {"is_deleted", isDeleted},
  };
  // Each key from here on appears only when its value is set, so older rows without balances or an
  // invoice gain no empty fields when rewritten.
  putWhenSet(map, "id", id);
  putWhenSet(map, "created_by", createdBy);
  putWhenSet(map, "created_by_name", createdByName);
  putWhenSet(map, "previous_balance", previousBalance);
  putWhenSet(map, "balance_after", balanceAfter);
  putWhenSet(map, "invoice_id", invoiceId);
  return map;
}

// Shortens the id for display: "3f2a-9b1c-77de" loses its hyphens, is cut to "3f2a9b1c" and
// becomes "#3F2A9B1C". Ids that agree in those 8 characters share a label, so it cannot serve as a
// key.
QString VaultTransactionModel::displayVoucherNumber() const {
  if (!id || id->isEmpty()) return QStringLiteral("#---");
  QString digits = *id;
  digits.remove(u'-');
  // An id with fewer than 8 characters left is used whole, without padding.
  return u'#' + digits.left(8).toUpper();
}
