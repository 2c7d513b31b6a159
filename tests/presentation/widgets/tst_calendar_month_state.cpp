#include <QSignalSpy>
#include <QtTest>

#include "core/clock.h"
#include "presentation/widgets/periods/calendar_month_state.h"

using Kind = CalendarMonthState::DayKind;

// The rules of a calendar page: which month shows, how far the arrows go, which days may be chosen, and how taps
// make a day or a range.
class CalendarMonthStateTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { Clock::reset(); }

  void opensOnTheCurrentMonth() {
    Clock::setFixed(QDateTime(QDate(2024, 2, 29), QTime(23, 59)));
    CalendarMonthState page;
    QCOMPARE(page.year(), 2024);
    QCOMPARE(page.month(), 2);
    QCOMPARE(page.title(), QStringLiteral("فبراير 2024"));
  }

  // The arrows stop at the months of the bounds, and a page outside them moves inside.
  void arrowsStopAtTheBounds() {
    CalendarMonthState page;
    page.setBounds(QDate(2000, 1, 1), QDate(2100, 1, 1));
    page.setSelectedText("2000-01-15");
    QVERIFY(!page.canGoBack());
    page.previous();
    QCOMPARE(page.month(), 1);
    QCOMPARE(page.year(), 2000);
    page.next();
    QCOMPARE(page.month(), 2);
    QVERIFY(page.canGoBack());

    page.setSelectedText("2099-12-31");
    page.next();
    QCOMPARE(page.year(), 2100);
    QVERIFY(!page.canGoForward());

    page.setBounds(QDate(2020, 1, 1), QDate(2020, 6, 30));
    QCOMPARE(page.year(), 2020);
    QCOMPARE(page.month(), 6);
  }

  void daysOutsideTheBoundsCannotBeChosen() {
    CalendarMonthState page;
    page.setMinimumText("2024-02-10");
    page.setMaximumText("2024-02-20");
    QSignalSpy changed(&page, &CalendarMonthState::selectionChanged);
    QCOMPARE(page.tap(2024, 2, 9), QString());
    QCOMPARE(page.tap(2024, 2, 21), QString());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(page.kindOf(2024, 2, 9), Kind::Disabled);
    QCOMPARE(page.tap(2024, 2, 10), QStringLiteral("2024-02-10"));
    QCOMPARE(page.selectedText(), QStringLiteral("2024-02-10"));
    QCOMPARE(page.kindOf(2024, 2, 10), Kind::Selected);
    QCOMPARE(page.kindOf(2024, 2, 20), Kind::Plain);
    QVERIFY(page.complete());
  }

  // In range mode: first tap starts, second ends (a day before the start becomes the start), a third starts anew.
  void tapsMakeARange() {
    CalendarMonthState page;
    page.setRangeMode(true);
    page.tap(2024, 3, 10);
    QVERIFY(!page.complete());
    QCOMPARE(page.kindOf(2024, 3, 10), Kind::RangeStart);
    page.tap(2024, 3, 4);
    QCOMPARE(page.rangeStartText(), QStringLiteral("2024-03-04"));
    QCOMPARE(page.rangeEndText(), QStringLiteral("2024-03-10"));
    QVERIFY(page.complete());
    QCOMPARE(page.kindOf(2024, 3, 4), Kind::RangeStart);
    QCOMPARE(page.kindOf(2024, 3, 7), Kind::InRange);
    QCOMPARE(page.kindOf(2024, 3, 10), Kind::RangeEnd);
    QCOMPARE(page.kindOf(2024, 3, 11), Kind::Plain);

    page.tap(2024, 3, 20);
    QCOMPARE(page.rangeStartText(), QStringLiteral("2024-03-20"));
    QCOMPARE(page.rangeEndText(), QString());
    QVERIFY(!page.complete());

    page.setRange("2024-05-31", "2024-04-01");
    QCOMPARE(page.rangeStartText(), QStringLiteral("2024-04-01"));
    QCOMPARE(page.month(), 4);
  }
};

QTEST_GUILESS_MAIN(CalendarMonthStateTest)
#include "tst_calendar_month_state.moc"
