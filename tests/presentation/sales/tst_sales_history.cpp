/*
 * Checks the SalesHistory rules on SaleModel values built in memory, with no store or window. The
 * helpers sale() and flagged() make the records; each table-driven test takes its rows from the
 * function of the same name ending in _data, which Qt Test runs first. The report test instead
 * passes one mixed list through the whole report and checks its rows, sums and period line
 * together.
 */
#include <QtTest>

#include "presentation/sales/history/sales_history.h"

namespace {
SaleModel sale(const QString& id, double total, double paid, const QString& type = "cash",
               const QString& method = "نقداً") {
  SaleModel record;
  record.id = id;
  // The serial is the id without its first character, so "s4" gives 4; an id whose remainder is
  // not a number gives 0.
  record.serialNumber = id.mid(1).toInt();
  record.total = total;
  record.amountPaid = paid;
  record.paymentType = type;
  record.paymentMethod = method;
  // The parse result is dereferenced unchecked, so this literal must stay parseable.
  record.date = *DateTime::parse(u"2024-03-08T10:30:00");
  return record;
}
// Works on its own copy and overwrites all three flags, so a flag set earlier does not survive a
// false here.
SaleModel flagged(SaleModel record, bool returned, bool cancelled, bool quotation) {
  record.isReturn = returned;
  record.isDeleted = cancelled;
  record.isQuotation = quotation;
  return record;
}
}  // namespace

// The sales history's rules over the point of sale's filtered sales: the tabs (quotations in neither), the payment
// badges, the actions a returned or cancelled sale keeps, and the report's rows, sums and period line.
class SalesHistoryTest : public QObject {
  Q_OBJECT

 private slots:
  void tabs_data() {
    QTest::addColumn<SaleModel>("record");
    QTest::addColumn<bool>("live");
    QTest::addColumn<bool>("returnedOrCancelled");
    QTest::newRow("a sale") << sale("s1", 10, 10) << true << false;
    QTest::newRow("returned") << flagged(sale("s2", 10, 10), true, false, false) << false << true;
    QTest::newRow("cancelled") << flagged(sale("s3", 10, 10), false, true, false) << false << true;
    QTest::newRow("a quotation") << flagged(sale("s4", 10, 0), false, false, true) << false << false;
    // The quotation flag outweighs the cancelled one, which alone would put the sale in the second
    // tab.
    QTest::newRow("a cancelled quotation") << flagged(sale("s5", 10, 0), false, true, true) << false << false;
  }
  void tabs() {
    QFETCH(SaleModel, record);
    // QTEST compares with the current row's column of that name, so the string must match the one
    // in addColumn.
    QTEST(SalesHistory::isLiveSale(record), "live");
    QTEST(SalesHistory::isReturnedOrCancelled(record), "returnedOrCancelled");
  }

  void paymentBadges_data() {
    QTest::addColumn<SaleModel>("record");
    QTest::addColumn<QString>("badge");
    // The default method is the same word as the badge, so it is not repeated in brackets.
    QTest::newRow("cash") << sale("s1", 10, 10) << "نقداً";
    QTest::newRow("cash by a wallet") << sale("s1", 10, 10, "cash", "فودافون كاش") << "نقداً (فودافون كاش)";
    QTest::newRow("cash with no method") << sale("s1", 10, 10, "cash", "") << "نقداً";
    // The amounts outweigh the stored type: 4 paid of 10 is partial although "cash" is stored, and
    // 0 of 10 below is credit.
    QTest::newRow("stored cash, paid in part") << sale("s1", 10, 4) << "جزئي";
    QTest::newRow("partial by transfer") << sale("s1", 10, 4, "partial", "انستاباي") << "جزئي (انستاباي)";
    QTest::newRow("stored cash, nothing paid") << sale("s1", 10, 0) << "آجل";
    QTest::newRow("credit") << sale("s1", 10, 0, "credit", "") << "آجل";
  }
  void paymentBadges() {
    QFETCH(SaleModel, record);
    QTEST(SalesHistory::paymentBadge(record), "badge");
  }

  // A returned sale is neither edited, returned again nor cancelled; a cancelled one offers nothing.
  void actions() {
    const SalesHistory::SaleActions live = SalesHistory::actionsFor(sale("s1", 10, 10));
    QVERIFY(live.edit && live.fullReturn && live.partialReturn && live.cancel && live.print && live.profit);
    const SalesHistory::SaleActions returned =
        SalesHistory::actionsFor(flagged(sale("s1", 10, 10), true, false, false));
    // Comparing whole structs also checks that the actions not named here stay at their defaults.
    QCOMPARE(returned, (SalesHistory::SaleActions{.print = true, .profit = true}));
    QCOMPARE(SalesHistory::actionsFor(flagged(sale("s1", 10, 10), false, true, false)), SalesHistory::SaleActions{});
  }

  // The report takes the live sales of the filtered list, names walk-in buyers "نقداً", and says which filter,
  // search and payment chip it covers.
  void theReportHandsTheFilteredRowsAndItsPeriod() {
    SaleModel known = sale("s1", 100, 40, "partial", "");
    known.customerId = "c1";
    known.createdByName = "منى";
    SaleModel unknown = sale("s2", 50, 0, "credit", "");
    unknown.customerId = "gone";
    // The returned 70 and the quotation of 90 must drop out, leaving three rows in list order.
    const QList<SaleModel> filtered{known, unknown, sale("s3", 30, 30), flagged(sale("s4", 70, 70), true, false, false),
                                    flagged(sale("s5", 90, 0), false, false, true)};
    // Only "c1" resolves; "gone" has an id but no name, which must read differently from a sale
    // with no customer id.
    const auto names = [](const QString& id) -> std::optional<QString> {
      return id == u"c1" ? std::optional<QString>("سامي حداد") : std::nullopt;
    };
    const auto stamp = [](const DateTime&) { return QStringLiteral("2024-03-08 10:30"); };
    const QDate today(2024, 3, 8);

    // Period, search and payment chip only word the period line here: the March sales stay under a
    // February filter, and the cash sale stays under "credit".
    const SalesHistory::HistoryReport report = SalesHistory::report(
        filtered, PeriodFilter::of("month", QDate(2024, 2, 1)), today, "15", "credit", names, stamp);
    QCOMPARE(report.count, 3);
    // 100 + 50 + 30 = 180 in total, 40 + 0 + 30 = 70 paid, so 60 + 50 + 0 = 110 remains.
    QCOMPARE(report.total, 180.0);
    QCOMPARE(report.paid, 70.0);
    QCOMPARE(report.remaining, 110.0);
    QCOMPARE(report.rows[0].value("person"), QStringLiteral("سامي حداد"));
    QCOMPARE(report.rows[0].value("createdBy"), QStringLiteral("منى"));
    QCOMPARE(report.rows[0].value("remaining"), QStringLiteral("60"));
    QCOMPARE(report.rows[1].value("person"), QStringLiteral("عميل غير معروف"));
    QCOMPARE(report.rows[2].value("person"), QStringLiteral("نقداً"));
    // No creator was set on this sale, so the report falls back to this label.
    QCOMPARE(report.rows[2].value("createdBy"), QStringLiteral("المدير"));
    QCOMPARE(report.periodLine, QStringLiteral("شهر 2 / 2024 | بحث: 15 | الدفع: آجل"));

    // A day filter one day before the given today is worded as yesterday; an empty search and
    // "all" add no part to the line.
    QCOMPARE(SalesHistory::report(filtered, PeriodFilter::of("day", today.addDays(-1)), today, "", "all", names, stamp)
                 .periodLine,
             QStringLiteral("مبيعات أمس"));
    QCOMPARE(SalesHistory::report(filtered, {}, today, "", "all", names, stamp).periodLine,
             QStringLiteral("كافة المبيعات"));
  }
};

QTEST_GUILESS_MAIN(SalesHistoryTest)
#include "tst_sales_history.moc"
