/*
 * Turns a backup's header and tables into JSON text by appending UTF-8 bytes to a growing buffer.
 * encodeBackup writes the head and walks the tables; writeTable cuts a table into slices, has
 * encodeSlice turn them into text on several threads and joins the pieces. Inside a record,
 * writeObject, writeArray and writeValue call one another down to writeString and writeNumber,
 * handing the nesting level along for the indentation. The slices read the same records, but each
 * fills a buffer of its own.
 */
#include "services/backup/backup_json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QtConcurrent>
#include <cmath>

#include "core/errors.h"
#include "services/localdb/cache_tables.h"

namespace {

// Records are encoded in slices of this many, each slice on a thread of its own.
constexpr qsizetype kSlice = 2000;
// A record's members stand at this level: "data" (1), its tables (2), their elements (3).
constexpr int kRecordLevel = 3;

void indent(QByteArray& out, int level) {
  out.append(qsizetype(level) * 2, ' ');
}

// Escaping byte by byte cannot split a character: in UTF-8 the bytes of a character beyond ASCII
// are all 0x80 or above, so none is taken for a quote, a backslash or a control character.
void writeString(QByteArray& out, const QString& text) {
  static const char kHex[] = "0123456789abcdef";
  const QByteArray utf8 = text.toUtf8();
  out.append('"');
  // Start of the bytes not copied yet, so that plain stretches go out in one piece. For a"b the
  // quote at 1 first sends out the a, sets run to 2 and adds its escape; the b follows after the
  // loop.
  qsizetype run = 0;
  for (qsizetype i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    out.append(utf8.constData() + run, i - run);
    run = i + 1;
    switch (byte) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\b':
        out.append("\\b");
        break;
      case '\f':
        out.append("\\f");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      default:
        out.append("\\u00").append(kHex[byte >> 4]).append(kHex[byte & 0xF]);
    }
  }
  out.append(utf8.constData() + run, utf8.size() - run);
  out.append('"');
}

// The amounts of the record kinds: real numbers, which the file writes with a decimal point even when whole (5.0).
// Qt keeps a whole number as an integer once it is in a JSON object, so the key says what the record holds.
bool isAmountKey(QStringView key) {
  // Built once, even when several slices reach it at the same moment. Keys match exactly and at
  // whatever depth their object stands; an amount missing from the set loses the decimal point of
  // its whole values.
  static const QSet<QString> kAmountKeys{QStringLiteral("amount"),
                                         QStringLiteral("amount_paid"),
                                         QStringLiteral("balance"),
                                         QStringLiteral("balance_after"),
                                         QStringLiteral("cost_price"),
                                         QStringLiteral("discount"),
                                         QStringLiteral("opening_balance"),
                                         QStringLiteral("previous_balance"),
                                         QStringLiteral("price"),
                                         QStringLiteral("price_half_wholesale"),
                                         QStringLiteral("price_wholesale"),
                                         QStringLiteral("quantity"),
                                         QStringLiteral("returned_quantity"),
                                         QStringLiteral("sale_price"),
                                         QStringLiteral("stock"),
                                         QStringLiteral("sub_unit_price"),
                                         QStringLiteral("total")};
  return kAmountKeys.contains(key.toString());
}

void writeNumber(QByteArray& out, const QJsonValue& value, bool amount) {
  // A whole 5 comes out as 5.0 under "price" and as 5 under a key that is no amount. A fraction
  // such as 2.5 goes on to the code below under either kind of key.
  if (!amount && value.toVariant().userType() == QMetaType::LongLong) {
    out.append(QByteArray::number(value.toInteger()));
    return;
  }
  const double number = value.toDouble();
  if (!std::isfinite(number)) throw DataFormatError(QStringLiteral("لا يمكن كتابة الرقم %1 في ملف JSON").arg(number));
  // Whole values get their digits in full, so 1500000 gives 1500000.0; from 1e21 on they take the
  // shortest form below, with an exponent.
  if (number == std::trunc(number) && std::fabs(number) < 1e21) {
    out.append(QByteArray::number(number, 'f', 0)).append(".0");
    return;
  }
  out.append(QByteArray::number(number, 'g', QLocale::FloatingPointShortest));
}

// Declared ahead because objects and arrays call it and it calls them. Array elements take the
// default, so a whole number in a list has no decimal point even when the list stands under an
// amount key.
void writeValue(QByteArray& out, const QJsonValue& value, int level, bool amount = false);

void writeObject(QByteArray& out, const QJsonObject& object, int level) {
  if (object.isEmpty()) {
    out.append("{}");
    return;
  }
  out.append("{\n");
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (it != object.begin()) out.append(",\n");
    indent(out, level + 1);
    writeString(out, it.key());
    out.append(": ");
    writeValue(out, it.value(), level + 1, isAmountKey(it.key()));
  }
  out.append('\n');
  indent(out, level);
  out.append('}');
}

void writeArray(QByteArray& out, const QJsonArray& array, int level) {
  if (array.isEmpty()) {
    out.append("[]");
    return;
  }
  out.append("[\n");
  for (qsizetype i = 0; i < array.size(); ++i) {
    if (i > 0) out.append(",\n");
    indent(out, level + 1);
    writeValue(out, array.at(i), level + 1);
  }
  out.append('\n');
  indent(out, level);
  out.append(']');
}

void writeValue(QByteArray& out, const QJsonValue& value, int level, bool amount) {
  switch (value.type()) {
    // Undefined becomes null too: the key and its colon are already written and need a value.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
      out.append("null");
      break;
    case QJsonValue::Bool:
      out.append(value.toBool() ? "true" : "false");
      break;
    case QJsonValue::Double:
      writeNumber(out, value, amount);
      break;
    case QJsonValue::String:
      writeString(out, value.toString());
      break;
    case QJsonValue::Array:
      writeArray(out, value.toArray(), level);
      break;
    case QJsonValue::Object:
      writeObject(out, value.toObject(), level);
      break;
  }
}

// One slice of a table's records as the elements of its array, each on its own line, joined by ",\n".
QByteArray encodeSlice(const QList<QJsonObject>& records, qsizetype from) {
  QByteArray out;
  const qsizetype to = std::min(from + kSlice, records.size());
  for (qsizetype i = from; i < to; ++i) {
    if (i > from) out.append(",\n");
    indent(out, kRecordLevel);
    writeObject(out, records.at(i), kRecordLevel);
  }
  return out;
}

void writeTable(QByteArray& out, const QList<QJsonObject>& records) {
  if (records.isEmpty()) {
    out.append("[]");
    return;
  }
  // With 4500 records the slices start at 0, 2000 and 4000, and the last holds 500.
  QList<qsizetype> starts;
  for (qsizetype from = 0; from < records.size(); from += kSlice) starts.append(from);
  // The results come in the order of starts, whichever thread ends first, so the records keep
  // their order. The call waits for every slice, which lets the lambda hold records by reference.
  const QList<QByteArray> slices =
      QtConcurrent::blockingMapped(starts, [&records](qsizetype from) { return encodeSlice(records, from); });
  out.append("[\n");
  for (qsizetype i = 0; i < slices.size(); ++i) {
    if (i > 0) out.append(",\n");
    out.append(slices.at(i));
  }
  out.append('\n');
  indent(out, kRecordLevel - 1);
  out.append(']');
}

}  // namespace

QByteArray encodeBackup(const BackupHeader& header, const QList<TableRecords>& tables) {
  QByteArray out;
  // Written member by member: a QJsonObject would hand out its keys sorted, with "data" first.
  out.append("{\n  \"version\": \"1.0\",\n  \"exported_at\": ");
  writeString(out, header.exportedAt);
  out.append(",\n  \"shop_name\": ");
  writeString(out, header.shopName);
  out.append(",\n  \"user_id\": ");
  writeString(out, header.userId);
  out.append(",\n  \"data\": ");
  if (tables.isEmpty()) {
    out.append("{}\n}");
    return out;
  }
  out.append("{\n");
  for (qsizetype i = 0; i < tables.size(); ++i) {
    if (i > 0) out.append(",\n");
    indent(out, 2);
    writeString(out, tables.at(i).table);
    out.append(": ");
    writeTable(out, tables.at(i).records);
  }
  out.append("\n  }\n}");
  return out;
}

const QStringList& backupTables() {
  using namespace CacheTable;
  // The export reads exactly these tables; one left out here is missing from the backup.
  static const QStringList kTables{kProducts,  kCategories,    kWarehouses, kWarehouseStocks, kSales,    kSaleItems,
                                   kPurchases, kPurchaseItems, kPersons,    kVault,           kExpenses, kMovements};
  return kTables;
}
