/*
 * Drives the vault and expense screens through a real window, by clicks and typing, and checks
 * what the lists, sheets and snackbars show and what reaches the tables. The store is seeded once
 * in initTestCase and keeps its changes from test to test, so the slots depend on their order: the
 * row counts, the empty register and the later expense cards build on what ran before. cleanup
 * restores the screens, settings, rights and filters, but not the data. The clock stays at kNow
 * throughout. The navigator's depth tells what is open: 1 is the screen, 2 a sheet or dialog over
 * it, 3 the date picker over a sheet.
 */
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include "core/clock.h"
#include "core/service_locator.h"
#include "presentation/finance/expense_form.h"
#include "presentation/finance/finance_controller.h"
#include "presentation/finance/income_form.h"
#include "presentation/finance/vault_view_state.h"
#include "presentation/frame/navigator.h"
#include "presentation/inventory/categories/category_controller.h"
#include "repository_fixture.h"
#include "screen_fixture.h"

namespace {

// Saturday 27 April 2024, half an hour after midnight: in Cairo the clocks went forward at the start of the day
// before, so 24 hours back is still the 25th there while the calendar's yesterday is the 26th.
const QDateTime kNow(QDate(2024, 4, 27), QTime(0, 30));

// Gives local time without an offset, such as 2024-03-02T09:00:00, so the stored dates are read in
// the zone the tests run in.
QString at(QDate day, QTime time) {
  return QDateTime(day, time).toString(Qt::ISODate);
}

QJsonObject cashRow(const QString& id, const QString& title, const QString& type, double amount, const QString& date,
                    bool deleted = false) {
  return {{"id", id},
          {"title", title},
          {"type", type},
          {"amount", amount},
          {"date", date},
          {"is_deleted", deleted},
          {"created_by_name", "سارة"}};
}

QJsonObject expense(const QString& id, const QString& title, double amount, const QString& category,
                    const QString& date) {
  return {{"id", id}, {"title", title}, {"amount", amount}, {"category", category}, {"date", date}};
}

// Counts calendar days, not spans of 24 hours: 1 gives 26 April, 7 gives 20 April.
QDate daysAgo(int days) {
  return kNow.date().addDays(-days);
}

}  // namespace

// The vault and the expense screens on a real store with the real finance and category controllers, in a real
// window: the vault's period chips and day groups, the add-income sheet, privacy mode and the breakdown; the expense
// register's cards, sheet, period line and empty texts; and the rights of a staff account.
class FinanceScreensTest : public QObject, public RepositoryFixture, public ScreenFixture {
  Q_OBJECT

  FinanceController* m_finance = nullptr;
  CategoryController* m_categories = nullptr;

  // Signs in as an employee with the given rights. The bare profile that cleanup puts back has no
  // role, and the tests that follow it can add, edit and delete.
  void grant(const QJsonObject& permissions) {
    m_account->setProfile({{"id", "me"}, {"role", "employee"}, {"owner_id", "boss"}, {"permissions", permissions}});
  }
  // A missing item gives an empty text, so a comparison fails with a readable message instead of
  // crashing on a null pointer.
  QString textOf(const QString& name, QQuickItem* under = nullptr) {
    QQuickItem* found = named(name, under);
    return found ? found->property("text").toString() : QString();
  }
  QString snackbarMessage() { return m_navigator->snackbar()->property("message").toString(); }
  // What the shown list holds: its rows (vault) or cards (expenses) as the screen's model gives them.
  QVariantList listed(const QString& list) {
    QVariantList rows;
    for (const QVariantMap& row : rowsOf(list)) rows << row;
    return rows;
  }
  // Gives the labels in the order in which they first appear in the list.
  QStringList groups() {
    QStringList labels;
    for (const QVariant& row : listed("vaultList")) labels << row.toMap().value("group").toString();
    labels.removeDuplicates();
    return labels;
  }
  // A control of the vault list's header, clicked with the list at its start, where the header shows.
  void clickHeader(const QString& name) {
    // The header scrolls with the list, so a click at its old place could land on a row. The
    // checks here end this helper alone; the calling test goes on.
    QVERIFY(QMetaObject::invokeMethod(named("vaultList"), "positionViewAtBeginning"));
    QQuickItem* item = named(name);
    QVERIFY(item);
    QTest::mouseClick(m_window, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
  }
  void openVault() {
    m_navigator->pushScreen(QStringLiteral("VaultView"));
    QTRY_VERIFY(named("balanceCard"));
    // The card can be there before the rows, so both are awaited.
    QTRY_VERIFY(!listed("vaultList").isEmpty());
  }
  void openExpenses() {
    m_navigator->pushScreen(QStringLiteral("ExpensesView"));
    QTRY_VERIFY(named("expenseList"));
  }
  // Gives null when the expense has no card, which lets a test wait for a card to appear or to go.
  QQuickItem* cardOf(const QString& id) {
    for (QQuickItem* item : allNamed("expenseCard"))
      if (item->property("expenseId") == id) return item;
    return nullptr;
  }
  // Confirms the add-income sheet and waits for whatever it shows.
  void confirmIncome(const QString& amount, const QString& reason) {
    // An earlier message would satisfy the wait below at once and be read as the answer to this
    // click.
    m_navigator->closeAllSnackbars();
    type(named("incomeAmount", topRoute()), amount);
    type(named("incomeReason", topRoute()), reason);
    click(named("confirmIncome", topRoute()));
    QTRY_VERIFY(m_navigator->snackbar());
  }
  // Fills in and taps once without waiting, unlike confirmIncome, so that a caller can tap again
  // while the first save is still under way.
  void saveExpense(const QString& amount, const QString& category, const QString& title) {
    m_navigator->closeAllSnackbars();
    type(named("expenseAmount", topRoute()), amount);
    // The category field is a compound control, so the text goes to the input inside it.
    type(named("autocompleteInput", named("expenseCategory", topRoute())), category);
    type(named("expenseTitle", topRoute()), title);
    click(named("saveExpense", topRoute()));
  }
  int liveRows(const QString& table) {
    int live = 0;
    // A row without the flag counts as live.
    for (const QJsonObject& one : cachedTable(table)) live += one.value("is_deleted").toBool() ? 0 : 1;
    return live;
  }

 private slots:
  void initTestCase() {
    prepareScreens();
    Clock::setFixed(kNow);
    setUpRepository();
    resetRepository();
    // One row for each edge of the groups and periods: six and seven days back, ten minutes before
    // midnight two days ago, tomorrow, and two in March. The archived sale must show in the list
    // but stay out of the balance.
    seed("vault_transactions",
         {cashRow("v-capital", "رأس مال افتتاحي", "initial_capital", 20000, at(QDate(2024, 3, 2), QTime(9, 0))),
          cashRow("v-march-sale", "عملية بيع: ---", "sale", 1450, at(QDate(2024, 3, 28), QTime(18, 15))),
          cashRow("v-seven", "مصروف: فاتورة كهرباء", "expense", -850, at(daysAgo(7), QTime(11, 0))),
          cashRow("v-six", "فاتورة مبيعات SM-1042", "sale", 2300, at(daysAgo(6), QTime(13, 40))),
          cashRow("v-before-yesterday", "تسديد للمورد: شركة النيل - دفعة", "payment", -1200,
                  at(daysAgo(2), QTime(23, 50))),
          cashRow("v-yesterday", "عملية بيع: ---", "sale_return", -75, at(daysAgo(1), QTime(12, 0))),
          cashRow("v-archived", "عملية بيع: ---", "sale", 300, at(daysAgo(1), QTime(16, 20)), true),
          cashRow("v-today", "إيداع من المالك", "add_cash", 500, at(kNow.date(), QTime(0, 10))),
          cashRow("v-tomorrow", "إلغاء مصروف: صيانة الثلاجة", "expense_reversal", 120,
                  at(kNow.date().addDays(1), QTime(10, 0)))});
    setUpServices(this);
    // Set before the first load, because the tests count the archived row among the nine shown.
    m_settings->toggleShowDeletedTransactions(true);
    // The controllers are given nothing but a parent, so the repository is registered before they
    // are made.
    ServiceLocator::put(repo.get());
    m_finance = ServiceLocator::put(new FinanceController(this));
    m_categories = ServiceLocator::put(new CategoryController(this));
    awaitTask(m_finance->fetchData());

    QVERIFY(showWindow(QStringLiteral("ScreenPlaceholder"), {1280, 860}));
  }

  // Set again for each test; the other half of the check is the last step of cleanup.
  void init() { failOnQmlWarnings(); }

  void cleanup() {
    closeScreens();
    setDark(false);
    m_settings->togglePrivacyMode(false);
    m_account->setProfile({{"id", "me"}});
    m_finance->filterTransactions(std::nullopt, std::nullopt);
    m_finance->searchExpenses({});
    m_finance->filterExpensesByDate(PeriodFilter::kAll, std::nullopt);
    // Comes last, so that warnings raised while the screens close and the settings change back
    // count too.
    expectNoWarnings();
  }

  void cleanupTestCase() {
    closeWindow();
    Clock::reset();
  }

  // Rows newest first in groups that keep the order of their first row: tomorrow's row brings "هذا الشهر" to the
  // top with the row of seven days ago; six days ago is still "هذا الأسبوع"; March has its own label. Titles read by
  // kind, signs by direction, an archived row marked. Pictures in both looks.
  void vaultGroupsItsRowsByDay() {
    openVault();
    QCOMPARE(groups(), (QStringList{"هذا الشهر", "اليوم", "أمس", "هذا الأسبوع", "2024/03"}));
    const QVariantList rows = listed("vaultList");
    QCOMPARE(rows.first().toMap().value("label").toString(), QStringLiteral("استرداد قيمة مصروف"));
    QCOMPARE(rows.first().toMap().value("detail").toString(), QStringLiteral("صيانة الثلاجة"));
    QCOMPARE(rows.first().toMap().value("amount").toString(), QStringLiteral("+ 120 ج.م"));
    // By date this row would be seventh. It stands second because its group was opened by
    // tomorrow's row and the groups are kept together.
    QCOMPARE(rows.at(1).toMap().value("label").toString(), QStringLiteral("صرف مصروفات"));
    QCOMPARE(rows.at(1).toMap().value("amount").toString(), QStringLiteral("- 850 ج.م"));
    QStringList yesterday;
    for (const QVariant& row : rows)
      if (row.toMap().value("group").toString() == u"أمس") yesterday << row.toMap().value("label").toString();
    // The archived sale is from 16:20 and the return from 12:00, so the newer one leads here as
    // well. Both have the title of a sale; the type makes the second a return.
    QCOMPARE(yesterday, (QStringList{"فاتورة مبيعات (ملغاة)", "مرتجع مبيعات"}));
    QCOMPARE(textOf("rowCount"), QStringLiteral("إجمالي 9 عملية حالياً"));
    // 20,000 + 1,450 - 850 + 2,300 - 1,200 - 75 + 500 + 120 = 22,245; the archived 300 is left
    // out.
    QCOMPARE(textOf("balance"), QStringLiteral("22,245 ج.م"));
    picture(QStringLiteral("vault_light"));
    setDark(true);
    picture(QStringLiteral("vault_dark"));
  }

  void groupLabels_data() {
    QTest::addColumn<int>("back");
    QTest::addColumn<QString>("label");
    // The number is days back from 27 April 2024, so -1 is the day after. Going back 27 days gives
    // 31 March, the first day that leaves the month, and 400 days gives 24 March 2023.
    QTest::newRow("today") << 0 << "اليوم";
    QTest::newRow("yesterday") << 1 << "أمس";
    QTest::newRow("six days ago") << 6 << "هذا الأسبوع";
    QTest::newRow("seven days ago, same month") << 7 << "هذا الشهر";
    QTest::newRow("tomorrow") << -1 << "هذا الشهر";
    QTest::newRow("last month") << 27 << "2024/03";
    QTest::newRow("last year") << 400 << "2023/03";
  }
  void groupLabels() {
    QFETCH(int, back);
    QFETCH(QString, label);
    // Both days are passed in, so the labels can be checked without a screen or the clock.
    QCOMPARE(VaultViewState::groupLabel(kNow.date().addDays(-back), kNow.date()), label);
  }

  void rowTitles_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("detail");
    // A number of dashes stands for none and gives an empty detail.
    QTest::newRow("sale") << "عملية بيع: ---"
                          << "sale"
                          << "فاتورة مبيعات"
                          << "";
    // Same title as the sale above: the type decides the label, not the text.
    QTest::newRow("sale refund by its type") << "عملية بيع: ---"
                                             << "sale_return"
                                             << "مرتجع مبيعات"
                                             << "";
    QTest::newRow("purchase refund") << "عملية شراء #---"
                                     << "purchase_return"
                                     << "مرتجع مشتريات"
                                     << "";
    QTest::newRow("expense") << "مصروف: إيجار المحل"
                             << "expense"
                             << "صرف مصروفات"
                             << "إيجار المحل";
    QTest::newRow("expense reversal") << "إلغاء مصروف: إيجار المحل"
                                      << "expense_reversal"
                                      << "استرداد قيمة مصروف"
                                      << "إيجار المحل";
    // The invoice number is picked out of the middle of the title and the words around it are
    // dropped.
    QTest::newRow("invoice number") << "تحصيل SM-77 نقدي"
                                    << "sale"
                                    << "فاتورة مبيعات"
                                    << "رقم الفاتورة: SM-77";
    QTest::newRow("withdrawal") << "سحب للمالك"
                                << "withdraw_cash"
                                << "سحب نقدي"
                                << "";
    QTest::newRow("hash detail") << "فاتورة شراء #PUR-7"
                                 << "purchase"
                                 << "فاتورة شراء"
                                 << "#PUR-7";
  }
  void rowTitles() {
    QFETCH(QString, title);
    QFETCH(QString, kind);
    QFETCH(QString, label);
    QFETCH(QString, detail);
    // Only the title and type are filled in; the label and detail come from these two.
    VaultTransactionModel row;
    row.title = title;
    row.type = kind;
    const VaultViewState::Title shown = VaultViewState::titleOf(row);
    QCOMPARE(shown.label, label);
    QCOMPARE(shown.detail, detail);
  }

  // Each chip by calendar days, in Cairo across the clocks going forward: "أمس" is the 26th whole, not the 24 hours
  // before now; the chip chosen is lit and the filter button shows it; the red button clears it.
  void vaultChipsCoverWholeCalendarDays_data() {
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("today") << "today" << daysAgo(0) << daysAgo(0) << QStringList{"v-today"};
    // 24 hours before now is 23:30 on the 25th, so a period starting there would let in the row of
    // 23:50 that evening.
    QTest::newRow("yesterday") << "yesterday" << daysAgo(1) << daysAgo(1) << QStringList{"v-archived", "v-yesterday"};
    // Today counts as one of the seven days, so the period starts six days back and takes in the
    // 21st but not the 20th.
    QTest::newRow("last 7 days") << "last7" << daysAgo(6) << daysAgo(0)
                                 << QStringList{"v-today", "v-archived", "v-yesterday", "v-before-yesterday", "v-six"};
    // Starts on 29 March, one day after the March sale, which is therefore missing from the rows.
    QTest::newRow("last 30 days") << "last30" << daysAgo(29) << daysAgo(0)
                                  << QStringList{"v-today", "v-archived", "v-yesterday", "v-before-yesterday",
                                                 "v-six",   "v-seven"};
    QTest::newRow("this month, days to come included")
        << "month" << QDate(2024, 4, 1) << QDate(2024, 4, 30)
        << QStringList{"v-tomorrow", "v-today", "v-archived", "v-yesterday", "v-before-yesterday", "v-six", "v-seven"};
  }
  void vaultChipsCoverWholeCalendarDays() {
    QFETCH(QString, chip);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QStringList, rows);
    openVault();
    // Also shows that the previous data row left no period behind.
    QVERIFY(!named("clearPeriod"));
    clickHeader(QStringLiteral("filterButton"));
    waitForSheet();
    QVERIFY(!named("clearFilter", topRoute()));
    click(named("vaultChip_" + chip, topRoute()));
    QTRY_COMPARE(m_navigator->depth(), 1);
    // The bounds are read as local days: midnight on 27 April in Cairo is still 21:00 on the 26th
    // in UTC.
    QCOMPARE(m_finance->startDate()->toLocal().toQDateTime().date(), first);
    QCOMPARE(m_finance->endDate()->toLocal().toQDateTime().date(), last);
    QStringList shown;
    // The order is compared too, newest first. This is the controller's plain list, before the
    // screen gathers rows into groups.
    for (const VaultTransactionModel& row : m_finance->filteredTransactions()) shown << row.id.value_or(QString());
    QCOMPARE(shown, rows);
    QTRY_COMPARE(listed("vaultList").size(), rows.size());

    clickHeader(QStringLiteral("filterButton"));
    waitForSheet();
    // The sheet was closed and opened again, so the lit chip comes from the period kept, not from
    // the tap.
    QCOMPARE(named("vaultChip_" + chip, topRoute())->property("active").toBool(), true);
    click(named("clearFilter", topRoute()));
    QTRY_COMPARE(m_navigator->depth(), 1);
    QVERIFY(!m_finance->startDate());
    QTRY_COMPARE(listed("vaultList").size(), 9);
  }

  // The checks in the sheet's order, each keeping it open with nothing written; then a valid income confirmed by two
  // quick taps: one row, written before the success shows, the button busy meanwhile, the sheet closed after.
  void addIncomeChecksThenWritesOnce() {
    openVault();
    clickHeader(QStringLiteral("addIncome"));
    waitForSheet();
    const int before = int(cachedTable("vault_transactions").size());
    // Zero, a negative number, letters and nothing at all get the same answer. The reason is empty
    // as well, so the message shows that the amount is checked first.
    for (const QString& amount : {QStringLiteral("0"), QStringLiteral("-5"), QStringLiteral("abc"), QString()}) {
      confirmIncome(amount, QString());
      QCOMPARE(snackbarMessage(), QStringLiteral("يرجى إدخال مبلغ صحيح"));
    }
    // A thousands comma has a message of its own, since the number is readable but not accepted.
    confirmIncome(QStringLiteral("1,000"), QStringLiteral("إيداع"));
    QCOMPARE(snackbarMessage(), QStringLiteral("اكتب الرقم بدون فواصل، مثل 1000 أو 1000.5"));
    // The spaces around the amount are ignored: it passes, and the check stops at the missing
    // reason.
    confirmIncome(QStringLiteral(" 250 "), QString());
    QCOMPARE(snackbarMessage(), QStringLiteral("يرجى إدخال سبب الدخل"));
    QCOMPARE(m_navigator->depth(), 2);
    QCOMPARE(int(cachedTable("vault_transactions").size()), before);

    m_navigator->closeAllSnackbars();
    type(named("incomeReason", topRoute()), QStringLiteral("تأجير مساحة عرض"));
    // -1 cannot be a row count, so it shows if the signal did not arrive.
    int rowsAtSuccess = -1;
    auto* form = topRoute()->property("form").value<IncomeForm*>();
    QVERIFY(form);
    // Counts the rows at the moment success is announced. Counting after the sheet closes could
    // not tell whether the write came before the announcement.
    connect(form, &IncomeForm::done, this,
            [this, &rowsAtSuccess] { rowsAtSuccess = int(cachedTable("vault_transactions").size()); });
    QQuickItem* confirm = named("confirmIncome", topRoute());
    click(confirm);
    // Checked right after the first tap, before events run again: the button must be disabled at
    // once for the second tap to do nothing.
    QVERIFY(!confirm->isEnabled());
    click(confirm);
    QTRY_COMPARE(m_navigator->depth(), 1);
    QCOMPARE(rowsAtSuccess, before + 1);
    QCOMPARE(int(cachedTable("vault_transactions").size()), before + 1);
    QTRY_VERIFY(m_navigator->snackbar());
    QCOMPARE(snackbarMessage(), QStringLiteral("تمت إضافة المبلغ للخزينة بنجاح"));
    QTRY_COMPARE(listed("vaultList").size(), 10);
    // The new row is dated 00:30, later than the other row of today, so it leads today's group,
    // right after the two rows of the first group.
    QCOMPARE(listed("vaultList").at(2).toMap().value("label").toString(), QStringLiteral("تأجير مساحة عرض"));
    // 22,245 + 250.
    QCOMPARE(textOf("balance"), QStringLiteral("22,495 ج.م"));
  }

  // A failed write keeps the sheet open and says why.
  void failedIncomeKeepsTheSheet() {
    openVault();
    clickHeader(QStringLiteral("addIncome"));
    waitForSheet();
    // Makes the write fail from inside the database: the trigger refuses the insert into the sync
    // queue that goes with the new row. As a temporary trigger it exists for this connection
    // alone.
    awaitTask(db->database().execute(QStringLiteral(
        "CREATE TEMP TRIGGER refuse_queue BEFORE INSERT ON sync_queue BEGIN SELECT RAISE(ABORT, 'refused'); END;")));
    confirmIncome(QStringLiteral("40"), QStringLiteral("بيع كراتين فارغة"));
    // Dropped before the checks, because a failed check leaves the test at once and the trigger
    // would then break the writes of later tests.
    awaitTask(db->database().execute(QStringLiteral("DROP TRIGGER refuse_queue;")));
    QVERIFY(snackbarMessage().startsWith(QStringLiteral("فشل إضافة المبلغ")));
    QCOMPARE(m_navigator->depth(), 2);
    // The button is free again, so the same entry can be sent a second time.
    QVERIFY(named("confirmIncome", topRoute())->isEnabled());
  }

  // Privacy masks the balance, both figures and every row, and keeps the breakdown shut; without it the card opens
  // the breakdown, whose shares add up per tab.
  void privacyMasksEveryAmount() {
    openVault();
    m_settings->togglePrivacyMode(true);
    QTRY_COMPARE(textOf("balance"), QStringLiteral("**** ج.م"));
    QCOMPARE(textOf("statValue", named("incomeStat")), QStringLiteral("**** ج.م"));
    QCOMPARE(textOf("statValue", named("expenseStat")), QStringLiteral("**** ج.م"));
    for (const QVariant& row : listed("vaultList")) QVERIFY(row.toMap().value("amount").toString().contains("****"));
    // Looks at the drawn texts besides the model's values; a zero would give away an amount shown
    // unmasked.
    for (QQuickItem* amount : allNamed("rowAmount")) QVERIFY(!amount->property("text").toString().contains(u'0'));
    clickHeader(QStringLiteral("balanceCard"));
    // With privacy on, the tap on the card opens nothing and the vault stays on top.
    QCOMPARE(m_navigator->depth(), 1);
    picture(QStringLiteral("vault_privacy"));

    m_settings->togglePrivacyMode(false);
    QTRY_VERIFY(!textOf("balance").contains("****"));
    clickHeader(QStringLiteral("balanceCard"));
    waitForSheet();
    QVERIFY(!allNamed("detailsEntry", topRoute()).isEmpty());
    picture(QStringLiteral("vault_breakdown_light"));
    click(named("expenseTab", topRoute()));
    // 850 + 1,200 + 75 - 120 = 2,005: the expense, the supplier payment and the returned sale,
    // less the reversal. The income added earlier does not touch this side.
    QTRY_COMPARE(textOf("detailsTotal", topRoute()), QStringLiteral("2,005 ج.م"));
  }

  // Before any expense: the register's own empty text and zero figures.
  void emptyRegister() {
    openExpenses();
    QTRY_VERIFY(named("noExpenses"));
    QCOMPARE(textOf("emptyText"), QStringLiteral("لا توجد مصروفات مسجلة"));
    QCOMPARE(textOf("statValue", named("totalCard")), QStringLiteral("0 ج.م"));
    QCOMPARE(textOf("statValue", named("countCard")), QStringLiteral("0"));
  }

  // The cards follow the search and the period, with the period's sentence and its "إلغاء"; an empty result has the
  // filter's empty text and zero figures; privacy masks the amounts. Pictures in both looks.
  void expensesFollowTheFilter() {
    // These stay in the store for the tests below, which look for the cards of e-rent and e-power.
    seed("expenses", {expense("e-rent", "إيجار المحل لشهر أبريل", 6000, "إيجار", at(daysAgo(5), QTime(10, 0))),
                      expense("e-power", "فاتورة كهرباء", 850, "كهرباء", at(daysAgo(7), QTime(11, 0))),
                      expense("e-wages", "رواتب العمال", 4500, "رواتب", at(daysAgo(0), QTime(0, 5))),
                      expense("e-tea", "ضيافة وشاي", 12.5, "ضيافة", at(QDate(2024, 3, 20), QTime(14, 30)))});
    awaitTask(m_finance->fetchData());
    openExpenses();
    QTRY_COMPARE(listed("expenseList").size(), 4);
    // 6,000 + 850 + 4,500 + 12.5; the half is shown and no zeros are added.
    QCOMPARE(textOf("statValue", named("totalCard")), QStringLiteral("11,362.5 ج.م"));
    // Keyed by id, so the check does not depend on the order of the cards.
    QMap<QString, QString> colours;
    for (const QVariant& card : listed("expenseList"))
      colours.insert(card.toMap().value("expenseId").toString(), card.toMap().value("colour").toString());
    QCOMPARE(colours.value("e-power"), QStringLiteral("#F59E0B"));
    QCOMPARE(colours.value("e-tea"), QStringLiteral("#EF4444"));
    QVERIFY(!named("periodLine"));
    m_settings->togglePrivacyMode(true);
    QTRY_COMPARE(textOf("statValue", named("totalCard")), QStringLiteral("**** ج.م"));
    for (const QVariant& card : listed("expenseList"))
      QCOMPARE(card.toMap().value("amount").toString(), QStringLiteral("**** ج.م"));
    m_settings->togglePrivacyMode(false);
    QTRY_COMPARE(textOf("statValue", named("totalCard")), QStringLiteral("11,362.5 ج.م"));
    picture(QStringLiteral("expenses_light"));
    setDark(true);
    // The chips fade to the dark look.
    QTRY_COMPARE(named("periodChip_today")->property("color").value<QColor>(), QColor("#1E293B"));
    picture(QStringLiteral("expenses_dark"));
    setDark(false);

    click(named("periodChip_month"));
    // The expense of 20 March drops out; the other three are from April.
    QTRY_COMPARE(listed("expenseList").size(), 3);
    QCOMPARE(textOf("periodSentence"), QStringLiteral("عرض مصروفات شهر أبريل 2024"));
    click(named("periodChip_yesterday"));
    // No expense is dated the 26th. The text differs from that of an empty register, because
    // expenses exist but none match.
    QTRY_VERIFY(named("noExpenses"));
    QCOMPARE(textOf("periodSentence"), QStringLiteral("عرض مصروفات يوم 26/4/2024"));
    QCOMPARE(textOf("emptyText"), QStringLiteral("لا توجد نتائج مطابقة"));
    QCOMPARE(textOf("statValue", named("totalCard")), QStringLiteral("0 ج.م"));
    QCOMPARE(textOf("statValue", named("countCard")), QStringLiteral("0"));
    click(named("clearPeriod"));
    // Clearing the period brings back the March expense too.
    QTRY_COMPARE(listed("expenseList").size(), 4);
    QVERIFY(!named("periodLine"));

    type(named("expenseSearch"), QStringLiteral("كهرباء"));
    QTRY_COMPARE(listed("expenseList").size(), 1);
    type(named("expenseSearch"), QStringLiteral("لا شيء بهذا الاسم"));
    QTRY_VERIFY(named("noExpenses"));
    QCOMPARE(textOf("emptyText"), QStringLiteral("لا توجد نتائج مطابقة"));
    // Search and period are cleared by separate controls; this one empties the search.
    click(named("clearSearch"));
    QTRY_COMPARE(listed("expenseList").size(), 4);
  }

  // The sheet's checks in its order, then an expense added by two quick taps: one expense and one vault row.
  void addingAnExpense() {
    openExpenses();
    click(named("addExpense"));
    waitForSheet();
    QCOMPARE(textOf("sheetTitle", topRoute()), QStringLiteral("إضافة مصروف جديد"));
    const int before = liveRows("expenses");
    // Title and category are empty as well, so the messages below show the order of the checks:
    // amount, title, category.
    saveExpense(QStringLiteral("abc"), QString(), QString());
    QTRY_VERIFY(m_navigator->snackbar());
    QCOMPARE(snackbarMessage(), QStringLiteral("الرجاء إدخال مبلغ صحيح"));
    saveExpense(QStringLiteral("1,250.5"), QString(), QString());
    QTRY_VERIFY(m_navigator->snackbar());
    QCOMPARE(snackbarMessage(), QStringLiteral("اكتب الرقم بدون فواصل، مثل 1000 أو 1000.5"));
    // A title of spaces alone counts as empty.
    saveExpense(QStringLiteral("120"), QString(), QStringLiteral("   "));
    QTRY_VERIFY(m_navigator->snackbar());
    QCOMPARE(snackbarMessage(), QStringLiteral("الرجاء إدخال اسم المصروف"));
    saveExpense(QStringLiteral("120"), QString(), QStringLiteral("صيانة الثلاجة"));
    QTRY_VERIFY(m_navigator->snackbar());
    QCOMPARE(snackbarMessage(), QStringLiteral("الرجاء إدخال الفئة أو سبب المصروف"));
    // Four refusals, and the table is as it was.
    QCOMPARE(liveRows("expenses"), before);
    picture(QStringLiteral("expense_sheet_light"));

    saveExpense(QStringLiteral("120"), QStringLiteral("صيانة"), QStringLiteral("صيانة الثلاجة"));
    // The second tap comes while the first save may still be running; the counts below show that
    // it added nothing.
    click(named("saveExpense", topRoute()));
    QTRY_COMPARE(m_navigator->depth(), 1);
    QCOMPARE(liveRows("expenses"), before + 1);
    QTRY_COMPARE(listed("expenseList").size(), before + 1);
    int rows = 0;
    // Compares the whole title, because the seeded reversal ends in the same words. Archived rows
    // would count as well, so a second row could not hide.
    for (const QJsonObject& row : cachedTable("vault_transactions"))
      rows += row.value("title").toString() == u"مصروف: صيانة الثلاجة" ? 1 : 0;
    QCOMPARE(rows, 1);
  }

  // Editing shows the amount as typed (150, not 150.0; 12.5 as is); a picked day keeps the time of day; a failed
  // write keeps the sheet open and says why.
  void editingAnExpense() {
    seed("expenses", {expense("e-bags", "أكياس بلاستيك", 150.0, "تشغيل", at(daysAgo(3), QTime(14, 30)))});
    awaitTask(m_finance->fetchData());
    openExpenses();
    QTRY_VERIFY(cardOf("e-bags"));
    click(named("editExpense", cardOf("e-bags")));
    waitForSheet();
    QCOMPARE(textOf("sheetTitle", topRoute()), QStringLiteral("تعديل المصروف"));
    // The field shows the number as a person would type it, without a trailing ".0".
    QCOMPARE(named("input", named("expenseAmount", topRoute()))->property("text").toString(), QStringLiteral("150"));
    QCOMPARE(textOf("dateText", topRoute()), QStringLiteral("2024/04/24"));
    click(named("expenseDate", topRoute()));
    QTRY_COMPARE(m_navigator->depth(), 3);
    // Closes the picker with a day as its result, as if it had been chosen there.
    m_navigator->closeTopRoute(QStringLiteral("2024/04/10"));
    QTRY_COMPARE(textOf("dateText", topRoute()), QStringLiteral("2024/04/10"));

    awaitTask(db->database().execute(QStringLiteral(
        "CREATE TEMP TRIGGER refuse_queue BEFORE INSERT ON sync_queue BEGIN SELECT RAISE(ABORT, 'refused'); END;")));
    // The picked day and the rest of the entry must survive this failure, since the second save
    // below sends them without typing anything again.
    click(named("saveExpense", topRoute()));
    QTRY_VERIFY(m_navigator->snackbar());
    // Removed as soon as the message has shown, so that neither the second save nor a later test
    // meets it.
    awaitTask(db->database().execute(QStringLiteral("DROP TRIGGER refuse_queue;")));
    QVERIFY(snackbarMessage().startsWith(QStringLiteral("فشل تعديل المصروف")));
    QCOMPARE(m_navigator->depth(), 2);

    m_navigator->closeAllSnackbars();
    click(named("saveExpense", topRoute()));
    QTRY_COMPARE(m_navigator->depth(), 1);
    const DateTime saved = *DateTime::parse(cached("expenses", "e-bags")->value("date").toString());
    // The day is the picked one, 10 April; 14:30 is the time of the original date.
    QCOMPARE(saved.toLocal().toQDateTime(), QDateTime(QDate(2024, 4, 10), QTime(14, 30)));

    // Built directly, without a screen, as the text of the amount is all that is asked of it.
    ExpenseForm fraction(m_finance, m_navigator,
                         ExpenseModel::fromMap(expense("x", "شاي", 12.5, "", at(kNow.date(), QTime(9, 0)))), {});
    QCOMPARE(fraction.amountText(), QStringLiteral("12.5"));
  }

  // Deleting asks first, then returns the amount to the vault.
  void deletingAnExpense() {
    openExpenses();
    // The card comes from the data seeded in expensesFollowTheFilter.
    QTRY_VERIFY(cardOf("e-rent"));
    click(named("deleteExpense", cardOf("e-rent")));
    QTRY_COMPARE(m_navigator->depth(), 2);
    // The question names the expense, so the user can see which one is about to go.
    QVERIFY(textOf("dialogMessage", topRoute()).contains(QStringLiteral("\"إيجار المحل لشهر أبريل\"")));
    // Closes the dialog with true as its result, which is the answer that confirms the deletion.
    m_navigator->closeTopRoute(true);
    QTRY_VERIFY(cached("expenses", "e-rent")->value("is_deleted").toBool());
    QTRY_VERIFY(!cardOf("e-rent"));
  }

  // A staff account sees only what its rights allow: no income without "vault", no add, edit or delete of expenses
  // without "expenses"; the prints stay.
  void actionsFollowTheRights() {
    // Set before the screen opens. The waits below allow for buttons that are there at first and
    // go later.
    grant({{"expenses", false}, {"vault", false}});
    openVault();
    QTRY_VERIFY(!named("addIncome"));
    QVERIFY(named("printReport"));
    m_navigator->popToRoot();
    openExpenses();
    QTRY_VERIFY(cardOf("e-power"));
    QVERIFY(!named("addExpense"));
    // Searched over the whole screen, so no card may have the button.
    QVERIFY(!named("editExpense"));
    QVERIFY(!named("deleteExpense"));
    QVERIFY(named("printThermal", cardOf("e-power")));

    // The rights change while the register is open, and its buttons must appear without opening it
    // again.
    grant({{"expenses", true}, {"vault", true}});
    QTRY_VERIFY(named("addExpense"));
    QVERIFY(named("editExpense", cardOf("e-power")));
    m_navigator->popToRoot();
    openVault();
    QTRY_VERIFY(named("addIncome"));
  }
};

QTEST_MAIN(FinanceScreensTest)
#include "tst_finance_screens.moc"
