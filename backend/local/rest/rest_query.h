#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/http_types.h"

// One entry of `select`: a column (possibly aliased or cast) or an embedded resource with its own entries.
struct SelectItem {
  QString column;  // "*" for all columns
  QString alias;
  QString cast;
  bool embed = false;
  QString relation;
  QString hint;
  QList<SelectItem> children;

  static SelectItem allColumns() {
    SelectItem item;
    item.column = QStringLiteral("*");
    return item;
  }
};

// A filter: a leaf `column op value` or an and/or tree; either may be negated.
struct Condition {
  enum class Kind { Leaf, And, Or };
  Kind kind = Kind::Leaf;
  bool negated = false;
  QString column;
  QString op;
  QString value;
  QStringList values;  // for `in`
  QList<Condition> children;
};

struct OrderTerm {
  QString column;
  bool descending = false;
  enum class Nulls { Default, First, Last } nulls = Nulls::Default;
};

struct Preferences {
  QString returnMode = QStringLiteral("minimal");
  QString resolution;           // empty, merge-duplicates or ignore-duplicates
  QString count;                // empty or exact/planned/estimated
  bool missingDefault = false;  // keys a bulk row lacks take the column's default rather than null
  QStringList applied;

  // The Prefer header; throws HttpError (400 PGRST122) for a preference it does not apply when the header asks for
  // strict handling.
  static Preferences fromRequest(const HttpRequest& request);
};

// The parts of a PostgREST request, parsed and not yet checked against the catalogue.
struct RestQuery {
  QList<SelectItem> select;
  QList<Condition> filters;
  QList<OrderTerm> order;
  std::optional<qint64> limit;
  qint64 offset = 0;
  QStringList onConflict;
  std::optional<QStringList> columns;
  Preferences prefer;
  bool singleObject = false;

  // Throws HttpError (400 PGRST100) on a malformed parameter.
  static RestQuery parse(const HttpRequest& request);
  static QList<SelectItem> parseSelect(const QString& text);
  static Condition parseFilter(const QString& column, const QString& expression);
};
