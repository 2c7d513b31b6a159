#include "services/repository/figure_reads.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/database/figure_columns.h"
#include "data/database/sqlite_connection.h"
#include "services/localdb/local_db_service.h"

namespace {

// What of a line is still sold, and the pieces its unit holds.
const QString kOpen = QStringLiteral("(coalesce(l.doc_quantity, 0) - coalesce(l.doc_returned_quantity, 0))");
const QString kFactor = QStringLiteral(
    "(CASE WHEN CAST(coalesce(l.doc_conversion_factor, 0) AS INTEGER) = 0 THEN 1 "
    "ELSE CAST(l.doc_conversion_factor AS INTEGER) END)");

// The counted sales (s): live and no quotations, with the condition `where` on them.
QString countedSales(const QString& columns, const QString& where) {
  return QStringLiteral(
             "SELECT %1 FROM data_cache AS s INDEXED BY %2 WHERE s.target_table = 'sales' AND "
             "s.doc_is_deleted = 0 AND s.doc_is_quotation = 0 %3")
      .arg(columns, QLatin1String(FigureColumns::kSalesIndex), where);
}

// The live lines (l), with the condition `where` on them.
QString liveLines(const QString& columns, const QString& where) {
  return QStringLiteral(
             "SELECT %1 FROM data_cache AS l INDEXED BY %2 WHERE l.target_table = 'sale_items' AND "
             "l.doc_is_deleted = 0 %3")
      .arg(columns, QLatin1String(FigureColumns::kSaleLinesIndex), where);
}

// The query with its parts written out: %O the open quantity of a line, %F its unit's factor.
QString withParts(const QString& sql) {
  return QString(sql).replace(QStringLiteral("%O"), kOpen).replace(QStringLiteral("%F"), kFactor);
}

// Whole days around the period, as the stored times' text begins: every time in it, in whatever zone it was written,
// falls within them.
QString fromDay(const Period& period) {
  return period.start.date().addDays(-1).toString(Qt::ISODate);
}

QString untilDay(const Period& period) {
  return period.end ? period.end->date().addDays(1).toString(Qt::ISODate) : QStringLiteral("9999");
}

// A text of the current row, taken from where the statement holds it (SqliteStatement::utf8View).
QString textOf(const SqliteStatement& statement, int column) {
  return QString::fromUtf8(statement.utf8View(column));
}

// The record id in the first column of the current row, as the bytes the statement holds.
std::string_view idOf(const SqliteStatement& statement) {
  const QByteArrayView id = statement.utf8View(0);
  return {id.data(), size_t(id.size())};
}

std::optional<DateTime> dateOf(const SqliteStatement& statement, int column) {
  return statement.isNull(column) ? std::nullopt : DateTime::parse(textOf(statement, column));
}

// What the readers take of a line, by column: its sale, price, cost, quantity, returned quantity, what is still sold
// of it in the product's base unit, and the five texts that name its product.
const QString kLineColumns = QStringLiteral(
    "l.doc_sale_id, coalesce(l.doc_price, 0), coalesce(l.doc_cost_price, 0), coalesce(l.doc_quantity, 0), "
    "coalesce(l.doc_returned_quantity, 0), CASE WHEN l.doc_is_sub_unit = 1 THEN %O * %F ELSE %O END, "
    "l.doc_product_id, l.doc_barcode, l.doc_product_name, l.doc_category, l.doc_unit");

// What of the line in the current row of a statement over kLineColumns is still sold, in the line's unit.
double openOf(const SqliteStatement& line) {
  return line.real(3) - line.real(4);
}

// The products the lines name with the same five texts (id, barcode, name, category, unit) add up as one, found by
// the texts' bytes: a key built in one buffer per line, no text made for a line of a product already met. The keys
// are found through a table of slots probed in turn, each slot holding a product's number and part of its key's hash,
// so a line meets its product's key only when the hashes agree (a year's lines search it over a hundred thousand
// times); the keys lie end to end in one buffer, and the few categories and units are made once each, shared by their
// products. What a line touches (its slot, its product's key and figures) lies in arrays of their own, the products'
// texts apart.
//
// The lines come in the order of their sales, so each meets its product at a place of its own in tables larger than
// the processor's nearest caches on a large store. A line is therefore held with the lines after it until a batch is
// full, and the batch is looked up in steps, each asking for the memory of every line's next step before the next
// step reads it (a slot, then the product's key and figures), so that the memory of a batch's lines is fetched at
// once rather than one line after another. The lines are still counted one by one in their order.
class SoldTally {
 public:
  static constexpr int kFirstText = 6;  // the line's columns from here on are the five texts

  void add(const SqliteStatement& line) {
    Held& held = m_held[m_heldCount++];
    held.keyStart = m_heldKeys.size();
    for (int i = 0; i < 5; ++i) {
      const QByteArrayView text = line.utf8View(kFirstText + i);
      held.textLengths[size_t(i)] = size_t(text.size());
      m_heldKeys.append(text.data(), size_t(text.size())).push_back('\x1f');
    }
    held.keyLength = m_heldKeys.size() - held.keyStart;
    held.hash = std::hash<std::string_view>{}(heldKey(held));
    held.figures = {openOf(line), line.real(5), line.real(1), line.real(2)};
    if (!m_slots.empty()) __builtin_prefetch(&m_slots[held.hash & (m_slots.size() - 1)]);
    if (m_heldCount == kBatch) countHeld();
  }

  // In the order of their names (then of their other texts).
  QList<SaleProfit::SoldProduct> sorted() {
    countHeld();
    for (qsizetype i = 0; i < m_products.size(); ++i)
      static_cast<SaleProfit::SoldFigures&>(m_products[i]) = m_tallied[size_t(i)].figures;
    std::sort(m_products.begin(), m_products.end(), [](const auto& a, const auto& b) {
      return std::tie(a.name, a.productId, a.barcode, a.category, a.unit) <
             std::tie(b.name, b.productId, b.barcode, b.category, b.unit);
    });
    return m_products;
  }

 private:
  static constexpr int kBatch = 32;
  static constexpr quint32 kFree = std::numeric_limits<quint32>::max();
  struct Slot {
    quint32 product = kFree;
    quint32 hash = 0;  // the hash's high half: its low bits place the slot
  };
  static quint32 check(size_t hash) { return quint32(quint64(hash) >> 32); }

  // What a line of a product met touches, side by side.
  struct Tallied {
    size_t keyStart;  // where its key lies in m_keys
    size_t keyLength;
    SaleProfit::SoldFigures figures;
  };

  // A line waiting for its batch: its key in m_heldKeys (the five texts, each followed by a separator) and what it
  // adds.
  struct Held {
    size_t keyStart;
    size_t keyLength;
    std::array<size_t, 5> textLengths;
    size_t hash;
    struct {
      double open, base, price, cost;
    } figures;
  };

  std::string_view keyOf(quint32 product) const {
    const Tallied& tallied = m_tallied[product];
    return std::string_view(m_keys).substr(tallied.keyStart, tallied.keyLength);
  }
  std::string_view heldKey(const Held& held) const {
    return std::string_view(m_heldKeys).substr(held.keyStart, held.keyLength);
  }

  // Counts the held lines in their order, their memory asked for a step ahead: the product in each line's first slot,
  // then its key and figures. The asks only tell the processor what comes; a table grown meanwhile is read as it is.
  void countHeld() {
    if (!m_slots.empty()) {
      const size_t mask = m_slots.size() - 1;
      for (int i = 0; i < m_heldCount; ++i) {
        const Slot& slot = m_slots[m_held[i].hash & mask];
        if (slot.product != kFree) __builtin_prefetch(&m_tallied[slot.product]);
      }
      for (int i = 0; i < m_heldCount; ++i) {
        const Slot& slot = m_slots[m_held[i].hash & mask];
        if (slot.product != kFree) __builtin_prefetch(m_keys.data() + m_tallied[slot.product].keyStart);
      }
    }
    for (int i = 0; i < m_heldCount; ++i) count(m_held[i]);
    m_heldCount = 0;
    m_heldKeys.clear();
  }

  void count(const Held& held) {
    const std::string_view key = heldKey(held);
    Slot& slot = slotOf(held.hash, key);
    if (slot.product == kFree) {
      slot = {quint32(m_tallied.size()), check(held.hash)};
      m_tallied.push_back({m_keys.size(), key.size(), {}});
      m_keys.append(key);
      std::array<QByteArrayView, 5> texts;
      for (size_t i = 0, at = held.keyStart; i < 5; at += held.textLengths[i] + 1, ++i)
        texts[i] = QByteArrayView(m_heldKeys.data() + at, qsizetype(held.textLengths[i]));
      m_products.append({{},
                         QString::fromUtf8(texts[0]),
                         QString::fromUtf8(texts[1]),
                         QString::fromUtf8(texts[2]),
                         shared(texts[3]),
                         shared(texts[4])});
    }
    m_tallied[slot.product].figures.add(held.figures.open, held.figures.base, held.figures.price, held.figures.cost);
  }

  // The slot holding the key, or the free slot where it goes; the table is kept at most half full.
  Slot& slotOf(size_t hash, std::string_view key) {
    if (2 * (m_tallied.size() + 1) > m_slots.size()) grow();
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      Slot& slot = m_slots[at];
      if (slot.product == kFree || (slot.hash == check(hash) && keyOf(slot.product) == key)) return slot;
    }
  }

  void grow() {
    std::vector<Slot> table(std::max<size_t>(1024, 2 * m_slots.size()));
    const size_t mask = table.size() - 1;
    // The keys hashed again: a slot keeps only part of its key's hash.
    for (quint32 product = 0; product < m_tallied.size(); ++product) {
      const size_t hash = std::hash<std::string_view>{}(keyOf(product));
      size_t at = hash & mask;
      while (table[at].product != kFree) at = (at + 1) & mask;
      table[at] = {product, check(hash)};
    }
    m_slots = std::move(table);
  }

  QString shared(QByteArrayView text) {
    const std::string_view bytes(text.data(), size_t(text.size()));
    const auto found = m_texts.find(bytes);
    if (found != m_texts.end()) return found->second;
    return m_texts.emplace(bytes, QString::fromUtf8(text)).first->second;
  }

  // Looked up by a line's bytes, without a key made for them.
  struct BytesHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

  std::array<Held, kBatch> m_held;
  int m_heldCount = 0;
  std::string m_heldKeys;  // the held lines' keys, end to end
  std::vector<Slot> m_slots;
  std::string m_keys;                                                            // every product's key, end to end
  std::unordered_map<std::string, QString, BytesHash, std::equal_to<>> m_texts;  // the categories and units met
  std::vector<Tallied> m_tallied;                                                // by product number
  QList<SaleProfit::SoldProduct> m_products;  // by product number: the texts, their figures added at the end
};

struct SalesRead {
  QList<SaleProfit::SaleSums> sales;
  QList<SaleProfit::SoldProduct> sold;
};

// The sales read, by the bytes of their ids, for lines that come in the order of their sale ids (SQLite's order of
// texts, their bytes'): the ids sorted once and walked side by side with the lines, so that no id is hashed or made
// a text for a line. Each entry carries its id's first eight bytes as a number that orders as they do, so that ids
// are compared in their buffer (in the order the sales came, not the sorted one) only where those bytes agree.
class SalesById {
 public:
  void add(QByteArrayView id) {
    m_entries.push_back({leadOf(id), m_ids.size(), size_t(id.size()), qsizetype(m_entries.size())});
    m_ids.append(id.data(), size_t(id.size()));
  }
  void sort() {
    std::sort(m_entries.begin(), m_entries.end(), [this](const Entry& a, const Entry& b) {
      return a.lead != b.lead ? a.lead < b.lead : idOf(a) < idOf(b);
    });
  }
  // The number of the sale with this id, in the order the sales were added; -1 for none. The ids are asked in their
  // order.
  qsizetype find(std::string_view id) {
    const quint64 lead = leadOf(QByteArrayView(id.data(), qsizetype(id.size())));
    const auto below = [&](const Entry& entry) { return entry.lead != lead ? entry.lead < lead : idOf(entry) < id; };
    while (m_at < m_entries.size() && below(m_entries[m_at])) ++m_at;
    if (m_at == m_entries.size()) return -1;
    const Entry& entry = m_entries[m_at];
    return entry.lead == lead && idOf(entry) == id ? entry.sale : -1;
  }

 private:
  struct Entry {
    quint64 lead;  // leadOf the id
    size_t start;
    size_t length;
    qsizetype sale;
  };
  // The id's first eight bytes, the first the highest, a shorter id's missing ones as zeros: two ids whose leads
  // differ are in the order of their leads; ids with the same lead are compared whole.
  static quint64 leadOf(QByteArrayView id) {
    quint64 lead = 0;
    for (qsizetype i = 0; i < 8; ++i) lead = lead << 8 | (i < id.size() ? quint8(id[i]) : 0);
    return lead;
  }
  std::string_view idOf(const Entry& entry) const { return std::string_view(m_ids).substr(entry.start, entry.length); }

  std::string m_ids;  // every sale's id, end to end
  std::vector<Entry> m_entries;
  size_t m_at = 0;  // where the last id asked was found, or would go
};

// Whether the lines of these many sales are read by one walk of every live line in the order of their sale ids (each
// index page read once, in order) rather than a search of the lines' index for each sale (each from the index's
// root): from `walkFrom` sales on, when they are at least two in five of the store's sales.
bool walksLines(SqliteConnection& connection, qsizetype sales, qsizetype walkFrom) {
  if (sales < walkFrom) return false;
  SqliteStatement all =
      connection.prepare(QStringLiteral("SELECT count(*) FROM data_cache INDEXED BY %1 WHERE target_table = 'sales'")
                             .arg(QLatin1String(FigureColumns::kSaleIdsIndex)));
  all.step();
  return 5 * sales >= 2 * all.int64(0);
}

// The counted sales (all, or those touching the period) with the sums of their live lines, and the products sold by
// the sales made in `made` (within `touching`), whose lines are among them. The sales are read first, then their
// lines in one pass in the order of their sale ids (one walk of the lines' covering index, each line counted by the
// rules themselves: SaleProfit::LineSums and SoldProduct). A line's figures go to arrays by sale number, small beside
// the sales, which take them at the end.
SalesRead readSales(SqliteConnection& connection, const std::optional<Period>& touching,
                    const std::optional<Period>& made, qsizetype walkLinesFrom) {
  // A sale's returns fall between its date and its last return (returned_at).
  const QString touchingSales = touching ? QStringLiteral(
                                               "AND s.doc_date < ?2 AND (s.doc_date >= ?1 OR "
                                               "s.doc_returned_at >= ?1)")
                                         : QString();
  const auto bindPeriod = [&touching](SqliteStatement& statement) {
    if (touching) statement.bind(1, fromDay(*touching)).bind(2, untilDay(*touching));
  };

  SalesRead read;
  QList<SaleProfit::SaleSums>& sums = read.sales;
  SalesById byId;
  const Period::Instants within = made ? made->instants() : Period::Instants{};
  std::vector<bool> wasMade;
  SqliteStatement sales = connection.prepare(
      countedSales(QStringLiteral("s.record_id, s.doc_date, s.doc_returned_at, s.doc_is_return, s.doc_total, "
                                  "s.doc_discount, s.doc_payment_type, s.doc_amount_paid, s.doc_customer_id, "
                                  "CASE WHEN s.doc_returned_at IS NOT NULL THEN json_extract(s.json_data, "
                                  "'$.returns') END"),
                   touchingSales));
  bindPeriod(sales);
  while (sales.step()) {
    SaleModel& sale = sums.emplace_back().sale;
    sale.id = textOf(sales, 0);
    // As the record's reader reads a sale without a date or a payment type.
    const std::optional<DateTime> date = dateOf(sales, 1);
    sale.date = date ? *date : DateTime::now();
    sale.returnedAt = dateOf(sales, 2);
    sale.isReturn = sales.int64(3) == 1;
    sale.total = sales.real(4);
    sale.discount = sales.real(5);
    sale.paymentType = sales.isNull(6) ? QStringLiteral("cash") : textOf(sales, 6);
    sale.amountPaid = sales.real(7);
    if (!sales.isNull(8)) sale.customerId = textOf(sales, 8);
    // Only a returned sale has its document read, for its list of returns.
    if (!sales.isNull(9))
      sale.returns = InvoiceReturn::listFrom(QJsonDocument::fromJson(sales.utf8View(9).toByteArray()).array());
    byId.add(sales.utf8View(0));
    wasMade.push_back(made && !sale.isReturn && within.contains(sale.date));
  }
  byId.sort();

  // A period's sales have their lines searched, unless they are many; all sales read every line once. A line of
  // another sale finds no sale.
  const bool searched = touching && !walksLines(connection, sums.size(), walkLinesFrom);
  const QString ofTheSales =
      searched
          ? QStringLiteral("AND l.doc_sale_id IN (%1)").arg(countedSales(QStringLiteral("s.record_id"), touchingSales))
          : QString();
  // A line's sale id that is not a text names no sale.
  SqliteStatement lines = connection.prepare(withParts(
      liveLines(kLineColumns, ofTheSales + QStringLiteral(" AND l.doc_sale_id >= '' ORDER BY l.doc_sale_id"))));
  if (searched) bindPeriod(lines);
  std::vector<SaleProfit::LineSums> lineSums(size_t(sums.size()));
  SoldTally sold;
  // The lines come grouped by their sale: it is looked up once per group.
  std::string saleId;
  qsizetype sale = -1;
  bool first = true;
  while (lines.step()) {
    if (first || idOf(lines) != saleId) {
      first = false;
      saleId = idOf(lines);
      sale = byId.find(saleId);
    }
    if (sale < 0) continue;
    lineSums[size_t(sale)].add(lines.real(1), lines.real(2), lines.real(3), lines.real(4));
    if (wasMade[size_t(sale)] && openOf(lines) > 0) sold.add(lines);
  }
  for (qsizetype i = 0; i < sums.size(); ++i) sums[i].lines = lineSums[size_t(i)];
  if (made) read.sold = sold.sorted();
  return read;
}

// The lines still sold of the sales made in the period alone, which the store picks by their instants: no sale
// leaves it.
QList<SaleProfit::SoldProduct> readSoldProducts(SqliteConnection& connection, const Period& made) {
  const QString madeSales =
      countedSales(QStringLiteral("s.record_id"),
                   QStringLiteral("AND s.doc_is_return = 0 AND s.doc_date >= ?1 AND s.doc_date < ?2 AND "
                                  "record_instant(s.doc_date) >= ?3 AND record_instant(s.doc_date) < ?4"));
  SqliteStatement lines = connection.prepare(
      withParts(liveLines(kLineColumns, QStringLiteral("AND %O > 0 AND l.doc_sale_id IN (%1)").arg(madeSales))));
  lines.bind(1, fromDay(made)).bind(2, untilDay(made)).bind(3, made.start.toMSecsSinceEpoch());
  lines.bind(4, made.end ? made.end->toMSecsSinceEpoch() : std::numeric_limits<qint64>::max());
  SoldTally sold;
  while (lines.step()) sold.add(lines);
  return sold.sorted();
}

// Every sale's discount comes off, and is given back to a sale with lines of which none is still sold (its kept
// discount is 0); a sale without lines keeps its whole discount. The lines come in the order of their sale ids and the
// sales' discounts in the order of the sales' ids, and the two are walked side by side: no row per sale leaves the
// store and no id is hashed. A line's sale id that is not a text names no sale.
SaleProfit::Kept readKept(SqliteConnection& connection) {
  SqliteStatement totals = connection.prepare(
      countedSales(QStringLiteral("total(coalesce(s.doc_total, 0)), total(coalesce(s.doc_discount, 0))"),
                   QStringLiteral("AND s.doc_is_return = 0")));
  totals.step();
  SaleProfit::Kept kept{totals.real(0), -totals.real(1)};

  SqliteStatement sales = connection.prepare(
      QStringLiteral("SELECT s.record_id, coalesce(s.doc_discount, 0) FROM data_cache AS s INDEXED BY %1 WHERE "
                     "s.target_table = 'sales' AND s.doc_is_deleted = 0 AND s.doc_is_quotation = 0 AND "
                     "s.doc_is_return = 0 ORDER BY s.record_id")
          .arg(QLatin1String(FigureColumns::kSaleIdsIndex)));
  bool salesLeft = sales.step();
  std::string saleId;
  SaleProfit::LineSums sums;
  const auto close = [&] {
    while (salesLeft && idOf(sales) < saleId) salesLeft = sales.step();
    if (salesLeft && idOf(sales) == saleId) kept.profit += sums.keptMargin + (sums.net > 0 ? 0 : sales.real(1));
    sums = {};
  };
  SqliteStatement lines = connection.prepare(
      liveLines(QStringLiteral("l.doc_sale_id, coalesce(l.doc_price, 0), coalesce(l.doc_cost_price, 0), "
                               "coalesce(l.doc_quantity, 0), coalesce(l.doc_returned_quantity, 0)"),
                QStringLiteral("AND l.doc_sale_id >= '' ORDER BY l.doc_sale_id")));
  while (lines.step()) {
    if (sums.count == 0 || idOf(lines) != saleId) {
      if (sums.count) close();
      saleId = idOf(lines);
    }
    sums.add(lines.real(1), lines.real(2), lines.real(3), lines.real(4));
  }
  if (sums.count) close();
  return kept;
}

}  // namespace

QCoro::Task<QList<SaleProfit::SaleSums>> FigureReads::getSaleSums(std::optional<Period> touching) {
  return m_localDb.database().run([touching, walkFrom = m_walkLinesFrom](SqliteConnection& connection) {
    return readSales(connection, touching, std::nullopt, walkFrom).sales;
  });
}

QCoro::Task<SaleProfit::Kept> FigureReads::getKept() {
  return m_localDb.database().run([](SqliteConnection& connection) { return readKept(connection); });
}

QCoro::Task<QList<SaleProfit::SoldProduct>> FigureReads::getSoldProducts(Period made) {
  return m_localDb.database().run([made](SqliteConnection& connection) { return readSoldProducts(connection, made); });
}

QCoro::Task<FigureReads::PeriodSales> FigureReads::getPeriodSales(Period period) {
  return m_localDb.database().run([period, walkFrom = m_walkLinesFrom](SqliteConnection& connection) {
    SalesRead read = readSales(connection, period, period, walkFrom);
    return PeriodSales{std::move(read.sales), std::move(read.sold)};
  });
}
