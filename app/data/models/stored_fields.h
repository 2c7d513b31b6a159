#pragma once

#include <QByteArrayView>
#include <QString>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app_export.h"

// A stored document read straight into its record, without a QJsonObject in between: StoredReader reads the text
// once (simdjson's on-demand parser) into its top-level fields, and a record's reader takes them through the same
// rules (RecordMap) as a map. A value answers as the QJsonValue of the same text would: a JSON number that is a whole
// number within 64 bits is an integer, as Qt's parser keeps it.

// One value of a stored document. Its texts point into the reader that read it.
class APP_EXPORT StoredValue {
 public:
  enum class Kind : quint8 { Undefined, Null, Bool, Integer, Double, String, Array, Object };

  StoredValue() = default;
  // `text`: a text's UTF-8, or a list's or map's JSON.
  StoredValue(Kind kind, std::string_view text, bool flag = false, qint64 integer = 0, double number = 0)
      : m_kind(kind), m_flag(flag), m_integer(integer), m_number(number), m_text(text) {}

  Kind kind() const { return m_kind; }
  bool isUndefined() const { return m_kind == Kind::Undefined; }
  bool isNull() const { return m_kind == Kind::Null; }
  bool isBool() const { return m_kind == Kind::Bool; }
  // A number, whole or not.
  bool isDouble() const { return m_kind == Kind::Integer || m_kind == Kind::Double; }
  bool isString() const { return m_kind == Kind::String; }
  bool isObject() const { return m_kind == Kind::Object; }
  bool isArray() const { return m_kind == Kind::Array; }
  bool toBool() const { return m_kind == Kind::Bool && m_flag; }
  // 0 for anything but a number.
  double toDouble() const;
  // A whole number's value; 0 for anything else.
  qint64 toInteger() const { return m_kind == Kind::Integer ? m_integer : 0; }
  // A text's characters; empty for anything else.
  QString toString() const;
  // A text's UTF-8, or a list's or map's JSON as stored.
  std::string_view utf8() const { return m_text; }

 private:
  Kind m_kind = Kind::Undefined;
  bool m_flag = false;
  qint64 m_integer = 0;
  double m_number = 0;
  std::string_view m_text;
};

// As textForm and parseNum of a QJsonValue (core/utils/type_parser.h).
APP_EXPORT QString textForm(const StoredValue& value);
APP_EXPORT double parseNum(const StoredValue& value);

class StoredReader;

// The top-level fields of one document as a StoredReader read it, valid until that reader reads its next document.
class APP_EXPORT StoredFields {
 public:
  // Undefined when the document has no such key.
  StoredValue value(const char* key) const;
  // The map an object value holds (the creator row a pull embeds), read when asked and valid until the next map read
  // on the same reader; none when the value is absent or not a map. One level deep: the maps inside it give none.
  std::optional<StoredFields> object(const char* key) const;

 public:
  struct Field {
    std::string_view key;
    StoredValue value;
  };

 private:
  friend class StoredReader;
  StoredFields(const Field* begin, const Field* end, StoredReader* reader)
      : m_begin(begin), m_end(end), m_reader(reader) {}

  const Field* m_begin;
  const Field* m_end;
  StoredReader* m_reader;
};

// Reads stored documents one at a time, reusing its buffers. One reader per thread (forThisThread); what it read
// stays valid until it reads the next document.
class APP_EXPORT StoredReader {
 public:
  StoredReader();
  ~StoredReader();
  StoredReader(const StoredReader&) = delete;
  StoredReader& operator=(const StoredReader&) = delete;

  static StoredReader& forThisThread();

  // The fields of the document; none when the text is not one JSON object this reader takes, with the reason in
  // *error. A few texts Qt's parser takes may be refused here (a lone surrogate escape): the caller reads those as a
  // map instead.
  std::optional<StoredFields> read(QByteArrayView text, QString* error);

 private:
  friend class StoredFields;
  struct Parsers;
  // Where a key was in the last document it was looked for in, by the key's address: the documents a reader goes
  // through are most often of one shape (one table's), so a record's reader finds each key where it was in the one
  // before, checked by one comparison rather than searched for; a key that document lacked, by the two keys around
  // its place.
  struct Hint {
    const char* key = nullptr;
    std::size_t length = 0;
    // Its place among the fields, or the place it would take.
    std::size_t at = 0;
    bool present = false;
  };
  Hint& hintFor(const char* key);
  std::optional<StoredFields> readObject(std::string_view object);

  std::unique_ptr<Parsers> m_parsers;
};
