#include "services/repository/figure_reads.h"

#include <QHash>
#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

#include "data/database/figure_columns.h"
#include "data/database/sqlite_connection.h"
#include "services/localdb/local_db_service.h"

namespace {

// What of a line is still sold, and its margin per unit.
const QString kOpen = QStringLiteral("(coalesce(l.doc_quantity, 0) - coalesce(l.doc_returned_quantity, 0))");
const QString kMargin = QStringLiteral("(coalesce(l.doc_price, 0) - coalesce(l.doc_cost_price, 0))");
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

// The query with its parts written out: %O the open quantity of a line, %M its margin per unit, %F its unit's factor.
QString withParts(const QString& sql) {
  return QString(sql)
      .replace(QStringLiteral("%O"), kOpen)
      .replace(QStringLiteral("%M"), kMargin)
      .replace(QStringLiteral("%F"), kFactor);
}

// Whole days around the period, as the stored times' text begins: every time in it, in whatever zone it was written,
// falls within them.
QString fromDay(const Period& period) {
  return period.start.date().addDays(-1).toString(Qt::ISODate);
}

QString untilDay(const Period& period) {
  return period.end ? period.end->date().addDays(1).toString(Qt::ISODate) : QStringLiteral("9999");
}

std::optional<DateTime> dateOf(const SqliteStatement& statement, int column) {
  return statement.isNull(column) ? std::nullopt : DateTime::parse(statement.text(column));
}

// The sales and the sums of their lines are read apart and joined here: one pass over each covering index costs
// less than a search of the lines for every sale.
QList<SaleProfit::SaleSums> readSaleSums(SqliteConnection& connection, const std::optional<Period>& touching) {
  const QString touchingSales = touching ? QStringLiteral(
                                               "AND ((s.doc_date >= ?1 AND s.doc_date < ?2) OR "
                                               "(s.doc_returned_at >= ?1 AND s.doc_returned_at < ?2))")
                                         : QString();
  const auto bindPeriod = [&touching](SqliteStatement& statement) {
    if (touching) statement.bind(1, fromDay(*touching)).bind(2, untilDay(*touching));
  };

  QList<SaleProfit::SaleSums> sums;
  QHash<QString, qsizetype> byId;
  SqliteStatement sales = connection.prepare(
      countedSales(QStringLiteral("s.record_id, s.doc_date, s.doc_returned_at, s.doc_is_return, s.doc_total, "
                                  "s.doc_discount, s.doc_payment_type, s.doc_amount_paid, s.doc_customer_id"),
                   touchingSales));
  bindPeriod(sales);
  while (sales.step()) {
    SaleProfit::SaleSums row;
    SaleModel& sale = row.sale;
    sale.id = sales.text(0);
    // As the record's reader reads a sale without a date or a payment type.
    sale.date = dateOf(sales, 1).value_or(DateTime::now());
    sale.returnedAt = dateOf(sales, 2);
    sale.isReturn = sales.int64(3) == 1;
    sale.total = sales.real(4);
    sale.discount = sales.real(5);
    sale.paymentType = sales.isNull(6) ? QStringLiteral("cash") : sales.text(6);
    sale.amountPaid = sales.real(7);
    if (!sales.isNull(8)) sale.customerId = sales.text(8);
    byId.insert(*sale.id, sums.size());
    sums.append(std::move(row));
  }

  // A period's sales have their lines searched; all sales read every line once.
  const QString ofTheSales =
      touching
          ? QStringLiteral("AND l.doc_sale_id IN (%1)").arg(countedSales(QStringLiteral("s.record_id"), touchingSales))
          : QString();
  SqliteStatement lines = connection.prepare(withParts(liveLines(
      QStringLiteral("l.doc_sale_id, count(*), total(coalesce(l.doc_price, 0) * coalesce(l.doc_quantity, 0)), "
                     "total(CASE WHEN %O > 0 THEN coalesce(l.doc_price, 0) * %O ELSE 0 END), "
                     "total(%M * coalesce(l.doc_quantity, 0)), total(CASE WHEN %O > 0 THEN %M * %O ELSE 0 END)"),
      ofTheSales + QStringLiteral(" GROUP BY l.doc_sale_id"))));
  bindPeriod(lines);
  while (lines.step()) {
    const auto found = byId.constFind(lines.text(0));
    if (found == byId.cend()) continue;
    SaleProfit::LineSums& line = sums[*found].lines;
    line.count = int(lines.int64(1));
    line.gross = lines.real(2);
    line.net = lines.real(3);
    line.soldMargin = lines.real(4);
    line.keptMargin = lines.real(5);
  }
  return sums;
}

// Every sale's discount comes off, and is given back to a sale with lines of which none is still sold (its kept
// discount is 0); a sale without lines keeps its whole discount. The sales with lines are found by id from their
// lines' sums, in the order of the lines' index: no hash of ids, and no row per sale leaves the store.
SaleProfit::Kept readKept(SqliteConnection& connection) {
  SqliteStatement sales = connection.prepare(
      countedSales(QStringLiteral("total(coalesce(s.doc_total, 0)), total(coalesce(s.doc_discount, 0))"),
                   QStringLiteral("AND s.doc_is_return = 0")));
  sales.step();
  SaleProfit::Kept kept{sales.real(0), -sales.real(1)};
  SqliteStatement lines = connection.prepare(withParts(
      QStringLiteral(
          "SELECT total(g.margin + CASE WHEN g.net > 0 THEN 0 ELSE coalesce(s.doc_discount, 0) END) FROM (%1) AS g "
          "CROSS JOIN data_cache AS s INDEXED BY %2 ON s.target_table = 'sales' AND s.record_id = g.sale_id AND "
          "s.doc_is_deleted = 0 AND s.doc_is_quotation = 0 AND s.doc_is_return = 0")
          .arg(liveLines(QStringLiteral("l.doc_sale_id AS sale_id, "
                                        "total(CASE WHEN %O > 0 THEN coalesce(l.doc_price, 0) * %O ELSE 0 END) AS net, "
                                        "total(CASE WHEN %O > 0 THEN %M * %O ELSE 0 END) AS margin"),
                         QStringLiteral("GROUP BY l.doc_sale_id")),
               QLatin1String(FigureColumns::kSaleIdsIndex))));
  lines.step();
  kept.profit += lines.real(0);
  return kept;
}

// The lines are read one by one and added up here: grouping them in SQL sorts every line by five texts.
QList<SaleProfit::SoldProduct> readSoldProducts(SqliteConnection& connection, const Period& made) {
  const QString madeSales =
      countedSales(QStringLiteral("s.record_id"),
                   QStringLiteral("AND s.doc_is_return = 0 AND s.doc_date >= ?1 AND s.doc_date < ?2 AND "
                                  "record_instant(s.doc_date) >= ?3 AND record_instant(s.doc_date) < ?4"));
  SqliteStatement statement = connection.prepare(withParts(
      liveLines(QStringLiteral("l.doc_product_id, l.doc_barcode, l.doc_product_name, l.doc_category, l.doc_unit, "
                               "CASE WHEN l.doc_is_sub_unit = 1 THEN %O * %F ELSE %O END, "
                               "coalesce(l.doc_price, 0) * %O, coalesce(l.doc_cost_price, 0), %O"),
                QStringLiteral("AND %O > 0 AND l.doc_sale_id IN (%1)").arg(madeSales))));
  statement.bind(1, fromDay(made)).bind(2, untilDay(made)).bind(3, made.start.toMSecsSinceEpoch());
  statement.bind(4, made.end ? made.end->toMSecsSinceEpoch() : std::numeric_limits<qint64>::max());

  QList<SaleProfit::SoldProduct> products;
  QHash<QByteArray, qsizetype> index;
  while (statement.step()) {
    QByteArray key;
    for (int column = 0; column < 5; ++column) key += statement.utf8(column) + '\x1f';
    auto found = index.constFind(key);
    if (found == index.cend()) {
      found = index.insert(key, products.size());
      products.append({statement.text(0), statement.text(1), statement.text(2), statement.text(3), statement.text(4)});
    }
    SaleProfit::SoldProduct& product = products[*found];
    const double quantity = statement.real(5);
    const double cost = statement.real(7);
    product.quantity += quantity;
    product.sales += statement.real(6);
    if (cost > 0)
      product.cost += cost * statement.real(8);
    else
      product.quantityWithoutCost += quantity;
  }
  std::sort(products.begin(), products.end(), [](const auto& a, const auto& b) {
    return std::tie(a.name, a.productId, a.barcode, a.category, a.unit) <
           std::tie(b.name, b.productId, b.barcode, b.category, b.unit);
  });
  return products;
}

}  // namespace

QCoro::Task<QList<SaleProfit::SaleSums>> FigureReads::getSaleSums(std::optional<Period> touching) {
  return m_localDb.database().run(
      [touching](SqliteConnection& connection) { return readSaleSums(connection, touching); });
}

QCoro::Task<SaleProfit::Kept> FigureReads::getKept() {
  return m_localDb.database().run([](SqliteConnection& connection) { return readKept(connection); });
}

QCoro::Task<QList<SaleProfit::SoldProduct>> FigureReads::getSoldProducts(Period made) {
  return m_localDb.database().run([made](SqliteConnection& connection) { return readSoldProducts(connection, made); });
}
