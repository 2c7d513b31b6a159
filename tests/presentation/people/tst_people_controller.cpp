/*
 * Drives a PeopleController over a seeded repository and compares the ids, dates, queued
 * operations and reports it yields with fixed expectations. Before each test the repository is
 * reset and seeded, then a new controller is built and awaited until its three customers are
 * loaded. The preferences file outlives a test. Grants, messages and recorded reports sit in the
 * test object, where the controller reaches them through a lambda, a signal and a pointer.
 */
#include <QTemporaryDir>

#include "await_task.h"
#include "data/database/sqlite_connection.h"
#include "platform/key_value_store.h"
#include "presentation/people/lists/people_controller.h"
#include "presentation/people/lists/people_documents.h"
#include "presentation/people/lists/people_list.h"
#include "repository_fixture.h"

namespace {

struct RecordedReports : PeopleDocuments {
  QList<QPair<bool, QStringList>> reports;  // suppliers or customers, names in order
  QCoro::Task<> showBalancesReport(QList<PersonModel> persons, bool suppliers) override {
    QStringList names;
    for (const PersonModel& person : persons) names << person.name;
    reports << qMakePair(suppliers, names);
    co_return;
  }
};

QJsonObject person(const QString& id, const QString& name, const QString& type, double balance,
                   const QString& phone = {}) {
  return {{"id", id}, {"name", name}, {"type", type}, {"balance", balance}, {"phone", phone}};
}

QJsonObject row(const QString& id, const QString& personId, const QString& date, bool deleted = false) {
  return {{"id", id},     {"title", "x"},         {"amount", 10}, {"type", "payment"}, {"person_id", personId},
          {"date", date}, {"is_deleted", deleted}};
}

}  // namespace

// The customer and supplier lists on a real store: what each list holds, the five orders and the search, the kept
// sort choice, adding a person with no connection at all, and the report of the list as shown.
class PeopleControllerTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  QTemporaryDir m_folder;
  // Members are destroyed in reverse order, so m_people goes before the preferences and the report
  // recorder whose addresses it was given. Keep both declared above it.
  std::unique_ptr<KeyValueStore> m_preferences;
  RecordedReports m_reports;
  std::unique_ptr<PeopleController> m_people;
  QStringList m_messages;
  QStringList m_granted;

  // The permission lambda reads m_granted at each call instead of a copy taken here, so a test may
  // change the grants after the controller is built, as addingIsRefused does.
  std::unique_ptr<PeopleController> build() {
    auto controller = std::make_unique<PeopleController>(
        PeopleServices{.repository = *repo,
                       .preferences = m_preferences.get(),
                       .may = [this](const QString& permission) { return m_granted.contains(permission); },
                       .documents = &m_reports});
    connect(controller.get(), &PeopleController::messageShown, this,
            [this](const QString& title, const QString& message) { m_messages << title + ": " + message; });
    return controller;
  }
  static QStringList ids(const QList<PersonModel>& persons) {
    QStringList result;
    for (const PersonModel& one : persons) result << one.id.value_or(QString());
    return result;
  }

 private slots:
  void initTestCase() {
    qputenv("TZ", qgetenv("TZ").isEmpty() ? QByteArray("Africa/Cairo") : qgetenv("TZ"));
    setUpRepository();
  }
  void init() {
    resetRepository();
    m_messages.clear();
    m_reports = {};
    m_granted = {QStringLiteral("sales"), QStringLiteral("purchases")};
    m_preferences = std::make_unique<KeyValueStore>(m_folder.filePath("preferences.ini"));
    // The file stays in m_folder for the whole run, so an order chosen by an earlier test would
    // otherwise be read back here.
    m_preferences->remove(PeopleController::kCustomerSortKey);
    seed("persons", {person("c1", "Zed", "customer", 10, "201001234567"), person("c2", "amy", "customer", -5),
                     person("c3", "Bob", "customer", 30, "966501234567"), person("s1", "Nour", "supplier", 7),
                     person("x1", "Other", "employee", 1)});
    // r3 bears the newest date but is archived. Were it counted, c3 would lead the
    // last_transaction order instead of closing it.
    seed("vault_transactions", {row("r1", "c1", "2024-03-01T10:00:00"), row("r2", "c2", "2023-01-01T10:00:00"),
                                row("r3", "c3", "2025-01-01T10:00:00", true)});
    m_people = build();
    m_people->onInit();
    QTRY_COMPARE(m_people->customers().size(), 3);
  }
  void cleanup() {
    m_people.reset();
    // Events and database jobs can start one another, so one pass may not be enough. Each round
    // delivers the pending events, then waits for an empty job on the database, which lets
    // leftovers of the old controller run out before init resets the store.
    for (int round = 0; round < 5; ++round) {
      QCoreApplication::processEvents();
      awaitTask(db->database().run([](SqliteConnection&) { return 0; }));
    }
  }

  // Each type in its own list; other types in none; an archived row gives no date.
  void listsByType() {
    QCOMPARE(ids(m_people->suppliers()), QStringList{"s1"});
    QVERIFY(m_people->lastTransactionDates().contains("c1"));
    QVERIFY(!m_people->lastTransactionDates().contains("c3"));
    QVERIFY(!m_people->isLoading());
  }

  // Code-unit name order (capitals first); persons without rows as of 2000-01-01; an unknown key by name.
  void sortKeys_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("order");
    // By code units B (66) comes before Z (90) and Z before a (97): Bob, Zed, amy. The balances
    // 30, 10 and -5 give the same sequence when descending.
    QTest::newRow("name") << "name" << QStringList{"c3", "c1", "c2"};
    QTest::newRow("balance_desc") << "balance_desc" << QStringList{"c3", "c1", "c2"};
    QTest::newRow("balance_asc") << "balance_asc" << QStringList{"c2", "c1", "c3"};
    // c1 moved in 2024, c2 in 2023, and c3 falls back to 2000. The oldest_transaction order is the
    // exact reverse.
    QTest::newRow("last_transaction") << "last_transaction" << QStringList{"c1", "c2", "c3"};
    QTest::newRow("oldest_transaction") << "oldest_transaction" << QStringList{"c3", "c2", "c1"};
    QTest::newRow("unknown key") << "by_colour" << QStringList{"c3", "c1", "c2"};
  }
  void sortKeys() {
    QFETCH(QString, key);
    QFETCH(QStringList, order);
    m_people->setCustomerSortOption(key);
    QCOMPARE(ids(m_people->filteredCustomers()), order);
  }

  void search_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("capitals in the name") << "ZE" << QStringList{"c1"};
    // The query is not trimmed, so the leading blank has to match as well and Zed is not found.
    QTest::newRow("blank around the query") << " zed" << QStringList{};
    QTest::newRow("phone anywhere") << "5012" << QStringList{"c3"};
    // A plain substring is enough here: the stored 201001234567 holds 01001234567 from its second
    // digit on, the 0 being the end of the dial code 20.
    QTest::newRow("local form with its 0") << "01001234567" << QStringList{"c1"};
    QTest::newRow("local form without its 0") << "1001234567" << QStringList{"c1"};
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("٥٠١٢") << QStringList{};
    QTest::newRow("empty") << "" << QStringList{"c3", "c1", "c2"};
  }
  void search() {
    QFETCH(QString, query);
    QFETCH(QStringList, found);
    m_people->setCustomerSearch(query);
    QCOMPARE(ids(m_people->filteredCustomers()), found);
    m_people->clearCustomerSearch();
    QCOMPARE(m_people->filteredCustomers().size(), 3);
  }

  // A chosen order is kept for the next controller; the one before it read nothing back.
  void sortChoiceIsKept() {
    m_people->setCustomerSortOption(PeopleList::kBalanceAscending);
    m_people.reset();
    // The second controller gets the same preferences store, through which the order reaches it.
    // The suppliers' order stays by name, so the two lists keep their choices apart.
    m_people = build();
    m_people->onInit();
    QCOMPARE(m_people->customerSortOption(), PeopleList::kBalanceAscending);
    QCOMPARE(m_people->supplierSortOption(), PeopleList::kByName);
  }

  // No connection is asked for: the person is cached and queued, and the list shows it after its reload.
  void addingWorksOffline() {
    QVERIFY(awaitTask(m_people->addPerson("  Hala ", "0100", "customer", "", 25)));
    // The local variable hides the fixture's queued() already within its own initialiser, hence
    // this->.
    const QList<QueuedOperation> queued = ofTable(this->queued(), "persons");
    QCOMPARE(queued.size(), 1);
    QCOMPARE(queued[0].operation, QStringLiteral("upsert"));
    QCOMPARE(queued[0].payload.value("name").toString(), QStringLiteral("Hala"));
    // The opening amount is the whole balance of a new person, so 25 is expected in both fields.
    QCOMPARE(queued[0].payload.value("opening_balance").toDouble(), 25.0);
    QCOMPARE(queued[0].payload.value("balance").toDouble(), 25.0);
    QTRY_COMPARE(m_people->customers().size(), 4);
  }

  // Each row breaks one rule and meets the others, so the refusal can be put down to that rule:
  // 1e15 comes with a good name and the sales right. The amounts are written 0.0 because QtTest
  // checks each value's type against its column.
  void addingIsRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("opening");
    QTest::addColumn<QString>("permission");
    QTest::newRow("blank name") << "   "
                                << "customer" << 0.0 << "sales";
    QTest::newRow("customer without sales") << "Hala"
                                            << "customer" << 0.0 << "purchases";
    QTest::newRow("supplier without purchases") << "Hala"
                                                << "supplier" << 0.0 << "sales";
    QTest::newRow("not a number") << "Hala"
                                  << "customer" << qQNaN() << "sales";
    QTest::newRow("too large") << "Hala"
                               << "customer" << 1e15 << "sales";
  }
  void addingIsRefused() {
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(double, opening);
    QFETCH(QString, permission);
    m_granted = {permission};
    QVERIFY(!awaitTask(m_people->addPerson(name, "", type, "", opening)));
    QVERIFY(queued().isEmpty());
    QCOMPARE(m_messages.size(), 1);
  }

  // The report lists the persons shown, searched and sorted; with nothing matching it is still asked for.
  void balancesReportIsTheListAsShown() {
    m_people->setCustomerSortOption(PeopleList::kBalanceAscending);
    // Of Zed, amy and Bob only Bob holds a b, so the first report has one name. No supplier
    // matches "nobody", so the second has none.
    m_people->setCustomerSearch("b");
    awaitTask(m_people->printBalancesReport("customer"));
    m_people->setSupplierSearch("nobody");
    awaitTask(m_people->printBalancesReport("supplier"));
    QCOMPARE(m_reports.reports.size(), 2);
    QVERIFY(!m_reports.reports[0].first);
    QCOMPARE(m_reports.reports[0].second, (QStringList{"Bob"}));
    QVERIFY(m_reports.reports[1].first);
    QVERIFY(m_reports.reports[1].second.isEmpty());
  }
};

QTEST_MAIN(PeopleControllerTest)
#include "tst_people_controller.moc"
