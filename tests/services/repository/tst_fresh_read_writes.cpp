#include <QUuid>

#include "core/clock.h"
#include "core/errors.h"
#include "repository_fixture.h"
#include "services/rules/expense_rows.h"

namespace {

const QString kEarlier = QStringLiteral("2024-01-01T08:00:00.000");

double liveVaultSum(const QList<QJsonObject>& rows) {
  double sum = 0;
  for (const QJsonObject& row : rows)
    if (!row.value("is_deleted").toBool()) sum += row.value("amount").toDouble();
  return sum;
}

}  // namespace

Q_DECLARE_METATYPE(PersonChanges)
Q_DECLARE_METATYPE(ProductChanges)

// Edits that write only what the form changed, onto the record as the store holds it at the write, and refuse a
// record deleted meanwhile: persons, expenses with their vault rows, and products from the add and edit sheets.
class FreshReadWritesTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  // What the store holds of a person another screen or device changed after the edit sheet opened.
  void seedSami(double balance, bool archived) {
    seed("persons", {{{"id", "c1"},
                      {"name", "Sami"},
                      {"phone", "201001234567"},
                      {"type", "customer"},
                      {"address", "Giza"},
                      {"opening_balance", 20},
                      {"balance", balance},
                      {"is_deleted", archived}}});
  }

  QList<QJsonObject> reversals() {
    QList<QJsonObject> found;
    for (const QJsonObject& row : cachedTable("vault_transactions"))
      if (row.value("type").toString() == ExpenseRows::kReversalType && !row.value("is_deleted").toBool()) found << row;
    return found;
  }

  QString addRent(double amount = 100) {
    ExpenseModel rent;
    rent.title = QStringLiteral("إيجار");
    rent.amount = amount;
    rent.date = *DateTime::parse(kEarlier);
    awaitTask(repo->addExpense(rent));
    return cachedTable("expenses").first().value("id").toString();
  }

 private slots:
  void initTestCase() { setUpRepository(); }
  void init() {
    resetRepository();
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 120)));
  }
  void cleanup() { Clock::reset(); }

  // Each edit lands on the stored person: the balance (50 here, though the screen showed 0) and the opening balance
  // stay; a phone typed locally is stored in its international form; a blank address clears it; a field not sent
  // keeps its stored value.
  void aPersonEditChangesOnlyWhatItSends_data() {
    QTest::addColumn<PersonChanges>("changes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QJsonValue>("address");
    QTest::newRow("a rename") << PersonChanges{.name = " Sami Adel "} << "Sami Adel"
                              << "201001234567" << QJsonValue("Giza");
    QTest::newRow("a local phone") << PersonChanges{.phone = "01112223334"} << "Sami"
                                   << "201112223334" << QJsonValue("Giza");
    QTest::newRow("Arabic digits with the dial code") << PersonChanges{.phone = "+٩٦٦ ٠٥٠١٢٣٤٥٦٧"} << "Sami"
                                                      << "966501234567" << QJsonValue("Giza");
    QTest::newRow("a phone cleared") << PersonChanges{.phone = "  "} << "Sami"
                                     << "" << QJsonValue("Giza");
    QTest::newRow("an address cleared") << PersonChanges{.address = " "} << "Sami"
                                        << "201001234567" << QJsonValue(QJsonValue::Null);
  }
  void aPersonEditChangesOnlyWhatItSends() {
    QFETCH(PersonChanges, changes);
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(QJsonValue, address);
    seedSami(50, false);
    const PersonModel stored = awaitTask(repo->updatePerson("c1", changes));
    const QJsonObject person = *cached("persons", "c1");
    QCOMPARE(person.value("name").toString(), name);
    QCOMPARE(person.value("phone").toString(), phone);
    QCOMPARE(person.value("address"), address);
    QCOMPARE(person.value("balance").toDouble(), 50.0);
    QCOMPARE(person.value("opening_balance").toDouble(), 20.0);
    QCOMPARE(stored.balance, 50.0);
    QCOMPARE(queuedTexts(), QStringList{queuedOp("persons", "upsert", "c1", person).text()});
  }

  // A person archived meanwhile (here, or by a pull) is not brought back by an edit of a stale card.
  void anArchivedPersonIsNotEdited() {
    seedSami(0, true);
    const std::exception_ptr failure = failureOf(repo->updatePerson("c1", PersonChanges{.name = "Sami Adel"}));
    QVERIFY(failure);
    try {
      std::rethrow_exception(failure);
    } catch (const RecordGoneError& gone) {
      QCOMPARE(gone.message(), QStringLiteral("هذا الحساب محذوف، فلا يمكن تعديله"));
    }
    QVERIFY(cached("persons", "c1")->value("is_deleted").toBool());
    QCOMPARE(cached("persons", "c1")->value("name").toString(), QStringLiteral("Sami"));
    QVERIFY(queued().isEmpty());
  }

  // A new person's phone goes through the same rule as an edited one.
  void aNewPersonsPhoneIsInternational() {
    PersonModel person;
    person.name = QStringLiteral("Mona");
    person.phone = QStringLiteral("0100 123 4567");
    awaitTask(repo->upsertPerson(person));
    QCOMPARE(cachedTable("persons").first().value("phone").toString(), QStringLiteral("201001234567"));
  }

  // The vault starts at 1,000; rent of 100 takes it to 900. However often the expense is deleted (a stale card, a
  // second tap), its money comes back once: the second deletion is refused and writes nothing. Editing it afterwards
  // is refused too and does not revive it.
  void anExpenseIsDeletedOnce() {
    seed("vault_transactions", {{{"id", "open"}, {"title", "رصيد"}, {"amount", 1000}, {"type", "add_cash"}}});
    const QString id = addRent();
    QCOMPARE(liveVaultSum(cachedTable("vault_transactions")), 900.0);

    awaitTask(repo->deleteExpense(id));
    QCOMPARE(liveVaultSum(cachedTable("vault_transactions")), 1000.0);
    const QList<QJsonObject> first = reversals();
    QCOMPARE(first.size(), 1);
    QCOMPARE(first[0].value("id").toString(), ExpenseRows::reversalId(id));
    QCOMPARE(first[0].value("amount").toDouble(), 100.0);
    QCOMPARE(first[0].value("title").toString(), QStringLiteral("إلغاء مصروف: إيجار"));
    const qsizetype operations = queued().size();

    for (const std::exception_ptr& failure :
         {failureOf(repo->deleteExpense(id)), failureOf(repo->updateExpense(id, ExpenseChanges{.amount = 120}))}) {
      QVERIFY(failure);
      try {
        std::rethrow_exception(failure);
      } catch (const RecordGoneError& gone) {
        QCOMPARE(gone.message(), QStringLiteral("هذا المصروف محذوف، فلا يمكن تعديله أو حذفه"));
      }
    }
    QCOMPARE(queued().size(), operations);
    QCOMPARE(liveVaultSum(cachedTable("vault_transactions")), 1000.0);
    QVERIFY(cached("expenses", id)->value("is_deleted").toBool());
  }

  // The deletion and its reversal are one write: the expense is gone exactly when its money is back.
  void anExpensesDeletionIsOneTransaction() {
    const QString id = addRent();
    const qsizetype before = queued().size();
    awaitTask(repo->deleteExpense(id));
    const QList<QueuedOperation> written = queued().mid(before);
    QCOMPARE(written.size(), 2);
    QCOMPARE(written[0].text(), queuedOp("expenses", "delete", id, {{"id", id}}).text());
    QCOMPARE(written[1].table, QStringLiteral("vault_transactions"));
    QCOMPARE(written[1].recordId, ExpenseRows::reversalId(id));
  }

  // Two devices deleting the same expense each write the reversal under the same id, so the backend keeps one row.
  void aReversalsIdIsTheExpenses() {
    QCOMPARE(ExpenseRows::reversalId("e-1"), ExpenseRows::reversalId("e-1"));
    QVERIFY(ExpenseRows::reversalId("e-1") != ExpenseRows::reversalId("e-2"));
    QVERIFY(!QUuid::fromString(ExpenseRows::reversalId("e-1")).isNull());
  }

  // An edit moves the expense's own row with it in the same write; a field the form did not send keeps what the
  // store holds (the title another device changed meanwhile).
  void anExpenseEditMovesItsRow() {
    const QString id = addRent();
    QJsonObject renamed = *cached("expenses", id);
    renamed.insert("title", "إيجار المحل");
    seed("expenses", {renamed});
    const qsizetype before = queued().size();
    const ExpenseModel edited = awaitTask(repo->updateExpense(id, ExpenseChanges{.amount = 120}));
    QCOMPARE(edited.title, QStringLiteral("إيجار المحل"));
    QCOMPARE(edited.amount, 120.0);
    const QList<QueuedOperation> written = queued().mid(before);
    QCOMPARE(written.size(), 2);
    QCOMPARE(written[0].table, QStringLiteral("expenses"));
    const QJsonObject row = written[1].payload;
    QCOMPARE(row.value("amount").toDouble(), -120.0);
    QCOMPARE(row.value("title").toString(), QStringLiteral("مصروف: إيجار المحل"));
    QCOMPARE(row.value("notes").toString(), id);
    QCOMPARE(liveVaultSum(cachedTable("vault_transactions")), -120.0);
  }

  // Topping up a stored product from the add sheet (no id, its name typed): the quantity is added, and what the sheet
  // left blank keeps the stored value: the carton factor of 12, the wholesale prices, the unit and the barcode.
  void aTopUpKeepsWhatTheSheetLeftBlank() {
    seed("products", {{{"id", "tea"},
                       {"name", "Tea"},
                       {"stock", 20},
                       {"price", 10},
                       {"cost_price", 6},
                       {"price_wholesale", 9},
                       {"price_half_wholesale", 9.5},
                       {"conversion_factor", 12},
                       {"sub_unit_name", "كرتونة"},
                       {"unit", "علبة"},
                       {"barcode", "622"},
                       {"category", "مشروبات"}}});
    ProductModel typed;
    typed.name = QStringLiteral(" tea ");
    typed.stock = 5;
    typed.category = QStringLiteral("مشروبات");
    awaitTask(repo->upsertProduct(typed));
    const QJsonObject tea = *cached("products", "tea");
    QCOMPARE(cachedTable("products").size(), 1);
    QCOMPARE(tea.value("stock").toDouble(), 25.0);
    QCOMPARE(tea.value("conversion_factor").toInt(), 12);
    QCOMPARE(tea.value("price_wholesale").toDouble(), 9.0);
    QCOMPARE(tea.value("price_half_wholesale").toDouble(), 9.5);
    QCOMPARE(tea.value("price").toDouble(), 10.0);
    QCOMPARE(tea.value("unit").toString(), QStringLiteral("علبة"));
    QCOMPARE(tea.value("barcode").toString(), QStringLiteral("622"));
    QCOMPARE(tea.value("sub_unit_name").toString(), QStringLiteral("كرتونة"));
  }

  // The edit sheet sends only what it changed: a barcode blanked is removed, a price changed is set, and what
  // another device changed meanwhile (the cost, the stock by a sale) stays.
  void aProductEditWritesOnlyItsChanges_data() {
    QTest::addColumn<ProductChanges>("changes");
    QTest::addColumn<double>("stockChange");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("a barcode removed") << ProductChanges{.barcode = ""} << 0.0 << "barcode"
                                       << QVariant::fromValue(nullptr);
    QTest::newRow("a price changed") << ProductChanges{.price = 12.5} << 0.0 << "price" << QVariant(12.5);
    QTest::newRow("a counted stock") << ProductChanges{} << -3.0 << "stock" << QVariant(14.0);
    QTest::newRow("an expiry cleared") << ProductChanges{.clearsExpiry = true} << 0.0 << "expiry_date"
                                       << QVariant::fromValue(nullptr);
  }
  void aProductEditWritesOnlyItsChanges() {
    QFETCH(ProductChanges, changes);
    QFETCH(double, stockChange);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    seed("products", {{{"id", "tea"},
                       {"name", "Tea"},
                       {"stock", 17},
                       {"price", 10},
                       {"cost_price", 7.25},
                       {"barcode", "622"},
                       {"expiry_date", "2030-01-01T00:00:00.000"},
                       {"category", "مشروبات"}}});
    const ProductModel saved = awaitTask(repo->editProduct("tea", changes, stockChange));
    const QJsonObject tea = *cached("products", "tea");
    QCOMPARE(tea.value(key).toVariant(), value);
    QCOMPARE(tea.value("cost_price").toDouble(), 7.25);
    QCOMPARE(tea.value("name").toString(), QStringLiteral("Tea"));
    QCOMPARE(saved.toMap().value(key).toVariant(), value);
  }

  void aDeletedProductIsNotEdited() {
    seed("products", {{{"id", "tea"}, {"name", "Tea"}, {"stock", 17}, {"is_deleted", true}}});
    QVERIFY(failureOf(repo->editProduct("tea", ProductChanges{.price = 3}, 0)));
    QVERIFY(cached("products", "tea")->value("is_deleted").toBool());
    QVERIFY(queued().isEmpty());
  }
};

QTEST_GUILESS_MAIN(FreshReadWritesTest)
#include "tst_fresh_read_writes.moc"
