/*
 * Checks how a sale gets its serial number, from the pure calculation over a list of rows up to
 * insertions running at the same time. The data-driven test hands rows straight to the
 * calculation, while the others seed a real store through the fixture, add sales through the
 * repository and read back the number, the prefix or the queued operations. Expected numbers
 * follow from the rows a test seeds plus the sales it has already added, so the statements inside
 * a test depend on their order.
 */
#include <vector>

#include "core/errors.h"
#include "repository_fixture.h"
#include "services/rules/invoice_serials.h"

namespace {

// Prefix and serial are raw JSON values so that a row can hold what a typed model could not: a
// null, an empty prefix, a number stored as 2.0 or a serial stored as text.
QJsonObject numbered(const QString& id, const QJsonValue& prefix, const QJsonValue& serial, bool quotation = false,
                     bool deleted = false) {
  return {{"id", id},
          {"device_prefix", prefix},
          {"serial_number", serial},
          {"is_quotation", quotation},
          {"is_deleted", deleted},
          {"date", "2024-03-05T10:00:00"}};
}

}  // namespace

// Serial numbers per prefix and quotation flag, and the write lock that keeps two new invoices from sharing one.
class InvoiceSerialsTest : public QObject, public RepositoryFixture {
  Q_OBJECT

 private slots:
  void initTestCase() { setUpRepository(); }
  // Qt Test runs this before each test function and each data row, so no test builds on the
  // numbers of another.
  void init() { resetRepository(); }

  void nextSerial_data() {
    QTest::addColumn<bool>("quotation");
    QTest::addColumn<QJsonValue>("prefix");
    QTest::addColumn<int>("expected");
    // Prefix A holds 1, 2 and 7 (7 deleted); "b" holds 4 and the quotation 3 of A; no prefix holds 11 and 12.
    QTest::newRow("deleted sales keep their numbers") << false << QJsonValue("A") << 8;
    // The highest sale under A is 7, but only the quotation numbered 3 counts here, which gives 4.
    QTest::newRow("quotations count apart") << true << QJsonValue("A") << 4;
    QTest::newRow("lower case with blanks") << false << QJsonValue(" a ") << 8;
    // The row is stored as " b", so blanks and case are evened out on the stored side as well as
    // in the prefix asked for.
    QTest::newRow("stored in lower case") << false << QJsonValue("B") << 5;
    // A null prefix (11) and an empty one (12) fall in the same group, so the next number is 13.
    QTest::newRow("no prefix") << false << QJsonValue() << 13;
    QTest::newRow("blank prefix is no prefix") << false << QJsonValue("  ") << 13;
    QTest::newRow("first of a new prefix") << false << QJsonValue("C") << 1;
    QTest::newRow("first quotation without prefix") << true << QJsonValue() << 1;
  }
  void nextSerial() {
    QFETCH(bool, quotation);
    QFETCH(QJsonValue, prefix);
    QFETCH(int, expected);
    // The row "unset" has prefix A but a null serial: it must neither fail the count nor change
    // the 8 expected for A.
    const QList<QJsonObject> sales{numbered("a1", "A", 1),
                                   numbered("a2", "A", 2.0),
                                   numbered("a7", "A", 7, false, true),
                                   numbered("b4", " b", 4),
                                   numbered("q3", "A", 3, true),
                                   numbered("n11", QJsonValue(), 11),
                                   numbered("n12", "", 12),
                                   numbered("unset", "A", QJsonValue())};
    // A JSON null becomes no prefix at all, while a blank string is passed on as it is, so that
    // the calculation itself has to treat it as none.
    const std::optional<QString> wanted = prefix.isString() ? std::optional(prefix.toString()) : std::nullopt;
    QCOMPARE(InvoiceSerials::nextSerialNumber(sales, quotation, wanted), expected);
  }

  // The highest serials are kept with the sales' memory copy: a pulled sale adds to them, a rewritten one has them
  // counted again, and clearing the table forgets them.
  void numbersFollowEveryWriteOfTheSalesCopy() {
    seed("sales", {numbered("a1", "A", 1), numbered("a5", "A", 5)});
    SaleModel sale;
    sale.devicePrefix = QStringLiteral("A");
    QCOMPARE(awaitTask(repo->addSale(sale)).serialNumber, 6);
    awaitTask(db->cacheRecords("sales", {numbered("p9", "A", 9)}));
    QCOMPARE(awaitTask(repo->addSale(sale)).serialNumber, 10);
    // Lowering p9 from 9 to 3 leaves the 10 just added as the highest, so 11 follows.
    awaitTask(db->mergeDataCacheRecords("sales", {numbered("p9", "A", 3)}));
    QCOMPARE(awaitTask(repo->addSale(sale)).serialNumber, 11);
    const SaleModel eleventh = awaitTask(repo->addSale(sale));
    QCOMPARE(eleventh.serialNumber, 12);
    // The sale numbered 12 is rewritten to 4. A maximum that could only grow would give 13 next;
    // counting again finds 11 and gives 12 a second time.
    awaitTask(db->updateCacheRecord("sales", *eleventh.id, numbered(*eleventh.id, "A", 4)));
    QCOMPARE(awaitTask(repo->addSale(sale)).serialNumber, 12);
    awaitTask(db->clearTableCache("sales"));
    QCOMPARE(awaitTask(repo->addSale(sale)).serialNumber, 1);
  }

  void storedSerialThatIsNoNumberFailsTheSale() {
    // The serial is the text "7", not a number. It is neither converted nor skipped, since
    // skipping it could hand out a number already in use.
    seed("sales", {numbered("a1", "A", "7")});
    SaleModel sale;
    sale.devicePrefix = QStringLiteral("A");
    QVERIFY_THROWS_EXCEPTION(DataFormatError, std::rethrow_exception(failureOf(repo->addSale(sale))));
    QVERIFY(queued().isEmpty());
  }

  void prefixComesFromTheSaleThenTheUserThenTheDevice() {
    devicePrefix = QStringLiteral("d");
    SaleModel sale;
    QCOMPARE(awaitTask(repo->addSale(sale)).devicePrefix, QStringLiteral("d"));
    // The device prefix is still "d" here, so this shows that the user's prefix wins over it.
    userPrefix = QStringLiteral("S1");
    QCOMPARE(awaitTask(repo->addSale(sale)).devicePrefix, QStringLiteral("S1"));
    userPrefix = QStringLiteral("OWN");
    QCOMPARE(awaitTask(repo->addSale(sale)).devicePrefix, QStringLiteral("OWN"));
    // The sale's own prefix is stored with its trailing blank; blanks are dropped only for
    // comparing. No earlier sale has this prefix, so numbering starts at 1.
    sale.devicePrefix = QStringLiteral("x ");
    const SaleModel kept = awaitTask(repo->addSale(sale));
    QCOMPARE(kept.devicePrefix, QStringLiteral("x "));
    QCOMPARE(kept.serialNumber, 1);
    // A serial already set on the sale is kept, even though the next free one under this prefix
    // would be 2.
    sale.serialNumber = 40;
    QCOMPARE(awaitTask(repo->addSale(sale)).serialNumber, 40);
  }

  void quotationHeaderIsQueuedAsInsert() {
    seed("sales", {numbered("a1", "A", 1)});
    SaleModel quotation;
    quotation.devicePrefix = QStringLiteral("A");
    quotation.isQuotation = true;
    const SaleModel saved = awaitTask(repo->addSale(quotation));
    QCOMPARE(saved.serialNumber, 1);
    const QList<QueuedOperation> operations = queued();
    QCOMPARE(operations.size(), 1);
    QCOMPARE(operations[0].operation, QStringLiteral("insert"));
    QCOMPARE(operations[0].payload, cached("sales", *saved.id).value());
  }

  // Started together, each numbers only once the one before has committed.
  void concurrentInsertionsNeverShareANumber() {
    seed("sales", {numbered("a1", "A", 1)});
    std::vector<QCoro::Task<LocalRepository::SaleInvoice>> running;
    for (int i = 0; i < 4; ++i) {
      SaleModel sale;
      sale.devicePrefix = QStringLiteral("A");
      running.push_back(repo->performAtomicSaleInsertion(std::nullopt, {}, sale, {}));
    }
    // Wraps addSale so that its result fits the same vector, which puts both ways of inserting a
    // sale in competition for numbers. The repository comes in as a parameter because parameters
    // are copied into the coroutine's frame; a capture would die with the temporary lambda while
    // the task is still running.
    running.push_back([](LocalRepository* repository) -> QCoro::Task<LocalRepository::SaleInvoice> {
      SaleModel header;
      header.devicePrefix = QStringLiteral("A");
      LocalRepository::SaleInvoice invoice;
      invoice.sale = co_await repository->addSale(header);
      co_return invoice;
    }(repo.get()));
    QList<int> serials;
    for (QCoro::Task<LocalRepository::SaleInvoice>& task : running)
      serials << *awaitTask(std::move(task)).sale.serialNumber;
    // Sorted because only the set of numbers matters: five insertions after the seeded 1 must give
    // 2 to 6 with no gap and no repeat.
    std::sort(serials.begin(), serials.end());
    QCOMPARE(serials, (QList<int>{2, 3, 4, 5, 6}));
  }
};

QTEST_GUILESS_MAIN(InvoiceSerialsTest)
#include "tst_invoice_serials.moc"
