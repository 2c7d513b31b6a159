/*
 * Feeds texts to DateTime::parse and checks the instant, the UTC flag and the text written back,
 * down to microseconds. A text with a zone or offset becomes UTC and is written with Z, while one
 * without is read as local time and written with no suffix. The later tests set local conversions
 * against QDateTime around clock changes and fix the clock to check now().
 */
#include <QTest>

#include "core/clock.h"
#include "core/utils/date_time.h"

// Round trips of ISO-8601 texts; run under Africa/Cairo and UTC, so local times are checked in a zone with an
// offset and summer time.
class DateTimeTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs even when a test stops at a failed check, so a clock fixed in one test can't leak into
  // the next.
  void cleanup() { Clock::reset(); }

  void readAndWriteBack_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isUtc");
    QTest::addColumn<QString>("written");
    QTest::newRow("local milliseconds") << "2024-03-05T14:07:09.120" << false << "2024-03-05T14:07:09.120";
    QTest::newRow("utc microseconds") << "2024-03-05T14:07:09.120456Z" << true << "2024-03-05T14:07:09.120456Z";
    QTest::newRow("backend offset and six digits")
        << "2024-03-05T14:07:09.120456+00:00" << true << "2024-03-05T14:07:09.120456Z";
    QTest::newRow("offset applied") << "2024-03-05T16:07:09+02:00" << true << "2024-03-05T14:07:09.000Z";
    QTest::newRow("negative offset") << "2024-03-05T09:07:09-05:00" << true << "2024-03-05T14:07:09.000Z";
    // 01:00 less three hours is 22:00 the day before, which is 29 February because 2024 is a leap
    // year.
    QTest::newRow("offset crossing midnight") << "2024-03-01T01:00:00+03:00" << true << "2024-02-29T22:00:00.000Z";
    QTest::newRow("postgres text form") << "2024-03-05 14:07:09.5+00" << true << "2024-03-05T14:07:09.500Z";
    QTest::newRow("compact offset") << "2024-03-05T14:07:09+0130" << true << "2024-03-05T12:37:09.000Z";
    // The seventh digit is cut, not rounded: .1234567 gives .123456, where rounding would give
    // .123457.
    QTest::newRow("digits beyond microseconds dropped")
        << "2024-03-05T14:07:09.1234567Z" << true << "2024-03-05T14:07:09.123456Z";
    QTest::newRow("one fraction digit") << "2024-03-05T14:07:09.1Z" << true << "2024-03-05T14:07:09.100Z";
    // Zero milliseconds must not make the writer leave out the microseconds: 7 µs needs all six
    // digits.
    QTest::newRow("micros without millis") << "2024-03-05T14:07:09.000007Z" << true << "2024-03-05T14:07:09.000007Z";
    QTest::newRow("date only") << "2024-03-05" << false << "2024-03-05T00:00:00.000";
    QTest::newRow("hours only") << "2024-03-05T14" << false << "2024-03-05T14:00:00.000";
    QTest::newRow("hours and minutes") << "2024-03-05 14:07" << false << "2024-03-05T14:07:00.000";
    QTest::newRow("leap day") << "2024-02-29T23:59:59.999Z" << true << "2024-02-29T23:59:59.999Z";
    // One microsecond before the epoch is a count of -1, so splitting it into seconds and fraction
    // has to round down, not towards zero.
    QTest::newRow("before 1970") << "1969-12-31T23:59:59.999999Z" << true << "1969-12-31T23:59:59.999999Z";
  }

  void readAndWriteBack() {
    QFETCH(QString, text);
    QFETCH(bool, isUtc);
    QFETCH(QString, written);
    const std::optional<DateTime> date = DateTime::parse(text);
    QVERIFY(date);
    QCOMPARE(date->isUtc(), isUtc);
    QCOMPARE(date->toIsoString(), written);
    // Reading the written text again must give an equal value, so writing loses nothing that
    // parsing kept.
    QCOMPARE(DateTime::parse(written), date);
  }

  void rejectsWhatIsNotADate_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << " ";
    QTest::newRow("words") << "yesterday";
    QTest::newRow("no such day") << "2023-02-29";
    QTest::newRow("month 13") << "2024-13-01";
    QTest::newRow("hour 24") << "2024-03-05T24:00:00";
    QTest::newRow("minute 60") << "2024-03-05T10:60";
    QTest::newRow("zone without time") << "2024-03-05Z";
    QTest::newRow("offset hour 25") << "2024-03-05T10:00+25:00";
    QTest::newRow("trailing text") << "2024-03-05T10:00:00Z tomorrow";
    QTest::newRow("slashes") << "2024/03/05";
    QTest::newRow("arabic-indic digits") << QStringLiteral("٢٠٢٤-٠٣-٠٥");
  }

  void rejectsWhatIsNotADate() {
    QFETCH(QString, text);
    QVERIFY(!DateTime::parse(text));
  }

  void comparesByInstant() {
    const auto utc = DateTime::parse(u"2024-03-05T12:00:00Z");
    const auto sameInstantAsOffset = DateTime::parse(u"2024-03-05T14:00:00+02:00");
    QCOMPARE(utc, sameInstantAsOffset);
    // Equality looks at the instant alone: the local copy equals the UTC value though their flags
    // differ.
    QCOMPARE(utc->toLocal(), *utc);
    QVERIFY(!utc->toLocal().isUtc());
    QVERIFY(*utc < *DateTime::parse(u"2024-03-05T12:00:00.000001Z"));
  }

  void localTimeKeepsItsWallClock() {
    const auto local = DateTime::parse(u"2024-07-01T10:30:00");
    QCOMPARE(local->toQDateTime().time(), QTime(10, 30));
    QCOMPARE(local->toQDateTime().timeSpec(), Qt::LocalTime);
    QCOMPARE(local->toUtc().toQDateTime(), local->toQDateTime());
  }

  // Cairo moved its clocks from 00:00 to 01:00 on 2024-04-26: a local text inside the skipped hour still reads,
  // as the moment just after the jump.
  void localTimeSkippedBySummerTime() {
    const auto skipped = DateTime::parse(u"2024-04-26T00:30:00");
    QVERIFY(skipped);
    // Under UTC no hour is skipped and 00:30 reads as it stands, so the expected text depends on
    // the zone of the run.
    const bool cairo = qgetenv("TZ") == "Africa/Cairo";
    QCOMPARE(skipped->toIsoString(), cairo ? u"2024-04-26T01:30:00.000" : u"2024-04-26T00:30:00.000");
  }

  // Local times are converted through a per-day offset cache where no clock change is near and through QDateTime
  // elsewhere: every time around the edges of that cache reads and writes as QDateTime does.
  void localTimesAgreeWithQDateTime_data() {
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<int>("hours");
    QTest::newRow("spring change") << QDateTime(QDate(2024, 4, 24), QTime(0, 0), Qt::UTC) << 96;
    QTest::newRow("autumn change, repeated hour") << QDateTime(QDate(2024, 10, 29), QTime(0, 0), Qt::UTC) << 96;
    QTest::newRow("leap day") << QDateTime(QDate(2024, 2, 28), QTime(0, 0), Qt::UTC) << 72;
    // 120 hours from 30 December 1969 cross the epoch; the next row crosses from 2037 into 2038 in
    // the same way.
    QTest::newRow("first days of 1970") << QDateTime(QDate(1969, 12, 30), QTime(0, 0), Qt::UTC) << 120;
    QTest::newRow("last days of 2037") << QDateTime(QDate(2037, 12, 27), QTime(0, 0), Qt::UTC) << 144;
  }

  void localTimesAgreeWithQDateTime() {
    QFETCH(QDateTime, from);
    QFETCH(int, hours);
    const QString format = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz");
    const qint64 end = from.toMSecsSinceEpoch() + qint64(hours) * 3600 * 1000;
    // Steps of 7 minutes and 1 ms, 420001 ms in all, make the milliseconds differ from sample to
    // sample; 96 hours give 823 samples.
    for (qint64 millis = from.toMSecsSinceEpoch(); millis < end; millis += 7 * 60 * 1000 + 1) {
      const QDateTime reference = QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime);
      const QString wallClock = reference.toString(format);
      // The 5 added microseconds must show up as the last three digits, after the milliseconds
      // that QDateTime writes.
      QCOMPARE(DateTime::fromMicroseconds(millis * 1000 + 5, false).toIsoString(), wallClock + QStringLiteral("005"));
      const std::optional<DateTime> read = DateTime::parse(wallClock);
      QVERIFY(read);
      // The expected instant is rebuilt from the wall clock instead of taken from millis: in the
      // repeated autumn hour one text stands for two instants, and the reading has to pick the one
      // QDateTime picks.
      QCOMPARE(read->millisecondsSinceEpoch(),
               QDateTime(reference.date(), reference.time(), Qt::LocalTime).toMSecsSinceEpoch());
    }
  }

  void nowFollowsTheClockAndIsLocal() {
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 120), Qt::UTC));
    const DateTime now = DateTime::now();
    QVERIFY(!now.isUtc());
    QCOMPARE(now.millisecondsSinceEpoch(), Clock::nowUtc().toMSecsSinceEpoch());
    QVERIFY(!now.toIsoString().endsWith(u'Z'));
    QVERIFY(DateTime::nowUtc().isUtc());
    QCOMPARE(DateTime::nowUtc().toIsoString(), QStringLiteral("2024-03-05T14:07:09.120Z"));
  }
};

QTEST_GUILESS_MAIN(DateTimeTest)
#include "tst_date_time.moc"
