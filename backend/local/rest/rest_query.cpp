/*
 * Turns the query parameters and the Range, Prefer and Accept headers of a request into a
 * RestQuery. RestQuery::parse walks the parameters: select goes to parseSelect, and/or trees to
 * parseTree, and a key without a meaning of its own is taken as a column filter. Both nested forms
 * pass checkNestedForm before the recursion starts and share splitTopLevel for their lists.
 * Malformed input is thrown as an HttpError with status 400. Column and relation names are not
 * checked for existence here.
 */
#include "rest/rest_query.h"

#include "core/rest_errors.h"

namespace {

// The nested forms (select with its embeds, and/or trees) are parsed by recursion, and each level scans the text
// below it: both are bounded before parsing starts, so no request can exhaust the stack or the processor.
constexpr int kMaxNesting = 16;
constexpr qsizetype kMaxNestedFormLength = 32 * 1024;

// Returns the error for the caller to throw; empty details are sent as JSON null.
HttpError parseError(const QString& message, const QString& details = {}) {
  return restError(400, QStringLiteral("PGRST100"), message,
                   details.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(details));
}

// Measures depth in one pass without recursion. "(a.eq.1,or(b.eq.2,c.eq.3))" reaches 2, as the
// outer list counts too; a 17th open level is refused. Parentheses inside double quotes do not
// count. Balance is left to splitTopLevel.
void checkNestedForm(const QString& name, const QString& text) {
  if (text.size() > kMaxNestedFormLength)
    throw parseError(QStringLiteral("\"%1\" is longer than %2 characters").arg(name).arg(kMaxNestedFormLength));
  int depth = 0;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == QLatin1Char('\\'))
        ++i;
      else if (c == QLatin1Char('"'))
        quoted = false;
    } else if (c == QLatin1Char('"')) {
      quoted = true;
    } else if (c == QLatin1Char('(') && ++depth > kMaxNesting) {
      throw parseError(QStringLiteral("\"%1\" nests deeper than %2 levels").arg(name).arg(kMaxNesting));
    } else if (c == QLatin1Char(')')) {
      --depth;
    }
  }
}

// Splits at commas outside parentheses and double quotes.
QStringList splitTopLevel(const QString& text) {
  // "a.eq.1,or(b.eq.2,c.eq.3)" gives two parts, since the second comma is at depth 1. Quotes and
  // backslashes stay in the parts for unquote to remove. Empty text gives one empty part, not an
  // empty list, which callers have to allow for.
  QStringList parts;
  QString current;
  int depth = 0;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      current += c;
      if (c == QLatin1Char('\\') && i + 1 < text.size())
        current += text[++i];
      else if (c == QLatin1Char('"'))
        quoted = false;
      continue;
    }
    if (c == QLatin1Char('"'))
      quoted = true;
    else if (c == QLatin1Char('('))
      ++depth;
    else if (c == QLatin1Char(')'))
      --depth;
    if (c == QLatin1Char(',') && depth == 0) {
      parts << current;
      current.clear();
    } else {
      current += c;
    }
    // Checked at every character, because text such as ")a(" is back at depth 0 by the end and
    // would pass the check after the loop.
    if (depth < 0) throw parseError(QStringLiteral("unbalanced parentheses"), text);
  }
  if (depth != 0 || quoted) throw parseError(QStringLiteral("unbalanced parentheses or quotes"), text);
  parts << current;
  return parts;
}

// A value inside a list or tree: double quotes protect , ( ) and \" is a quote.
QString unquote(const QString& value) {
  if (value.size() < 2 || !value.startsWith(QLatin1Char('"')) || !value.endsWith(QLatin1Char('"'))) return value;
  QString out;
  for (qsizetype i = 1; i + 1 < value.size(); ++i) {
    // A backslash is dropped and the character after it kept, so "a\"b" in quotes yields a"b. The
    // bound keeps the closing quote out: a backslash right before it stays as a plain character.
    if (value[i] == QLatin1Char('\\') && i + 2 < value.size()) ++i;
    out += value[i];
  }
  return out;
}

const QStringList kOperators = {QStringLiteral("eq"),   QStringLiteral("neq"),   QStringLiteral("gt"),
                                QStringLiteral("gte"),  QStringLiteral("lt"),    QStringLiteral("lte"),
                                QStringLiteral("like"), QStringLiteral("ilike"), QStringLiteral("is"),
                                QStringLiteral("in")};

// `op.value` or `not.op.value`; `inTree` values end at the enclosing list, so they may be quoted.
Condition parseOperation(const QString& column, const QString& expression, bool inTree) {
  Condition c;
  c.column = column;
  QString rest = expression;
  if (rest.startsWith(QLatin1String("not."))) {
    c.negated = true;
    rest = rest.mid(4);
  }
  // Only the first dot separates, so "eq.1.5" gives the operator eq and the value 1.5. For
  // not.in.(1,"a,b") the prefix has already gone, and the values become 1 and a,b.
  const qsizetype dot = rest.indexOf(QLatin1Char('.'));
  c.op = dot < 0 ? rest : rest.left(dot);
  if (dot < 0 || !kOperators.contains(c.op))
    throw parseError(QStringLiteral("unknown or missing operator in \"%1\"").arg(expression));
  const QString value = rest.mid(dot + 1);
  if (c.op == QLatin1String("in")) {
    if (!value.startsWith(QLatin1Char('(')) || !value.endsWith(QLatin1Char(')')))
      throw parseError(QStringLiteral("\"in\" needs a list in parentheses"), expression);
    const QString inner = value.mid(1, value.size() - 2);
    // "in.()" must leave the list empty; splitTopLevel would turn it into one empty value.
    if (!inner.isEmpty()) {
      for (const QString& item : splitTopLevel(inner)) c.values << unquote(item);
    }
  } else {
    // Outside a tree the whole parameter is the value, so quotes there are part of the data and
    // are kept.
    c.value = inTree ? unquote(value) : value;
  }
  return c;
}

// Declared ahead because parseTree and parseTreeElement call each other.
Condition parseTree(Condition::Kind kind, bool negated, const QString& list);

// One element of a tree: `column.op.value`, `or(...)`, `and(...)` or their `not.` forms.
Condition parseTreeElement(const QString& text) {
  QString t = text;
  bool negated = false;
  // Only a group's "not." is removed here. For a column it follows the name, as in "a.not.eq.1",
  // and parseOperation handles it.
  if (t.startsWith(QLatin1String("not.or(")) || t.startsWith(QLatin1String("not.and("))) {
    negated = true;
    t = t.mid(4);
  }
  for (const auto& [word, kind] :
       {std::pair{QStringLiteral("or"), Condition::Kind::Or}, std::pair{QStringLiteral("and"), Condition::Kind::And}}) {
    // The parenthesis is part of the test, so a column called "order" or "or" is not mistaken for
    // a group. It stays in the text passed on because parseTree expects it.
    if (t.startsWith(word + QLatin1Char('(')) && t.endsWith(QLatin1Char(')')))
      return parseTree(kind, negated, t.mid(word.size()));
  }
  // Refuses a missing dot as well as an empty column name.
  const qsizetype dot = t.indexOf(QLatin1Char('.'));
  if (dot <= 0) throw parseError(QStringLiteral("malformed condition \"%1\"").arg(text));
  return parseOperation(t.left(dot), t.mid(dot + 1), true);
}

Condition parseTree(Condition::Kind kind, bool negated, const QString& list) {
  if (!list.startsWith(QLatin1Char('(')) || !list.endsWith(QLatin1Char(')')))
    throw parseError(QStringLiteral("logic tree needs parentheses"), list);
  Condition tree;
  tree.kind = kind;
  tree.negated = negated;
  // "()" yields one empty element, which parseTreeElement refuses as malformed.
  for (const QString& element : splitTopLevel(list.mid(1, list.size() - 2)))
    tree.children.append(parseTreeElement(element));
  return tree;
}

}  // namespace

// Reads the comma-separated Prefer items. Items that take effect are also listed in applied as the
// client wrote them, except handling, which only steers this method. When a preference is
// repeated, the last value wins.
Preferences Preferences::fromRequest(const HttpRequest& request) {
  Preferences p;
  bool strict = false;
  QStringList invalid;
  for (const QByteArray& raw : request.header("prefer").split(',')) {
    const QString item = QString::fromUtf8(raw.trimmed());
    if (item.isEmpty()) continue;
    // An item without "=" gets an empty value, which no branch accepts, so a bare "return" ends up
    // in invalid.
    const qsizetype eq = item.indexOf(QLatin1Char('='));
    const QString name = eq < 0 ? item : item.left(eq).trimmed();
    const QString value = eq < 0 ? QString() : item.mid(eq + 1).trimmed();
    if (name == QLatin1String("return") &&
        (value == QLatin1String("minimal") || value == QLatin1String("representation") ||
         value == QLatin1String("headers-only"))) {
      p.returnMode = value;
      p.applied << item;
    } else if (name == QLatin1String("resolution") &&
               (value == QLatin1String("merge-duplicates") || value == QLatin1String("ignore-duplicates"))) {
      p.resolution = value;
      p.applied << item;
    } else if (name == QLatin1String("count") &&
               (value == QLatin1String("exact") || value == QLatin1String("planned") ||
                value == QLatin1String("estimated"))) {
      p.count = value;
      p.applied << item;
    } else if (name == QLatin1String("missing") && value == QLatin1String("default")) {
      p.missingDefault = true;
      p.applied << item;
    } else if (name == QLatin1String("handling") &&
               (value == QLatin1String("strict") || value == QLatin1String("lenient"))) {
      strict = value == QLatin1String("strict");
    } else {
      // Collected rather than thrown at once, because handling=strict may come later in the
      // header. A known name with an unknown value, such as "count=some", lands here too.
      invalid << item;
    }
  }
  // Unknown preferences are ignored, unless the client asked to be told.
  if (strict && !invalid.isEmpty())
    throw restError(400, QStringLiteral("PGRST122"), QStringLiteral("Invalid preferences given with handling=strict"),
                    QStringLiteral("Invalid preferences: ") + invalid.join(QStringLiteral(", ")));
  return p;
}

namespace {

// Empty text, fractions and numbers too large for 64 bits fail the conversion and are refused like
// negative ones.
qint64 nonNegative(const QString& text, const char* what) {
  bool ok = false;
  const qint64 n = text.toLongLong(&ok);
  if (!ok || n < 0)
    throw parseError(QStringLiteral("%1 must be a whole number of 0 or more").arg(QLatin1String(what)), text);
  return n;
}

// `columns` and `on_conflict`; client libraries may quote each name.
QStringList columnList(const QString& text) {
  QStringList out;
  for (const QString& c : text.split(QLatin1Char(','))) out << unquote(c.trimmed());
  return out;
}

}  // namespace

QList<SelectItem> RestQuery::parseSelect(const QString& text) {
  // Spaces outside quotes are dropped first, so the searches below need not expect them.
  QString compact;
  bool quoted = false;
  for (const QChar c : text) {
    if (c == QLatin1Char('"')) quoted = !quoted;
    if (quoted || !c.isSpace()) compact += c;
  }
  QList<SelectItem> items;
  if (compact.isEmpty()) return items;
  for (const QString& part : splitTopLevel(compact)) {
    if (part.isEmpty()) throw parseError(QStringLiteral("empty entry in select"), text);
    SelectItem item;
    QString rest = part;
    const qsizetype paren = rest.indexOf(QLatin1Char('('));
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    // An alias colon comes before any parenthesis and is not the start of "::".
    // "total:amount::text" gives alias total, column amount and cast text; "amount::text" has no
    // alias. A colon after the parenthesis belongs to a child.
    if (colon > 0 && (paren < 0 || colon < paren) && rest.mid(colon, 2) != QLatin1String("::")) {
      item.alias = rest.left(colon);
      rest = rest.mid(colon + 1);
    }
    if (paren >= 0) {
      // Searched again because removing the alias has shifted the positions.
      const qsizetype open = rest.indexOf(QLatin1Char('('));
      if (!rest.endsWith(QLatin1Char(')'))) throw parseError(QStringLiteral("malformed embedded resource"), part);
      item.embed = true;
      QString name = rest.left(open);
      // In "author:users!fk(name)" the alias is author, the relation users, the hint fk and the
      // only child name.
      const qsizetype bang = name.indexOf(QLatin1Char('!'));
      if (bang >= 0) {
        item.hint = name.mid(bang + 1);
        name = name.left(bang);
      }
      item.relation = name;
      // The length leaves out both parentheses: for "users(name)" open is 5 and the size 11, so 4
      // characters from position 6 are parsed. "users()" has no children and gets all columns
      // below.
      item.children = parseSelect(rest.mid(open + 1, rest.size() - open - 2));
      if (item.children.isEmpty()) item.children.append(SelectItem::allColumns());
    } else {
      const qsizetype cast = rest.indexOf(QLatin1String("::"));
      if (cast >= 0) {
        item.cast = rest.mid(cast + 2);
        rest = rest.left(cast);
      }
      item.column = rest;
    }
    items.append(item);
  }
  return items;
}

Condition RestQuery::parseFilter(const QString& column, const QString& expression) {
  return parseOperation(column, expression, false);
}

RestQuery RestQuery::parse(const HttpRequest& request) {
  RestQuery q;
  // The default when no select is given; an empty select falls back to the same.
  q.select.append(SelectItem::allColumns());
  for (const auto& [key, value] : request.query) {
    if (key == QLatin1String("select")) {
      checkNestedForm(key, value);
      q.select = parseSelect(value);
      if (q.select.isEmpty()) q.select.append(SelectItem::allColumns());
    } else if (key == QLatin1String("order")) {
      for (const QString& term : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // "name.desc.nullslast" sorts by name, descending, with nulls last. Modifiers may come in
        // either order, and a later one overrides an earlier one of its kind.
        const QStringList bits = term.trimmed().split(QLatin1Char('.'));
        OrderTerm o;
        o.column = bits.first();
        for (qsizetype i = 1; i < bits.size(); ++i) {
          if (bits[i] == QLatin1String("desc"))
            o.descending = true;
          else if (bits[i] == QLatin1String("asc"))
            o.descending = false;
          else if (bits[i] == QLatin1String("nullsfirst"))
            o.nulls = OrderTerm::Nulls::First;
          else if (bits[i] == QLatin1String("nullslast"))
            o.nulls = OrderTerm::Nulls::Last;
          else
            throw parseError(QStringLiteral("unknown order modifier \"%1\"").arg(bits[i]), value);
        }
        q.order.append(o);
      }
    } else if (key == QLatin1String("limit")) {
      q.limit = nonNegative(value, "limit");
    } else if (key == QLatin1String("offset")) {
      q.offset = nonNegative(value, "offset");
    } else if (key == QLatin1String("on_conflict")) {
      q.onConflict = columnList(value);
    } else if (key == QLatin1String("columns")) {
      q.columns = columnList(value);
    } else if (key == QLatin1String("or") || key == QLatin1String("and") || key == QLatin1String("not.or") ||
               key == QLatin1String("not.and")) {
      // Must come before parseTree, which relies on the depth and length being bounded.
      checkNestedForm(key, value);
      const bool negated = key.startsWith(QLatin1String("not."));
      const bool isOr = key.endsWith(QLatin1String("or"));
      q.filters.append(parseTree(isOr ? Condition::Kind::Or : Condition::Kind::And, negated, value));
    } else if (key != QLatin1String("apikey")) {
      // The apikey parameter is passed over because it would otherwise be read as a filter on a
      // column of that name.
      q.filters.append(parseFilter(key, value));
    }
  }
  // Handled after the parameters, so a Range header overrides offset, and limit too if it names an
  // end. Both bounds are inclusive: "10-19" gives offset 10 and limit 19 - 10 + 1 = 10, while
  // "10-" leaves limit as it was.
  const QByteArray range = request.header("range");
  if (!range.isEmpty()) {
    const QList<QByteArray> bounds = range.split('-');
    const qint64 first = nonNegative(QString::fromUtf8(bounds.value(0)), "range start");
    q.offset = first;
    if (bounds.size() > 1 && !bounds[1].isEmpty())
      q.limit = nonNegative(QString::fromUtf8(bounds[1]), "range end") - first + 1;
  }
  q.prefer = Preferences::fromRequest(request);
  // A substring test, so the type is also found among others or with parameters after it.
  q.singleObject = request.header("accept").contains("application/vnd.pgrst.object+json");
  return q;
}
