/*
 * Reads single fields out of a record, be it a JSON map or the fields of a stored document, and
 * writes optional values back into JSON. Each public pair of overloads applies one rule to both
 * sources, mostly through a shared template that fetches the value with valueOf, settles absence
 * with isAbsent and then checks or converts the type. Strict rules throw DataFormatError on a
 * wrong type, while lenient ones give a fallback or nothing. Texts pass through per-thread tables
 * on their way out, so that repeated ones share their memory.
 */
#include "data/models/record_map.h"

#include <QJsonDocument>
#include <QLatin1String>
#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/utils/type_parser.h"

namespace RecordMap {
namespace {
// This pair of overloads is what lets the templates below take either source without knowing which
// one they have.
QJsonValue valueOf(const QJsonObject& map, const char* key) {
  return map.value(QLatin1String(key));
}

StoredValue valueOf(const StoredFields& map, const char* key) {
  return map.value(key);
}

// Being marked as never returning, it lets callers go on using the value after a failed check
// without an else branch.
[[noreturn]] void fail(const char* key, const char* expected) {
  throw DataFormatError(QStringLiteral("The field \"%1\" must be %2").arg(QLatin1String(key), QLatin1String(expected)));
}

// Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2. The clamp comes before the cast because
// converting a double outside int's range is undefined; 3000000000 becomes 2147483647.
int truncateToInt(double value) {
  const double truncated = std::trunc(value);
  return int(std::clamp(truncated, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// Texts that many records repeat (a warehouse, a payment method, a cashier's name, the customer of many invoices)
// are held once: each thread keeps the short texts it read last and hands the same shared text out again, so that a
// store's records loaded together do not each hold a copy. A record's own id is its alone and is not kept.
constexpr qsizetype kLongestKept = 48;
// Must stay a power of two, because Utf8Texts builds its index mask from it.
constexpr qsizetype kMostKept = 4096;

// Only the exact key "id" is left out; a reference such as "customer_id" repeats across records
// and is kept.
bool keepsText(const char* key) {
  return qstrcmp(key, "id") != 0;
}

// Returns the kept QString where there is one, and as QString shares its data implicitly, the
// caller's copy points at the same characters. The table belongs to the thread, so it needs no
// lock.
QString sharedText(QString text, const char* key) {
  if (text.size() > kLongestKept || !keepsText(key)) return text;
  thread_local QSet<QString> kept;
  const auto found = kept.constFind(text);
  if (found != kept.constEnd()) return *found;
  // Emptying the table does not harm texts already handed out, since each holds its own reference
  // to the data.
  if (kept.size() >= kMostKept) kept.clear();
  kept.insert(text);
  return text;
}

// A stored document's texts are kept by their UTF-8, so that a text read before is handed out again without being
// converted first: a table of slots probed in turn, each holding a text and its bytes' hash, the bytes themselves end
// to end in one buffer, so that a look-up touches a slot and, where the hashes agree, the bytes. Emptied when full.
class Utf8Texts {
 public:
  // Starts at the slot the hash points to and walks on until it meets the text or an unused slot.
  // The walk ends because add keeps at least half the slots unused. The returned pointer holds
  // only until the table is next emptied, so the caller copies the text at once.
  const QString* find(std::string_view utf8, std::size_t hash) const {
    for (std::size_t at = hash & kMask;; at = (at + 1) & kMask) {
      const Slot& slot = m_slots[at];
      if (!slot.used) return nullptr;
      if (slot.hash == hash && slot.length == utf8.size() &&
          std::string_view(m_bytes).substr(slot.start, slot.length) == utf8)
        return &slot.text;
    }
  }
  // Expects a text that find has just missed, as it does not look for duplicates itself. Slots are
  // never freed one by one, which would break the chains that find follows; the whole table is
  // emptied instead.
  void add(std::string_view utf8, std::size_t hash, const QString& text) {
    if (m_count >= kMostKept) {
      std::fill(m_slots.begin(), m_slots.end(), Slot());
      m_bytes.clear();
      m_count = 0;
    }
    std::size_t at = hash & kMask;
    while (m_slots[at].used) at = (at + 1) & kMask;
    // The start offset is the buffer's size before the append, so this line must come before the
    // one that adds the bytes.
    m_slots[at] = {true, hash, m_bytes.size(), utf8.size(), text};
    m_bytes.append(utf8);
    ++m_count;
  }

 private:
  // 2 * 4096 - 1 is 8191, all ones in binary, so "& kMask" wraps an index around: (8191 + 1) &
  // 8191 is 0.
  static constexpr std::size_t kMask = 2 * kMostKept - 1;  // at most half the slots are used
  // Refers to its bytes by offset and not by pointer, because m_bytes may move in memory as it
  // grows.
  struct Slot {
    bool used = false;
    std::size_t hash = 0;
    std::size_t start = 0;  // of the text's bytes in m_bytes
    std::size_t length = 0;
    QString text;
  };
  // Sized once and never resized; emptying resets the slots in place.
  std::vector<Slot> m_slots = std::vector<Slot>(kMask + 1);
  std::string m_bytes;
  qsizetype m_count = 0;
};

// Looks the bytes up before making any QString, so a repeated text costs a hash and a comparison
// but no conversion. Its table is separate from the one for QString input.
QString sharedText(std::string_view utf8, const char* key) {
  // A UTF-16 unit takes one to three bytes: a longer text is longer than any text kept.
  if (qsizetype(utf8.size()) > kLongestKept * 3 || !keepsText(key))
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
  thread_local Utf8Texts kept;
  const std::size_t hash = std::hash<std::string_view>()(utf8);
  if (const QString* found = kept.find(utf8, hash)) return *found;
  QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
  // The length is checked again in UTF-16 units: 100 ASCII letters pass the limit of 144 bytes
  // above but are 100 units, more than the 48 kept.
  if (text.size() <= kLongestKept) kept.add(utf8, hash, text);
  return text;
}

// The text a value gives as a text field, shared as above.
QString sharedTextForm(const QJsonValue& value, const char* key) {
  return sharedText(textForm(value), key);
}

// Only a string's bytes are the text itself; other values must go through textForm first.
QString sharedTextForm(const StoredValue& value, const char* key) {
  return value.isString() ? sharedText(value.utf8(), key) : sharedText(textForm(value), key);
}

QString sharedString(const QJsonValue& value, const char* key) {
  return sharedText(value.toString(), key);
}

// Takes the bytes as they are, so callers check isString beforehand.
QString sharedString(const StoredValue& value, const char* key) {
  return sharedText(value.utf8(), key);
}
}  // namespace

// A missing key and an explicit null count as the same thing, which lets a field written by orNull
// and one left out by putWhenSet both read back as unset.
bool isAbsent(const QJsonValue& value) {
  return value.isNull() || value.isUndefined();
}

bool isAbsent(const StoredValue& value) {
  return value.isNull() || value.isUndefined();
}

// For a caller that already holds the value; the key names the field in the error and decides
// whether the text is shared.
std::optional<QString> strictText(const QJsonValue& value, const char* key) {
  if (isAbsent(value)) return std::nullopt;
  if (!value.isString()) fail(key, "a text");
  return sharedString(value, key);
}

namespace {

// One body per rule, for a map and for a stored document's fields alike: their values answer the same questions.
template <typename Map>
std::optional<QString> textOf(const Map& map, const char* key) {
  const auto value = valueOf(map, key);
  if (isAbsent(value)) return std::nullopt;
  return sharedTextForm(value, key);
}

// Unlike textOf, it does not convert: a number under the key throws instead of becoming its text
// form.
template <typename Map>
std::optional<QString> strictTextOf(const Map& map, const char* key) {
  const auto value = valueOf(map, key);
  if (isAbsent(value)) return std::nullopt;
  if (!value.isString()) fail(key, "a text");
  return sharedString(value, key);
}

// Keeps "not given" apart from 0, which amount cannot do as it returns a plain number.
template <typename Map>
std::optional<double> optionalAmountOf(const Map& map, const char* key) {
  const auto value = valueOf(map, key);
  if (isAbsent(value)) return std::nullopt;
  return parseNum(value);
}

// Does not throw: a number other than 1, or a text such as "true", simply reads as false.
template <typename Map>
bool trueOrOneOf(const Map& map, const char* key) {
  const auto value = valueOf(map, key);
  return (value.isBool() && value.toBool()) || (value.isDouble() && value.toDouble() == 1.0);
}

// The fallback covers absence only, so even 0 or 1 in place of a boolean throws.
template <typename Map>
bool strictFlagOf(const Map& map, const char* key, bool fallback) {
  const auto value = valueOf(map, key);
  if (isAbsent(value)) return fallback;
  if (!value.isBool()) fail(key, "a boolean");
  return value.toBool();
}

std::optional<DateTime> parseDate(const QJsonValue& value) {
  return DateTime::parse(value.toString());
}

// A stored text read as a date with no QString made for it. The date's reader takes ASCII characters alone, so the
// text's bytes widened one by one read as its characters would: any other byte is refused as its character is.
std::optional<DateTime> parseDate(const StoredValue& value) {
  const std::string_view utf8 = value.utf8();
  std::array<char16_t, 64> wide;
  // Longer texts do not fit the stack buffer and take the ordinary way through a QString.
  if (utf8.size() > wide.size()) return DateTime::parse(value.toString());
  // The cast through uchar matters where char is signed: the byte 0xC3 would otherwise widen to
  // 0xFFC3 and not to 0x00C3.
  std::transform(utf8.begin(), utf8.end(), wide.begin(), [](char byte) { return char16_t(uchar(byte)); });
  return DateTime::parse(QStringView(wide.data(), qsizetype(utf8.size())));
}

// Absence gives none, but a value that is present must be a text and a readable date, or the
// record is refused.
template <typename Map>
std::optional<DateTime> strictDateOf(const Map& map, const char* key) {
  const auto value = valueOf(map, key);
  if (isAbsent(value)) return std::nullopt;
  if (!value.isString()) fail(key, "a date text");
  const std::optional<DateTime> date = parseDate(value);
  if (!date) fail(key, "an ISO-8601 date");
  return *date;
}

// Differs from strictDateOf in the last step only: an unreadable text gives none, though a value
// that is not a text still throws.
template <typename Map>
std::optional<DateTime> lenientDateOf(const Map& map, const char* key) {
  const auto value = valueOf(map, key);
  if (isAbsent(value)) return std::nullopt;
  if (!value.isString()) fail(key, "a date text");
  return parseDate(value);
}

// The most forgiving date rule: any present value is turned into its text form first, and one that
// does not parse gives none.
template <typename Map>
std::optional<DateTime> lenientDateOfTextFormOf(const Map& map, const char* key) {
  const auto value = valueOf(map, key);
  if (isAbsent(value)) return std::nullopt;
  return DateTime::parse(textForm(value));
}

// A value of another type gives none here without an error; strictObjectOf adds the type check for
// callers that need it.
std::optional<QJsonObject> objectAt(const QJsonObject& map, const char* key) {
  const QJsonValue value = valueOf(map, key);
  if (!value.isObject()) return std::nullopt;
  return value.toObject();
}

std::optional<StoredFields> objectAt(const StoredFields& map, const char* key) {
  return map.object(key);
}

// The return type is taken from objectAt, as it is a QJsonObject for one source and StoredFields
// for the other, and the bare nullopt would give the compiler nothing to deduce it from.
template <typename Map>
auto strictObjectOf(const Map& map, const char* key) -> decltype(objectAt(map, key)) {
  const auto value = valueOf(map, key);
  if (isAbsent(value)) return std::nullopt;
  if (!value.isObject()) fail(key, "a map");
  return objectAt(map, key);
}

}  // namespace

bool isPresent(const QJsonObject& map, const char* key) {
  return !isAbsent(valueOf(map, key));
}

bool isPresent(const StoredFields& map, const char* key) {
  return !isAbsent(valueOf(map, key));
}

std::optional<QJsonObject> strictObject(const QJsonObject& map, const char* key) {
  return strictObjectOf(map, key);
}

std::optional<StoredFields> strictObject(const StoredFields& map, const char* key) {
  return strictObjectOf(map, key);
}

std::optional<QJsonObject> object(const QJsonObject& map, const char* key) {
  return objectAt(map, key);
}

std::optional<StoredFields> object(const StoredFields& map, const char* key) {
  return objectAt(map, key);
}

// A missing key or a value that is not an array gives an empty list.
QJsonArray list(const QJsonObject& map, const char* key) {
  return valueOf(map, key).toArray();
}

// A stored array's bytes are its JSON text, parsed here into a QJsonArray. If they do not parse,
// the document is null and its array is empty.
QJsonArray list(const StoredFields& map, const char* key) {
  const StoredValue value = valueOf(map, key);
  if (!value.isArray()) return {};
  const std::string_view json = value.utf8();
  return QJsonDocument::fromJson(QByteArray(json.data(), qsizetype(json.size()))).array();
}

std::optional<QString> text(const QJsonObject& map, const char* key) {
  return textOf(map, key);
}

std::optional<QString> text(const StoredFields& map, const char* key) {
  return textOf(map, key);
}

// The fallback replaces an absent value only; an empty text that was stored is returned as it is.
QString text(const QJsonObject& map, const char* key, const QString& fallback) {
  return textOf(map, key).value_or(fallback);
}

QString text(const StoredFields& map, const char* key, const QString& fallback) {
  return textOf(map, key).value_or(fallback);
}

std::optional<QString> strictText(const QJsonObject& map, const char* key) {
  return strictTextOf(map, key);
}

std::optional<QString> strictText(const StoredFields& map, const char* key) {
  return strictTextOf(map, key);
}

// The fallback does not excuse a wrong type, which throws before value_or is reached.
QString strictText(const QJsonObject& map, const char* key, const QString& fallback) {
  return strictTextOf(map, key).value_or(fallback);
}

QString strictText(const StoredFields& map, const char* key, const QString& fallback) {
  return strictTextOf(map, key).value_or(fallback);
}

double amount(const QJsonObject& map, const char* key) {
  return parseNum(valueOf(map, key));
}

double amount(const StoredFields& map, const char* key) {
  return parseNum(valueOf(map, key));
}

std::optional<double> optionalAmount(const QJsonObject& map, const char* key) {
  return optionalAmountOf(map, key);
}

std::optional<double> optionalAmount(const StoredFields& map, const char* key) {
  return optionalAmountOf(map, key);
}

// Drops any fraction, so 12.7 counts as 12, and holds huge values at int's limits.
int count(const QJsonObject& map, const char* key) {
  return truncateToInt(amount(map, key));
}

int count(const StoredFields& map, const char* key) {
  return truncateToInt(amount(map, key));
}

// Tests for absence before truncating, so an unset count stays unset and does not turn into 0.
std::optional<int> optionalCount(const QJsonObject& map, const char* key) {
  const std::optional<double> value = optionalAmount(map, key);
  if (!value) return std::nullopt;
  return truncateToInt(*value);
}

std::optional<int> optionalCount(const StoredFields& map, const char* key) {
  const std::optional<double> value = optionalAmount(map, key);
  if (!value) return std::nullopt;
  return truncateToInt(*value);
}

// The zero test follows truncation, so 0.5 also gives 1. Callers can thus multiply or divide by
// the result without meeting a zero.
int factor(const QJsonObject& map, const char* key) {
  const int value = count(map, key);
  return value == 0 ? 1 : value;
}

int factor(const StoredFields& map, const char* key) {
  const int value = count(map, key);
  return value == 0 ? 1 : value;
}

// Only a JSON true counts; the number 1, which trueOrOneFlag accepts, is false here.
bool trueOnlyFlag(const QJsonObject& map, const char* key) {
  const QJsonValue value = valueOf(map, key);
  return value.isBool() && value.toBool();
}

bool trueOnlyFlag(const StoredFields& map, const char* key) {
  return valueOf(map, key).toBool();
}

bool trueOrOneFlag(const QJsonObject& map, const char* key) {
  return trueOrOneOf(map, key);
}

bool trueOrOneFlag(const StoredFields& map, const char* key) {
  return trueOrOneOf(map, key);
}

bool strictFlag(const QJsonObject& map, const char* key, bool fallback) {
  return strictFlagOf(map, key, fallback);
}

bool strictFlag(const StoredFields& map, const char* key, bool fallback) {
  return strictFlagOf(map, key, fallback);
}

// The current time stands in for a missing date only; a malformed one throws from strictDate and
// is not silently replaced.
DateTime dateOrNow(const QJsonObject& map, const char* key) {
  const std::optional<DateTime> date = strictDate(map, key);
  return date ? *date : DateTime::now();
}

DateTime dateOrNow(const StoredFields& map, const char* key) {
  const std::optional<DateTime> date = strictDate(map, key);
  return date ? *date : DateTime::now();
}

std::optional<DateTime> strictDate(const QJsonObject& map, const char* key) {
  return strictDateOf(map, key);
}

std::optional<DateTime> strictDate(const StoredFields& map, const char* key) {
  return strictDateOf(map, key);
}

std::optional<DateTime> lenientDate(const QJsonObject& map, const char* key) {
  return lenientDateOf(map, key);
}

std::optional<DateTime> lenientDate(const StoredFields& map, const char* key) {
  return lenientDateOf(map, key);
}

std::optional<DateTime> lenientDateOfTextForm(const QJsonObject& map, const char* key) {
  return lenientDateOfTextFormOf(map, key);
}

std::optional<DateTime> lenientDateOfTextForm(const StoredFields& map, const char* key) {
  return lenientDateOfTextFormOf(map, key);
}

// Unset becomes an explicit null, so the key still appears in the written map.
QJsonValue orNull(const std::optional<QString>& value) {
  return value ? QJsonValue(*value) : QJsonValue();
}

QJsonValue orNull(const std::optional<double>& value) {
  return value ? QJsonValue(*value) : QJsonValue();
}

QJsonValue orNull(const std::optional<int>& value) {
  return value ? QJsonValue(*value) : QJsonValue();
}

QJsonValue orNull(const std::optional<DateTime>& value) {
  return value ? QJsonValue(value->toIsoString()) : QJsonValue();
}

// Gives unset times the moment of the call, so a record written without a change time counts as
// changed now.
QString isoOrNow(const std::optional<DateTime>& value) {
  return value ? value->toIsoString() : DateTime::now().toIsoString();
}

// Leaves the map untouched when the value is unset: no null is written, and a value already under
// the key stays.
void putWhenSet(QJsonObject& map, const char* key, const std::optional<QString>& value) {
  if (value) map.insert(QLatin1String(key), *value);
}

void putWhenSet(QJsonObject& map, const char* key, const std::optional<double>& value) {
  if (value) map.insert(QLatin1String(key), *value);
}

void putWhenSet(QJsonObject& map, const char* key, const std::optional<int>& value) {
  if (value) map.insert(QLatin1String(key), *value);
}

void putWhenSet(QJsonObject& map, const char* key, const std::optional<DateTime>& value) {
  if (value) map.insert(QLatin1String(key), value->toIsoString());
}

}  // namespace RecordMap
