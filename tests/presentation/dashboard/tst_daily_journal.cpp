#include "core/clock.h"
#include "core/utils/money.h"
#include "data/database/sqlite_connection.h"
#include "presentation/dashboard/analytics/analytics_figures.h"
#include "presentation/dashboard/analytics/report_documents.h"
#include "presentation/dashboard/journal/daily_journal.h"
#include "repository_fixture.h"
#include "sale_lines.h"
#include "services/repository/figure_reads.h"

namespace {

QDateTime at(int year, int month, int day, int hour = 12) {
  return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

QString stamp(const QDateTime& moment) {
  return moment.toString(Qt::ISODateWithMs);
}

QJsonObject sale(const QString& id, double total, const QString& type, double paid, const QDateTime& date) {
  return {{"id", id},          {"total", total}, {"payment_type", type}, {"amount_paid", paid}, {"date", stamp(date)},
          {"serial_number", 1}};
}

QJsonObject vaultRow(const QString& id, const QString& type, double amount, const QString& title = "row") {
  return {{"id", id}, {"type", type}, {"amount", amount}, {"title", title}, {"date", stamp(at(2024, 3, 15))}};
}

struct RecordedDocuments : ReportDocuments {
  QList<DailyJournalDay> days;
  QCoro::Task<> showAnalyticsReport(std::optional<QString>, AnalyticsFigures) override { co_return; }
  QCoro::Task<> showSupplierSalesProfitReport(QString, QList<SupplierSalesReportGroup>) override { co_return; }
  QCoro::Task<> showDailySummaryReport(DailyJournalDay day) override {
    days << day;
    co_return;
  }
};

QStringList ids(const QList<SaleModel>& sales) {
  QStringList ids;
  for (const SaleModel& sale : sales) ids << *sale.id;
  return ids;
}

QStringList ids(const QList<DailyReturn>& returns) {
  QStringList ids;
  for (const DailyReturn& returned : returns) ids << *returned.sale.id;
  return ids;
}

QList<double> valuesOf(const QList<DailyReturn>& returns) {
  QList<double> values;
  for (const DailyReturn& returned : returns) values << returned.value;
  return values;
}

SaleItemModel line(const QString& productId, double quantity) {
  SaleItemModel item = saleLine(productId, quantity);
  item.price = 25;
  item.costPrice = 10;
  return item;
}

// What one day shows of the trade: its net sales, their cash part and profit, its purchases, and the value of each
// return made that day, newest first.
struct DayFigures {
  double sales = 0;
  double cash = 0;
  double profit = 0;
  double purchases = 0;
  QList<double> returns;
};
using TradeDays = QList<DayFigures>;  // 10, 11 and 12 March 2024

}  // namespace

Q_DECLARE_METATYPE(TradeDays)

// The daily journal on a real store: what a day lists, its figures, how its rows read, and its document.
class DailyJournalTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  RecordedDocuments m_documents;
  std::unique_ptr<DailyJournal> m_journal;

  DailyJournal& journal() { return *m_journal; }

 private slots:
  void initTestCase() { setUpRepository(); }

  void init() {
    resetRepository();
    Clock::setFixed(at(2024, 3, 15, 20));
    m_documents = {};
    m_journal = std::make_unique<DailyJournal>(*repo, &m_documents);
  }

  void cleanup() {
    m_journal.reset();
    for (int round = 0; round < 20; ++round) {
      QCoreApplication::processEvents();
      awaitTask(db->database().run([](SqliteConnection&) { return 0; }));
    }
    Clock::reset();
  }

  // Quotations stay out; a sale of another day returned today is listed among today's returns and taken off the
  // sales; a partial sale is paid in part and owes the rest, so cash and credit add up; with book entries only, the
  // net cash is what the invoices paid less the expenses.
  void aDayListsItsRecordsAndAddsUp() {
    QJsonObject quotation = sale("quote", 500, "cash", 0, at(2024, 3, 15, 9));
    quotation["is_quotation"] = true;
    QJsonObject older = sale("older", 30, "cash", 30, at(2024, 3, 1));
    older["is_return"] = true;
    older["returned_at"] = stamp(at(2024, 3, 15, 10));
    seed("sales", {quotation, older, sale("cash", 100, "cash", 100, at(2024, 3, 15, 9)),
                   sale("part", 80, "partial", 50, at(2024, 3, 15, 11))});
    QJsonObject bought{{"id", "p1"},
                       {"total", 40},
                       {"amount_paid", 40},
                       {"payment_type", "cash"},
                       {"date", stamp(at(2024, 3, 15, 8))}};
    QJsonObject rent{
        {"id", "e1"}, {"title", "rent"}, {"amount", 25}, {"category", "rent"}, {"date", stamp(at(2024, 3, 15, 7))}};
    seed("purchases", {bought});
    seed("expenses", {rent});
    seed("vault_transactions", {vaultRow("v1", "discount", 5), vaultRow("v2", "debt_increase", 60)});
    awaitTask(journal().load());

    const DailyJournalDay& day = journal().day();
    QCOMPARE(ids(day.sales), (QStringList{"part", "cash"}));
    QCOMPARE(ids(day.returns), QStringList{"older"});
    QCOMPARE(day.returns.first().value, 30.0);
    QCOMPARE(journal().totalSales(), 150.0);
    QCOMPARE(journal().cashSales(), 120.0);
    QCOMPARE(journal().creditSales(), 30.0);
    QCOMPARE(JournalRows::paymentBadge(day.sales[0]), QStringLiteral("آجل"));
    QCOMPARE(JournalRows::remainingText(80, 50), QStringLiteral("متبقي: 30"));
    QCOMPARE(journal().totalPurchases(), 40.0);
    QCOMPARE(journal().totalExpenses(), 25.0);
    QCOMPARE(journal().netCash(), 150.0 - 40.0 - 25.0);
    QVERIFY(JournalRows::isBookEntry(day.rows[0]));

    seed("vault_transactions", {vaultRow("v3", "withdraw", -50)});
    awaitTask(journal().load());
    QCOMPARE(journal().netCash(), -50.0);
  }

  // Each return counts on the day it was made, as the writers record it, and no later return moves an earlier day:
  // the dashboard's snapshot and the analytics (from the store's sums, as their controllers read them), the journal
  // and the summary it prints. A sale sold on the 10th and returned on the 11th and 12th; a sale returned line by
  // line keeps the discount it was sold with (90 of 100 less 10, paid 50); a sale stored before returns were
  // recorded reads by its returned_at and keeps that day when it is returned again.
  void returnsCountOnTheirOwnDays_data() {
    QTest::addColumn<QString>("trade");
    QTest::addColumn<TradeDays>("days");
    QTest::newRow("two partial returns of a line")
        << "line twice" << TradeDays{{100, 100, 60, 0, {}}, {-25, -25, -15, 0, {25}}, {-25, -25, -15, 0, {25}}};
    QTest::newRow("a sale of 90 returned line by line")
        << "line by line" << TradeDays{{90, 50, 50, 0, {}}, {-45, -5, -25, 0, {45}}, {-45, -45, -25, 0, {45}}};
    QTest::newRow("a full return after a partial")
        << "full after partial"
        << TradeDays{{90, 90, 50, 0, {}}, {-22.5, -22.5, -12.5, 0, {22.5}}, {-67.5, -67.5, -37.5, 0, {67.5}}};
    QTest::newRow("a purchase returned in part on two days")
        << "purchase" << TradeDays{{0, 0, 0, 200, {}}, {0, 0, 0, -60, {}}, {0, 0, 0, -40, {}}};
    QTest::newRow("a sale stored before returns were recorded")
        << "old form" << TradeDays{{100, 100, 60, 0, {}}, {-25, -25, -15, 0, {25}}, {-25, -25, -15, 0, {25}}};
  }

  void returnsCountOnTheirOwnDays() {
    QFETCH(QString, trade);
    QFETCH(TradeDays, days);
    seed("warehouses", {{{"id", "w1"}, {"name", "main"}, {"is_default", true}}});
    seed("products", {{{"id", "tea"}, {"name", "tea"}, {"price", 25}, {"cost_price", 10}, {"stock", 100}},
                      {{"id", "rice"}, {"name", "rice"}, {"price", 25}, {"cost_price", 10}, {"stock", 100}}});
    const auto sell = [this](const QList<SaleItemModel>& lines, double total, double paid) {
      SaleModel sale;
      sale.devicePrefix = QStringLiteral("A");
      sale.total = total;
      sale.discount = 100 - total;
      sale.amountPaid = paid;
      sale.paymentType = paid >= total ? QStringLiteral("cash") : QStringLiteral("partial");
      return awaitTask(repo->performAtomicSaleInsertion(std::nullopt, lines, sale, std::nullopt));
    };
    // The day's trade at its own hour: what was made on the 10th, then what went back on the 11th and the 12th.
    const auto onDay = [](int day) { Clock::setFixed(at(2024, 3, day, 8 + day)); };
    onDay(10);
    if (trade == u"line twice") {
      const QString lineId = *sell({line("tea", 4)}, 100, 100).items[0].id;
      onDay(11);
      awaitTask(repo->returnSaleLine(lineId, 1, "1"));
      onDay(12);
      awaitTask(repo->returnSaleLine(lineId, 1, "1"));
    } else if (trade == u"line by line" || trade == u"full after partial") {
      const bool full = trade == u"full after partial";
      const SaleInvoice sold = sell({line("tea", 2), line("rice", 2)}, 90, full ? 90 : 50);
      onDay(11);
      awaitTask(repo->returnSaleLine(*sold.items[0].id, full ? 1 : 2, "x"));
      onDay(12);
      if (full)
        awaitTask(repo->returnSale(*sold.sale.id));
      else
        awaitTask(repo->returnSaleLine(*sold.items[1].id, 2, "x"));
    } else if (trade == u"purchase") {
      PurchaseItemModel bought;
      bought.productId = QStringLiteral("tea");
      bought.productName = QStringLiteral("tea");
      bought.quantity = 10;
      bought.costPrice = 20;
      PurchaseModel purchase;
      purchase.total = 200;
      purchase.paymentType = QStringLiteral("credit");
      const QString lineId =
          *awaitTask(repo->performAtomicPurchaseInsertion(std::nullopt, {bought}, purchase, std::nullopt)).items[0].id;
      onDay(11);
      awaitTask(repo->returnPurchaseLine(lineId, 3, "3"));
      onDay(12);
      awaitTask(repo->returnPurchaseLine(lineId, 2, "2"));
    } else {
      // As an older build left a sale of 4 teas with one returned on the 11th: its total lowered, its line's returned
      // quantity and its returned_at, without a record of the return.
      QJsonObject older = sale("older", 75, "cash", 75, at(2024, 3, 10, 9));
      older["returned_at"] = stamp(at(2024, 3, 11, 10));
      seed("sales", {older});
      QJsonObject teas = line("tea", 4).toMap();
      teas["id"] = "older-tea";
      teas["sale_id"] = "older";
      teas["returned_quantity"] = 1;
      seed("sale_items", {teas});
      onDay(12);
      awaitTask(repo->returnSaleLine("older-tea", 1, "1"));
    }
    Clock::setFixed(at(2024, 3, 15, 20));

    for (int i = 0; i < days.size(); ++i) {
      const QDate date(2024, 3, 10 + i);
      const DayFigures& expected = days.at(i);
      const Period period = Periods::day(date);
      const QString where = date.toString(Qt::ISODate);
      const DashboardSummary snapshot =
          DashboardSummary::of(awaitTask(FigureReads(*db).getSaleSums(period)), {}, period);
      QVERIFY2(Money::round(snapshot.netSales) == expected.sales, qPrintable(where));
      QVERIFY2(Money::round(snapshot.netProfit) == expected.profit, qPrintable(where));
      const FigureReads::PeriodSales read = awaitTask(FigureReads(*db).getPeriodSales(period));
      AnalyticsFigures analytics;
      analytics.countSales(read.sales, read.sold, period);
      analytics.countPurchases(awaitTask(repo->getPurchases()), period);
      QVERIFY2(Money::round(analytics.totalSales) == expected.sales, qPrintable(where));
      QVERIFY2(Money::round(analytics.cashSales) == expected.cash, qPrintable(where));
      QVERIFY2(Money::round(analytics.salesProfit) == expected.profit, qPrintable(where));
      QVERIFY2(Money::round(analytics.totalPurchases) == expected.purchases, qPrintable(where));

      awaitTask(journal().showDay(date));
      QVERIFY2(Money::round(journal().totalSales()) == expected.sales, qPrintable(where));
      QVERIFY2(Money::round(journal().cashSales()) == expected.cash, qPrintable(where));
      QVERIFY2(Money::round(journal().totalPurchases()) == expected.purchases, qPrintable(where));
      QCOMPARE(valuesOf(journal().day().returns), expected.returns);
      for (const DailyReturn& returned : journal().day().returns) QVERIFY(period.contains(returned.at));
      awaitTask(journal().exportDay());
      QCOMPARE(valuesOf(m_documents.days.last().returns), expected.returns);
    }
  }

  // Names: a known customer, a deleted one by the start of its id, none at all.
  void namesFallBack_data() {
    QTest::addColumn<QString>("customerId");
    QTest::addColumn<QString>("name");
    QTest::newRow("known") << "c1"
                           << "Sami";
    QTest::newRow("unknown") << "9f3a77e1"
                             << "عميل #9f3a";
    QTest::newRow("none") << ""
                          << "عميل نقدي";
  }

  void namesFallBack() {
    QFETCH(QString, customerId);
    QFETCH(QString, name);
    seed("persons", {{{"id", "c1"}, {"name", "Sami"}, {"type", "customer"}}});
    QJsonObject made = sale("s1", 10, "cash", 10, at(2024, 3, 15));
    if (!customerId.isEmpty()) made["customer_id"] = customerId;
    seed("sales", {made});
    awaitTask(journal().load());
    QCOMPARE(journal().day().customerName(journal().day().sales[0]), name);
    QCOMPARE(journal().day().supplierName(PurchaseModel{}), QStringLiteral("مورد نقدي"));
  }

  void vaultRowsReadByType_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("sign");
    QTest::addColumn<QString>("label");
    QTest::newRow("earned discount") << "discount" << 5.0 << "خصم مكتسب"
                                     << "+"
                                     << "خصم مكتسب (وفر للمنشأة)";
    QTest::newRow("allowed discount") << "discount" << 5.0 << "خصم"
                                      << "-"
                                      << "خصم مسموح به (تنازل للعميل)";
    QTest::newRow("debt raised") << "debt_increase" << 9.0 << "x"
                                 << "+"
                                 << "زيادة دين آجل (غير نقدي)";
    QTest::newRow("payment in") << "payment" << 200.0 << "x"
                                << "+"
                                << "إيداع / دخل";
    QTest::newRow("payment out") << "payment" << -200.0 << "x"
                                 << "-"
                                 << "سحب / صرف";
    QTest::newRow("sale return") << "sale_return" << -20.0 << "x"
                                 << "-"
                                 << "صرف مرتجع مبيعات";
    QTest::newRow("deposit") << "deposit" << 20.0 << "x"
                             << "+"
                             << "إيداع نقدي";
  }

  void vaultRowsReadByType() {
    QFETCH(QString, type);
    QFETCH(double, amount);
    QFETCH(QString, title);
    QFETCH(QString, sign);
    QFETCH(QString, label);
    const VaultTransactionModel row = VaultTransactionModel::fromMap(vaultRow("v", type, amount, title));
    QCOMPARE(JournalRows::vaultSign(row), sign);
    QCOMPARE(JournalRows::vaultTypeLabel(row), label);
  }

  // Days step by the calendar; when the day is stepped twice before the first load ends, the day left is the last
  // one chosen; the document gets the day shown.
  void theNewestDayWins() {
    seed("sales", {sale("today", 10, "cash", 10, at(2024, 3, 15)), sale("before", 20, "cash", 20, at(2024, 3, 13))});
    QCoro::Task<> first = journal().stepDays(-1);
    QCoro::Task<> second = journal().stepDays(-1);
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    QCOMPARE(journal().selectedDay(), QDate(2024, 3, 13));
    QCOMPARE(ids(journal().day().sales), QStringList{"before"});
    QVERIFY(!journal().isToday());
    QVERIFY(!journal().isLoading());
    awaitTask(journal().exportDay());
    QCOMPARE(m_documents.days.size(), 1);
    QCOMPARE(m_documents.days[0].day, QDate(2024, 3, 13));
    awaitTask(journal().showToday());
    QCOMPARE(ids(journal().day().sales), QStringList{"today"});
  }
};

QTEST_MAIN(DailyJournalTest)
#include "tst_daily_journal.moc"
