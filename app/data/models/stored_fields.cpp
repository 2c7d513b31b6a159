#include "data/models/stored_fields.h"

#include <simdjson.h>

#include <QJsonDocument>
#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/utils/type_parser.h"

namespace ondemand = simdjson::ondemand;

double StoredValue::toDouble() const {
  if (m_kind == Kind::Integer) return double(m_integer);
  return m_kind == Kind::Double ? m_number : 0.0;
}

QString StoredValue::toString() const {
  if (m_kind != Kind::String) return {};
  return QString::fromUtf8(m_text.data(), qsizetype(m_text.size()));
}

QString textForm(const StoredValue& value) {
  switch (value.kind()) {
    case StoredValue::Kind::String:
      return value.toString();
    case StoredValue::Kind::Bool:
      return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case StoredValue::Kind::Integer:
      return QString::number(value.toInteger());
    case StoredValue::Kind::Double:
      return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case StoredValue::Kind::Array:
    case StoredValue::Kind::Object: {
      // A list or a map where a text is read is rare: the text is what Qt would write for it, as for a map's value.
      const QByteArray stored(value.utf8().data(), qsizetype(value.utf8().size()));
      return QString::fromUtf8(QJsonDocument::fromJson(stored).toJson(QJsonDocument::Compact));
    }
    default:
      return {};
  }
}

double parseNum(const StoredValue& value) {
  if (value.isDouble()) return std::isfinite(value.toDouble()) ? value.toDouble() : 0.0;
  if (value.isString()) return tryParseNumber(value.toString()).value_or(0.0);
  return 0.0;
}

StoredValue StoredFields::value(const char* key) const {
  const std::size_t count = std::size_t(m_end - m_begin);
  StoredReader::Hint* hint = m_reader ? &m_reader->hintFor(key) : nullptr;
  const bool hinted = hint && hint->key == key;
  const std::string_view wanted = hinted ? std::string_view(key, hint->length) : std::string_view(key);
  if (hinted) {
    // The fields are sorted and each key comes once: a key is absent exactly when it falls between two neighbours.
    const std::size_t at = hint->at;
    if (hint->present) {
      if (at < count && m_begin[at].key == wanted) return m_begin[at].value;
    } else if (at <= count && (at == 0 || m_begin[at - 1].key < wanted) && (at == count || wanted < m_begin[at].key)) {
      return StoredValue();
    }
  }
  const Field* found =
      std::lower_bound(m_begin, m_end, wanted, [](const Field& field, std::string_view k) { return field.key < k; });
  const bool present = found != m_end && found->key == wanted;
  if (hint) *hint = {key, wanted.size(), std::size_t(found - m_begin), present};
  return present ? found->value : StoredValue();
}

std::optional<StoredFields> StoredFields::object(const char* key) const {
  const StoredValue map = value(key);
  if (!map.isObject() || !m_reader) return std::nullopt;
  return m_reader->readObject(map.utf8());
}

struct StoredReader::Parsers {
  ondemand::parser top;
  ondemand::parser nested;
  static constexpr int kHintBits = 8;
  std::array<Hint, std::size_t(1) << kHintBits> hints;
  // The text read, with the zeroed padding the parser may read past its end.
  std::vector<char> buffer;
  std::vector<StoredFields::Field> fields;
  std::vector<StoredFields::Field> nestedFields;
};

namespace {

// Qt's parser keeps a number as an integer when its text is one within 64 bits, or when its value is whole and
// within that range ("12.0", "1e2"); otherwise as a double.
simdjson::error_code readNumber(ondemand::value& value, StoredValue& into) {
  ondemand::number read;
  double number = 0;
  if (value.get_number().get(read)) {
    // An integer beyond 64 bits: Qt reads it as a double.
    if (const auto error = value.get_double().get(number)) return error;
    into = StoredValue(StoredValue::Kind::Double, {}, false, 0, number);
    return simdjson::SUCCESS;
  }
  switch (read.get_number_type()) {
    case ondemand::number_type::signed_integer:
      into = StoredValue(StoredValue::Kind::Integer, {}, false, read.get_int64());
      return simdjson::SUCCESS;
    case ondemand::number_type::unsigned_integer:
      number = double(read.get_uint64());
      break;
    default:
      number = read.get_double();
      break;
  }
  if (std::trunc(number) == number && number >= -0x1p63 && number < 0x1p63)
    into = StoredValue(StoredValue::Kind::Integer, {}, false, qint64(number));
  else
    into = StoredValue(StoredValue::Kind::Double, {}, false, 0, number);
  return simdjson::SUCCESS;
}

simdjson::error_code readValue(ondemand::value& value, StoredValue& into) {
  ondemand::json_type type;
  if (const auto error = value.type().get(type)) return error;
  std::string_view text;
  switch (type) {
    case ondemand::json_type::string:
      if (const auto error = value.get_string().get(text)) return error;
      into = StoredValue(StoredValue::Kind::String, text);
      return simdjson::SUCCESS;
    case ondemand::json_type::number:
      return readNumber(value, into);
    case ondemand::json_type::boolean: {
      bool flag = false;
      if (const auto error = value.get_bool().get(flag)) return error;
      into = StoredValue(StoredValue::Kind::Bool, {}, flag);
      return simdjson::SUCCESS;
    }
    case ondemand::json_type::null: {
      bool null = false;
      if (const auto error = value.is_null().get(null)) return error;
      if (!null) return simdjson::INCORRECT_TYPE;
      into = StoredValue(StoredValue::Kind::Null, {});
      return simdjson::SUCCESS;
    }
    case ondemand::json_type::array: {
      ondemand::array list;
      if (const auto error = value.get_array().get(list)) return error;
      if (const auto error = list.raw_json().get(text)) return error;
      into = StoredValue(StoredValue::Kind::Array, text);
      return simdjson::SUCCESS;
    }
    case ondemand::json_type::object: {
      ondemand::object map;
      if (const auto error = value.get_object().get(map)) return error;
      if (const auto error = map.raw_json().get(text)) return error;
      into = StoredValue(StoredValue::Kind::Object, text);
      return simdjson::SUCCESS;
    }
  }
  return simdjson::INCORRECT_TYPE;
}

}  // namespace

StoredReader::StoredReader() : m_parsers(std::make_unique<Parsers>()) {}

StoredReader::~StoredReader() = default;

StoredReader::Hint& StoredReader::hintFor(const char* key) {
  // The keys are texts of the program, a few bytes apart: their addresses are spread over the slots by a
  // multiplicative hash, and a key whose slot another holds takes one of the next free ones.
  constexpr std::size_t kProbes = 4;
  auto& hints = m_parsers->hints;
  const std::uint64_t address = reinterpret_cast<std::uintptr_t>(key);
  const std::size_t home = std::size_t((address * 0x9E3779B97F4A7C15u) >> (64 - Parsers::kHintBits));
  for (std::size_t probe = 0; probe < kProbes; ++probe) {
    Hint& hint = hints[(home + probe) % hints.size()];
    if (hint.key == key || !hint.key) return hint;
  }
  return hints[home];
}

StoredReader& StoredReader::forThisThread() {
  thread_local StoredReader reader;
  return reader;
}

namespace {

// The top-level fields of the object that `text` holds (the padded buffer from it on is `capacity` bytes), sorted by
// key; of keys given twice the last one, as in a map.
simdjson::error_code readFields(ondemand::parser& parser, const char* text, std::size_t length, std::size_t capacity,
                                std::vector<StoredFields::Field>& fields);

}  // namespace

std::optional<StoredFields> StoredReader::read(QByteArrayView text, QString* error) {
  Parsers& p = *m_parsers;
  const std::size_t length = std::size_t(text.size());
  p.buffer.resize(length + simdjson::SIMDJSON_PADDING);
  if (length) std::memcpy(p.buffer.data(), text.data(), length);
  std::memset(p.buffer.data() + length, 0, simdjson::SIMDJSON_PADDING);
  if (const auto failure = readFields(p.top, p.buffer.data(), length, p.buffer.size(), p.fields)) {
    if (error) *error = QString::fromUtf8(simdjson::error_message(failure));
    return std::nullopt;
  }
  return StoredFields(p.fields.data(), p.fields.data() + p.fields.size(), this);
}

std::optional<StoredFields> StoredReader::readObject(std::string_view object) {
  Parsers& p = *m_parsers;
  // The map's text lies within the buffer read last, whose padding follows it.
  const std::size_t capacity = std::size_t(p.buffer.data() + p.buffer.size() - object.data());
  if (readFields(p.nested, object.data(), object.size(), capacity, p.nestedFields)) return std::nullopt;
  return StoredFields(p.nestedFields.data(), p.nestedFields.data() + p.nestedFields.size(), nullptr);
}

namespace {

simdjson::error_code readFields(ondemand::parser& parser, const char* text, std::size_t length, std::size_t capacity,
                                std::vector<StoredFields::Field>& fields) {
  fields.clear();
  ondemand::document document;
  if (const auto error = parser.iterate(text, length, capacity).get(document)) return error;
  ondemand::object object;
  if (const auto error = document.get_object().get(object)) return error;
  for (auto member : object) {
    StoredFields::Field& field = fields.emplace_back();
    if (const auto error = member.unescaped_key().get(field.key)) return error;
    ondemand::value value;
    if (const auto error = member.value().get(value)) return error;
    if (const auto error = readValue(value, field.value)) return error;
  }
  // Nothing may follow the object.
  const char* after = nullptr;
  if (!document.current_location().get(after)) return simdjson::TRAILING_CONTENT;
  const auto byKey = [](const StoredFields::Field& a, const StoredFields::Field& b) { return a.key < b.key; };
  // Qt writes a map's keys in order, so a stored document's come sorted already.
  if (!std::is_sorted(fields.begin(), fields.end(), byKey)) std::stable_sort(fields.begin(), fields.end(), byKey);
  for (std::size_t i = 1; i < fields.size();) {
    if (fields[i - 1].key == fields[i].key)
      fields.erase(fields.begin() + std::ptrdiff_t(i - 1));
    else
      ++i;
  }
  return simdjson::SUCCESS;
}

}  // namespace
