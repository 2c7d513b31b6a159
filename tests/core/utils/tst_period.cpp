/*
 * Checks the path from a chip in the filter bar to the dates it selects: a chip key gives a
 * PeriodFilter, made of a mode and sometimes a reference day, and period() turns that into a
 * Period that tells whether a moment lies inside. The same filter also answers which chip to
 * highlight and which subtitle a report gets. Today's date is passed in by the caller, so the
 * expected chips and texts hold on whatever day the tests run.
 */
#include <QtTest>

#include "core/utils/period.h"

// Lets QTest keep a PeriodFilter in a data column and QFETCH take it out again.
Q_DECLARE_METATYPE(PeriodFilter)

namespace {
QDateTime local(QDate day, QTime time) {
  return QDateTime(day, time, Qt::LocalTime);
}
}  // namespace

// Periods follow the local calendar: weeks from Saturday, whole days with an exclusive end, months and years of
// their real length, and days stepped by the calendar across a change of the clocks. Run in Cairo (clocks go
// forward at midnight on the last Friday of April) and in UTC.
class PeriodTest : public QObject {
  Q_OBJECT

 private slots:
  void weeksStartOnSaturday_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QDate>("start");
    QTest::newRow("Saturday is its own start") << QDate(2024, 3, 2) << QDate(2024, 3, 2);
    QTest::newRow("Sunday") << QDate(2024, 3, 3) << QDate(2024, 3, 2);
    QTest::newRow("Friday goes six days back") << QDate(2024, 3, 8) << QDate(2024, 3, 2);
    QTest::newRow("across a year") << QDate(2025, 1, 1) << QDate(2024, 12, 28);
  }
  void weeksStartOnSaturday() {
    QFETCH(QDate, day);
    QFETCH(QDate, start);
    QCOMPARE(Periods::weekStart(day), start);
    QCOMPARE(Periods::weekFrom(day).start, local(start, QTime(0, 0)));
    // The week has no end: from its Saturday on, later days count too.
    QVERIFY(!Periods::weekFrom(day).end);
  }

  void periodsHoldTheirWholeDays() {
    // Both arguments are days inside the period, so the same day twice means one whole day:
    // 23:59:59.999 is in and the next midnight is out.
    const Period oneDay = Periods::days(QDate(2024, 3, 5), QDate(2024, 3, 5));
    QVERIFY(oneDay.contains(local(QDate(2024, 3, 5), QTime(0, 0))));
    QVERIFY(oneDay.contains(local(QDate(2024, 3, 5), QTime(23, 59, 59, 999))));
    QVERIFY(!oneDay.contains(local(QDate(2024, 3, 6), QTime(0, 0))));
    QVERIFY(!oneDay.contains(local(QDate(2024, 3, 4), QTime(23, 59, 59, 999))));

    const Period february = Periods::month(2024, 2);
    QVERIFY(february.contains(local(QDate(2024, 2, 29), QTime(23, 59, 59, 999))));
    QVERIFY(!february.contains(local(QDate(2024, 3, 1), QTime(0, 0))));
    QCOMPARE(PeriodFilter::of(PeriodFilter::kMonth, QDate(2024, 2, 1)).period(QDate(2026, 1, 1)), february);

    const Period all = Periods::all();
    QVERIFY(all.contains(local(QDate(1999, 6, 1), QTime(12, 0))));
    QVERIFY(all.contains(local(QDate(2999, 6, 1), QTime(12, 0))));
  }

  void aRecordIsPlacedOnItsLocalDay() {
    // Stored in UTC near midnight: the local day decides.
    const QDateTime utc(QDate(2024, 3, 5), QTime(23, 30), Qt::UTC);
    // In Cairo, two hours ahead in March, 23:30 UTC is 01:30 on 6 March; under UTC the day stays 5
    // March.
    const QDate localDay = utc.toLocalTime().date();
    QVERIFY(Periods::day(localDay).contains(DateTime::fromQDateTime(utc)));
  }

  void theDayTheClocksChangeIsWholeAndYesterdayIsTheDayBefore() {
    const QDate change(2024, 4, 26);  // Cairo skips 00:00-01:00
    const Period day = Periods::day(change);
    QVERIFY(day.contains(local(change, QTime(1, 0))));
    QVERIFY(day.contains(local(change, QTime(23, 59, 59, 999))));
    // In Cairo this day has 23 hours. An end computed as start plus 24 hours would fall at 01:00
    // on the 27th and let this midnight in.
    QVERIFY(!day.contains(local(change.addDays(1), QTime(0, 0))));
    QVERIFY(!Periods::day(change.addDays(-1)).contains(local(change, QTime(1, 0))));

    // Yesterday has to be found by calendar day: 24 hours before midnight on the 27th is 23:00 on
    // the 25th in Cairo, one day too early.
    const PeriodFilter yesterday = *PeriodFilter::forChip(QStringLiteral("yesterday"), change.addDays(1));
    QCOMPARE(yesterday, PeriodFilter::of(PeriodFilter::kDay, change));
  }

  void theHighlightedChipFollowsTheDay_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QDate>("reference");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("chip");
    const QDate today(2024, 3, 8);
    QTest::newRow("today") << "day" << today << today << "today";
    QTest::newRow("after midnight today is yesterday") << "day" << today << today.addDays(1) << "yesterday";
    // No chip stands for a freely chosen day, so such a filter lights pick_month.
    QTest::newRow("a day later it is a picked day") << "day" << today << today.addDays(2) << "pick_month";
    // A week filter lights its chip whatever its reference day, even one 30 days old.
    QTest::newRow("week") << "week" << today.addDays(-30) << today << "week";
    QTest::newRow("this month picked") << "month" << QDate(2024, 3, 1) << today << "month";
    QTest::newRow("another month") << "month" << QDate(2024, 2, 1) << today << "pick_month";
    // Year and month are compared together; the month number alone would light the wrong chip.
    QTest::newRow("the same month a year ago") << "month" << QDate(2023, 3, 1) << today << "pick_month";
    QTest::newRow("this year") << "year" << QDate(2024, 1, 1) << today << "year";
    QTest::newRow("another year") << "year" << QDate(2022, 1, 1) << today << "pick_year";
    QTest::newRow("a mode without its day") << "month" << QDate() << today << "all";
    QTest::newRow("unknown mode") << "decade" << today << today << "all";
  }
  void theHighlightedChipFollowsTheDay() {
    QFETCH(QString, mode);
    QFETCH(QDate, reference);
    QFETCH(QDate, today);
    QFETCH(QString, chip);
    const PeriodFilter filter =
        PeriodFilter::of(mode, reference.isValid() ? std::optional<QDate>(reference) : std::nullopt);
    QCOMPARE(filter.activeChip(today), chip);
  }

  void chipsSetTheirFilters() {
    const QDate today(2024, 3, 8);
    QCOMPARE(*PeriodFilter::forChip(QStringLiteral("year"), today), PeriodFilter::of("year", QDate(2024, 1, 1)));
    QCOMPARE(*PeriodFilter::forChip(QStringLiteral("all"), today), PeriodFilter::everything());
    // A picker chip needs a date from the user first, so its key alone gives no filter.
    QVERIFY(!PeriodFilter::forChip(QStringLiteral("pick_month"), today));
    QVERIFY(!PeriodFilter::everything().period(today));

    // The ends are given in reverse and come out in order, 1 to 9 March, with both days included.
    const PeriodFilter range = PeriodFilter::between(QDate(2024, 3, 9), QDate(2024, 3, 1), PeriodFilter::kRange);
    QCOMPARE(range.activeChip(today, QStringLiteral("pick_range")), QStringLiteral("pick_range"));
    QCOMPARE(*range.period(today), Periods::days(QDate(2024, 3, 1), QDate(2024, 3, 9)));
    QVERIFY(!range.reference);
  }

  void theBarOffersNineChips() {
    const QList<PeriodChip> chips = PeriodFilter::chips(QStringLiteral("pick_range"));
    QStringList keys;
    for (const PeriodChip& chip : chips) keys << chip.key;
    QCOMPARE(keys, QStringList({"all", "today", "yesterday", "week", "month", "year", "pick_month", "pick_year",
                                "pick_range"}));
    QCOMPARE(chips[4].label, QStringLiteral("هذا الشهر"));
    QVERIFY(!chips[5].picker);
    QVERIFY(chips[6].picker && chips[8].picker);
  }

  // A report names the filter in force; "كافة" only when nothing narrows the list.
  void reportSubtitlesNameTheActiveFilter_data() {
    QTest::addColumn<PeriodFilter>("filter");
    QTest::addColumn<QString>("subtitle");
    const QDate today(2024, 3, 8);
    QTest::newRow("all") << PeriodFilter::everything() << "كافة المبيعات";
    QTest::newRow("today") << PeriodFilter::of("day", today) << "مبيعات اليوم";
    QTest::newRow("yesterday") << PeriodFilter::of("day", today.addDays(-1)) << "مبيعات أمس";
    QTest::newRow("a picked day") << PeriodFilter::of("day", QDate(2024, 3, 1)) << "يوم 2024/03/01";
    QTest::newRow("week") << PeriodFilter::of("week", today) << "مبيعات هذا الأسبوع";
    QTest::newRow("this month") << PeriodFilter::of("month", QDate(2024, 3, 1)) << "مبيعات هذا الشهر";
    QTest::newRow("a picked month") << PeriodFilter::of("month", QDate(2023, 3, 1)) << "شهر 3 / 2023";
    QTest::newRow("this year") << PeriodFilter::of("year", QDate(2024, 1, 1)) << "مبيعات هذه السنة";
    QTest::newRow("a picked year") << PeriodFilter::of("year", QDate(2022, 1, 1)) << "سنة 2022";
    QTest::newRow("range") << PeriodFilter::between(QDate(2024, 1, 5), QDate(2024, 2, 10))
                           << "الفترة: 2024/01/05 - 2024/02/10";
    // Without its day the month can't be told, so the subtitle falls back to the unfiltered text,
    // just as the highlighted chip falls back to all.
    QTest::newRow("a month without its day") << PeriodFilter::of("month", std::nullopt) << "كافة المبيعات";
  }
  void reportSubtitlesNameTheActiveFilter() {
    QFETCH(PeriodFilter, filter);
    QFETCH(QString, subtitle);
    // The noun is the caller's. It appears in relative texts such as today or this week, while
    // picked dates and ranges are written without it.
    QCOMPARE(filter.subtitle(QDate(2024, 3, 8), QStringLiteral("مبيعات")), subtitle);
  }
};

QTEST_GUILESS_MAIN(PeriodTest)
#include "tst_period.moc"
