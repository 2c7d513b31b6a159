/*
 * Makes one set of trades in a local store under a fixed clock, then checks the documents printed
 * from them. initTestCase builds the store, services and window once, and the tests share them, so
 * expected figures such as 490 or 540 depend on every trade made there. Some tests click through
 * real screens, others call controllers directly. Either way the PDF is taken from the preview
 * route, or from the printer double for a roll, and its text searched for words. Qt Test runs the
 * slots in declaration order, which matters because the last test adds old records to the shared
 * store.
 */
#include <QQuickItem>
#include <QtTest>
#include <functional>
#include <memory>

#include "await_task.h"
#include "core/clock.h"
#include "core/service_locator.h"
#include "core/utils/formatters.h"
#include "data/database/sqlite_connection.h"
#include "document_fixture.h"
#include "pdf_probe.h"
#include "presentation/dashboard/analytics/analytics_controller.h"
#include "presentation/finance/finance_controller.h"
#include "presentation/inventory/products/inventory_controller.h"
#include "presentation/people/accounts/customer_accounts.h"
#include "presentation/people/accounts/customer_details_controller.h"
#include "presentation/people/lists/people_controller.h"
#include "presentation/purchases/accounts/supplier_accounts.h"
#include "presentation/purchases/accounts/supplier_details_controller.h"
#include "presentation/purchases/register/purchases_controller.h"
#include "presentation/sales/pos/sales_controller.h"
#include "print_doubles.h"
#include "repository_fixture.h"
#include "screen_fixture.h"
#include "services/printing/bluetooth_printer_service.h"
#include "services/printing/receipt_preview.h"
#include "startup/screen_controllers.h"
#include "startup/service_registration.h"

namespace {

// The two fixed moments split the trades over two calendar days, so a return made today can belong
// to yesterday's sale. The daily summary's expected title, Daily_Summary_2026_5_10, is taken from
// kToday and has to change with it.
const QDateTime kYesterday(QDate(2026, 5, 9), QTime(10, 0));
const QDateTime kToday(QDate(2026, 5, 10), QTime(11, 0));

}  // namespace

// The documents as a user gets them: the document services and screen controllers registered as the program
// registers them, a store holding every kind of trade made through those controllers, and each document asked for
// from its screen, laid out by the document service and read back from the preview it opens.
class DocumentsFromTheScreensTest : public QObject, public RepositoryFixture, public ScreenFixture {
  Q_OBJECT

  DialogDoublePrinterAccess m_printers;
  // Registered under the FileSharing interface in initTestCase, so code that looks up that
  // interface gets this double.
  FolderPickerDoubleSharing m_sharing;
  // Declared after m_printers, whose address it holds, so it is destroyed before the double it
  // points to. The locator gets only the bare pointer; ownership stays here.
  std::unique_ptr<BluetoothPrinterService> m_printer;

  // Looked up on each call instead of being kept, because the controllers are registered only
  // during initTestCase.
  SalesController& till() { return *ServiceLocator::find<SalesController>(); }
  // A missing row gives an empty object, so the models built from it are made from no fields
  // instead of the lookup failing.
  QJsonObject stored(const QString& table, const QString& id) { return cached(table, id).value_or(QJsonObject()); }
  // Reads the store anew on each call, so the balance in the model is the one left by the trades
  // made so far. A copy taken before a trade does not follow it.
  PersonModel person(const QString& id) { return PersonModel::fromMap(stored("persons", id)); }

  // Rings up a one-line sale through the till and returns it. When the sale does not complete, the
  // result is a default SaleModel without an id, which is why callers check `.id`. The product
  // must be in the catalogue and the cart empty beforehand.
  SaleModel sell(const QString& productId, double quantity, const QString& type, std::optional<QString> customer,
                 std::optional<double> paid = std::nullopt) {
    // The catalogue is loaded again before each sale, so the product put in the cart comes from a
    // fresh load and not from the list read before the previous sale.
    awaitTask(till().catalogue()->loadProducts());
    for (const ProductModel& product : till().catalogue()->products())
      if (product.id == productId) till().addToCart(product);
    // The line just added is addressed as the last one: with a single product in the cart
    // totalItems() is 1, so the index is 0. This has to come before any other change of quantity,
    // as the count is used as a position.
    till().setQuantity(till().totalItems() - 1, quantity);
    // Set on each sale, to nothing for a walk-in, so the customer of the previous sale cannot
    // carry over.
    till().setSelectedCustomer(customer ? std::optional(person(*customer)) : std::nullopt);
    till().setPaymentType(type);
    // Given after the payment type, so that the explicit amount is the last word on what was paid.
    // Without one the till's own amount for the type stands; only the part-paid sale passes it (40
    // of 90).
    if (paid) till().setAmountPaid(*paid);
    return awaitTask(till().completeSale()).value_or(SaleModel{});
  }
  // The sale as the store holds it now, rather than the model completeSale returned. Returns are
  // asked for with this one.
  SaleModel storedSale(const SaleModel& sale) { return SaleModel::fromMap(stored("sales", sale.id.value_or(""))); }
  // The first stored record of the table that `matches`.
  template <typename Record>
  Record first(const QString& table, const std::function<bool(const QJsonObject&)>& matches) {
    // Goes through the table in the order cachedTable gives and stops at the first match. With no
    // match the caller gets a default record and no failure here; the missing words in the
    // document then show it.
    for (const QJsonObject& each : cachedTable(table))
      if (matches(each)) return Record::fromMap(each);
    return Record{};
  }
  // The only part-paid sale made in initTestCase: nine pens at 10 make 90, with 40 paid and 50
  // left on the customer's account.
  SaleModel partSale() {
    return first<SaleModel>("sales", [](const QJsonObject& sale) { return sale["payment_type"] == "partial"; });
  }
  // The purchase of twenty teas from the supplier. The last test stores an older purchase for the
  // same supplier, which would match here too, so tests that use this helper are declared before
  // it.
  PurchaseModel purchase() {
    return first<PurchaseModel>("purchases", [](const QJsonObject& bought) { return bought["supplier_id"] == "s1"; });
  }
  // The 100 received from the customer. The person is tested along with the type, so that a row
  // for somebody else is not taken. The old row of the last test matches as well, so the
  // declaration order matters here too.
  VaultTransactionModel payment() {
    return first<VaultTransactionModel>("vault_transactions", [](const QJsonObject& row) {
      return row["type"] == "payment" && row["person_id"] == "c1";
    });
  }
  // A document asked for through the controller its screen uses, as the program builds it: the customer's and the
  // supplier's accounts are opened as their screens open them, and closed after.
  void ask(const QString& name) {
    // Both accounts are opened and fetched whatever the name, which keeps each branch below to the
    // request itself. The names are compared whole and must match those in
    // everyDocumentOpens_data; an unknown one requests nothing and the test then times out waiting
    // for a preview.
    CustomerAccounts& customers = *ServiceLocator::find<CustomerAccounts>();
    SupplierAccounts& suppliers = *ServiceLocator::find<SupplierAccounts>();
    const PersonModel customer = person("c1");
    const PersonModel supplier = person("s1");
    CustomerDetailsController& account = *customers.open(customer);
    SupplierDetailsController& supplierAccount = *suppliers.open(supplier);
    // Fetched before any branch runs, since the statements and invoices below are asked of these
    // same controllers. Each request is also awaited, so none is still running when the accounts
    // are closed at the end.
    awaitTask(account.fetchData());
    awaitTask(supplierAccount.fetchData());
    FinanceController& finance = *ServiceLocator::find<FinanceController>();
    AnalyticsController& analytics = *ServiceLocator::find<AnalyticsController>();
    if (name == u"sale invoice") awaitTask(till().printing()->printSaleInvoice(partSale()));
    if (name == u"sale receipt") awaitTask(till().printing()->printThermalInvoice(partSale()));
    if (name == u"customer's sale invoice") awaitTask(account.printInvoice(partSale()));
    if (name == u"customer's sale receipt") awaitTask(account.printThermalInvoice(partSale()));
    if (name == u"customer statement") awaitTask(account.printAccountStatement(std::nullopt));
    if (name == u"customer invoices") {
      // This is a toggle, so it selects the invoice only because nothing is selected on the
      // account beforehand; a second call would take it out again.
      account.toggleInvoiceSelection(partSale());
      awaitTask(account.printSelectedInvoices());
    }
    if (name == u"customer voucher") awaitTask(account.printTransaction(payment()));
    if (name == u"purchase invoice") awaitTask(supplierAccount.printing().printInvoice(purchase()));
    if (name == u"purchase receipt") awaitTask(supplierAccount.printing().printThermalInvoice(purchase()));
    if (name == u"supplier statement") awaitTask(supplierAccount.printing().printAccountStatement(std::nullopt));
    if (name == u"supplier invoices") {
      // As for the customer, the toggle counts on an empty selection. The printing object is then
      // asked for whatever the account has selected.
      supplierAccount.toggleInvoiceSelection(purchase());
      awaitTask(supplierAccount.printing().printSelectedInvoices());
    }
    // The remaining reports are about whole lists rather than one record, so their controllers
    // load their data before they are asked to print it.
    if (name == u"customer balances") {
      PeopleController& people = *ServiceLocator::find<PeopleController>();
      awaitTask(people.fetchPeople());
      awaitTask(people.printBalancesReport(QStringLiteral("customer")));
    }
    if (name == u"vault report") {
      awaitTask(finance.fetchData());
      awaitTask(finance.generatePdfReport());
    }
    if (name == u"expenses report") {
      awaitTask(finance.fetchData());
      awaitTask(finance.printFilteredExpensesReport());
    }
    if (name == u"transaction receipt") awaitTask(finance.printTransactionReceipt(payment()));
    if (name == u"thermal voucher") awaitTask(finance.printThermalTransactionReceipt(payment()));
    if (name == u"analytics") {
      awaitTask(analytics.loadAllReports());
      awaitTask(analytics.exportAnalyticsReport());
    }
    if (name == u"supplier profit") {
      awaitTask(analytics.loadAllReports());
      awaitTask(analytics.exportSupplierSalesReportPdf());
    }
    if (name == u"stock count") {
      InventoryController& inventory = *ServiceLocator::find<InventoryController>();
      awaitTask(inventory.fetchProducts());
      awaitTask(inventory.printReport());
    }
    // The keys come from the person models read at the top, the same ones the accounts were opened
    // with. After this the `account` and `supplierAccount` references must not be used.
    customers.close(CustomerAccounts::keyOf(customer));
    suppliers.close(SupplierAccounts::keyOf(supplier));
  }

  // Whether the account a screen of that person opened shows the balance the store holds.
  bool accountLoaded(const QString& id) {
    // Uses find and not open, so it looks at the account the screen opened and gives false while
    // there is none.
    const PersonModel shown = person(id);
    // The two controllers are different classes, so one branch is cast to the shared base to give
    // the conditional a single type; the other converts by itself.
    const PersonAccountController* account =
        shown.type == u"customer" ? static_cast<PersonAccountController*>(
                                        ServiceLocator::find<CustomerAccounts>()->find(CustomerAccounts::keyOf(shown)))
                                  : ServiceLocator::find<SupplierAccounts>()->find(SupplierAccounts::keyOf(shown));
    // The balances are compared exactly, as both should be the same stored number. Waiting for
    // loading to end as well keeps a test from clicking on while the fetch is under way.
    return account && !account->isLoading() && account->currentBalance() == stored("persons", id)["balance"].toDouble();
  }

  // The document the top route previews, read back; empty when none is shown.
  QString previewed(const QString& title) {
    // The title is matched by its beginning because file names go on after the fixed part, as in
    // "Sale_Invoice_". An empty answer covers no route, another route and a PDF without text
    // alike, so callers can simply poll.
    QQuickItem* route = topRoute();
    if (!route || !route->property("title").toString().startsWith(title)) return {};
    return PdfProbe(route->property("pdfBytes").toByteArray()).text();
  }
  // The previewed document's pages as pictures, for a person to look at.
  void picturesOfPreview(const QString& stem) {
    // A failed QVERIFY leaves only this helper and not the test that called it, but the test is
    // still marked as failed. The comparison after it requires one saved picture for each page.
    QVERIFY(topRoute());
    const PdfProbe pdf(topRoute()->property("pdfBytes").toByteArray());
    QCOMPARE(pdf.savePictures(picturesFolder(), stem).size(), pdf.pageCount());
  }
  // Polls with the event loop running, for up to 20 seconds, since the document is laid out and
  // its route pushed after the request. The lambda keeps the text of its last reading, so the PDF
  // is not read again once it is found. A timeout returns an empty string.
  QString waitForPreview(const QString& title) {
    QString text;
    return QTest::qWaitFor([&] { return !(text = previewed(title)).isEmpty(); }, 20000) ? text : QString();
  }
  // The roll the receipt preview on top prints, read back; empty when none is shown.
  QString printedRoll() {
    // Emptied first, so that the call read below can only come from this print and not from a roll
    // printed by an earlier test.
    m_printers.dialogCalls.clear();
    // The route may be on top before its `preview` is set, so both are awaited. An empty return
    // here means that no receipt preview opened.
    if (!QTest::qWaitFor([this] { return topRoute() && topRoute()->property("preview").isValid(); })) return {};
    // Prints from the preview as its user would. What is read back is the PDF that reached the
    // printer double, not the picture on the screen.
    topRoute()->property("preview").value<ReceiptPreview*>()->print();
    if (!QTest::qWaitFor([this] { return !m_printers.dialogCalls.isEmpty(); })) return {};
    return PdfProbe(m_printers.dialogCalls.first().pdf).text();
  }

 private slots:
  // Runs once, before the tests. Each step builds on the one before: the store and its seeds, the
  // services put in the locator, the document services and controllers that use them, the trades
  // made through those controllers, and last the window. A failed QVERIFY here keeps the tests
  // from running.
  void initTestCase() {
    prepareScreens();
    setUpRepository();
    resetRepository();
    seed("warehouses", {{{"id", "w1"}, {"name", "الرئيسي"}, {"is_default", true}}});
    // The prices are chosen so that totals are easy to trace: tea sells at 50 and costs 30, a pen
    // sells at 10. Both people start at a balance of 0, so later balances come from the trades
    // alone.
    seed("products", {{{"id", "tea"}, {"name", "شاي العروسة"}, {"price", 50}, {"cost_price", 30}, {"stock", 100}},
                      {{"id", "pen"}, {"name", "قلم جاف"}, {"price", 10}, {"cost_price", 6}, {"stock", 100}}});
    seed("persons",
         {{{"id", "c1"}, {"name", "أحمد علي"}, {"type", "customer"}, {"opening_balance", 0}, {"balance", 0}},
          {{"id", "s1"}, {"name", "شركة النيل"}, {"type", "supplier"}, {"opening_balance", 0}, {"balance", 0}}});
    setUpServices(this);
    ServiceLocator::put(repo.get());
    ServiceLocator::put(db);
    // Takes the settings and navigator of the screen fixture, so they must exist by now. The
    // printer access it gets is the double, whose dialogCalls printedRoll reads.
    m_printer = std::make_unique<BluetoothPrinterService>(m_settings.get(), &m_printers, nullptr, m_navigator);
    ServiceLocator::put(m_printer.get());
    // The type is named so that the double is registered as FileSharing; deduced from the argument
    // it would be filed under the double's own class.
    ServiceLocator::put<FileSharing>(&m_sharing);
    registerDocumentServices();
    registerScreenControllers();

    // Yesterday: a cash sale. Today: a kept cash sale of 300, a cash sale of 500 returned in full, a part-paid sale
    // of 90 (40 paid), a credit sale returned in part, one tea of yesterday's sale returned, a payment, a credit
    // purchase returned in part and an expense.
    Clock::setFixed(kYesterday);
    // Two teas at 50, made while the clock stands at yesterday. The sale stays out of today's
    // journal, but the tea returned from it below counts there.
    const SaleModel earlier = sell("tea", 2, "cash", std::nullopt);
    Clock::setFixed(kToday);
    QVERIFY(sell("tea", 6, "cash", std::nullopt).id);
    const SaleModel returned = sell("tea", 10, "cash", QStringLiteral("c1"));
    // Takes back all ten teas, 500 in cash, so this sale adds nothing to the day's net sales.
    QVERIFY(awaitTask(till().returns()->returnSale(storedSale(returned))));
    QVERIFY(sell("pen", 9, "partial", QStringLiteral("c1"), 40).id);
    const SaleModel credit = sell("tea", 4, "credit", QStringLiteral("c1"));
    // One of four teas comes back, leaving 150 of the 200 on credit. Each sale here has a single
    // line, so first() is that line.
    QVERIFY(awaitTask(till().returns()->processItemPartialReturn(awaitTask(repo->getSaleItems(*credit.id)).first(),
                                                                 QStringLiteral("unit"), 1)));
    QVERIFY(awaitTask(till().returns()->processItemPartialReturn(awaitTask(repo->getSaleItems(*earlier.id)).first(),
                                                                 QStringLiteral("unit"), 1)));
    // Opened after the sales, so the person handed over carries the balance they left. The account
    // is closed again once the payment is in, and so the tests start with none open.
    CustomerDetailsController* customer = ServiceLocator::find<CustomerAccounts>()->open(person("c1"));
    awaitTask(customer->fetchData());
    QVERIFY(awaitTask(customer->receivePayment(100, QStringLiteral("دفعة نقدية"))));
    ServiceLocator::find<CustomerAccounts>()->close(CustomerAccounts::keyOf(person("c1")));

    SupplierDetailsController* supplier = ServiceLocator::find<SupplierAccounts>()->open(person("s1"));
    awaitTask(supplier->fetchData());
    // Twenty teas at a cost of 30 make a credit purchase of 600.
    supplier->addToCart(ProductModel::fromMap(stored("products", "tea")), 20);
    supplier->setPaymentType(QStringLiteral("credit"));
    const std::optional<PurchaseModel> purchase =
        awaitTask(supplier->savePurchaseInvoice(DateTime::fromQDateTime(Clock::now())));
    QVERIFY(purchase);
    // With the 600 bought, this 200 paid and the 60 returned below, the supplier is owed 340, the
    // figure the supplier statement is searched for.
    QVERIFY(awaitTask(supplier->makePayment(200, QStringLiteral("دفعة"))));
    ServiceLocator::find<SupplierAccounts>()->close(SupplierAccounts::keyOf(person("s1")));
    const QList<PurchaseItemModel> bought = awaitTask(repo->getPurchaseItems(*purchase->id));
    // Two teas at 30 are returned, taking the purchase from 600 to 540, the total expected on the
    // purchase documents.
    QVERIFY(
        awaitTask(ServiceLocator::find<PurchasesController>()->processItemPartialReturn(bought.first(), "unit", 2, 2)));
    QVERIFY(awaitTask(ServiceLocator::find<FinanceController>()->addExpense(
        QStringLiteral("كهرباء"), 25, QStringLiteral("مرافق"), DateTime::fromQDateTime(Clock::now()))));

    // One window serves all the tests; the screens and previews are opened in it and closed by
    // cleanup.
    QVERIFY(showWindow(QStringLiteral("ScreenPlaceholder"), {1280, 860}));
  }

  // Runs before each data row, and cleanup after each, so a warning is charged to the row that
  // caused it.
  void init() { failOnQmlWarnings(); }

  void cleanup() {
    // Closed before the warnings are checked, so those raised while a screen is torn down count
    // too. Qt Test runs cleanup even when the test failed, so the next row starts without leftover
    // routes. The setting is put back because some rows of the last test turn it off.
    closeScreens();
    m_settings->toggleShowCurrentBalanceInInvoice(true);
    expectNoWarnings();
  }

  void cleanupTestCase() {
    // The window goes first, so no screen is still using the controllers when they are renewed.
    // The clock is released last.
    closeWindow();
    renewScreenControllers();
    Clock::reset();
  }

  // المزيد → كشف حساب → كشف حساب كامل, on the customer's account and on the supplier's: the whole history's
  // statement opens in the preview and ends on the balance the store holds.
  void theStatementFromEachAccount_data() {
    // The two rows run the same steps and differ in the view, the property that receives the
    // person, and the name of the button that leads to the statement's options.
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("customer") << "CustomerDetailsView"
                              << "customer"
                              << "c1"
                              << "statementAction"
                              << "Customer_Statement_" << QStringList{"كشف حساب عميل", "أحمد علي", "سجل المرتجعات"};
    QTest::newRow("supplier") << "SupplierDetailsView"
                              << "supplier"
                              << "s1"
                              << "statementOptions"
                              << "Supplier_Statement_" << QStringList{"كشف حساب مورد", "شركة النيل"};
  }
  void theStatementFromEachAccount() {
    QFETCH(QString, view);
    QFETCH(QString, property);
    QFETCH(QString, id);
    QFETCH(QString, options);
    QFETCH(QString, title);
    QFETCH(QStringList, words);
    m_navigator->pushScreen(view, {{property, stored("persons", id).toVariantMap()}});
    // The button can exist before the account has its figures, so the test waits for both before
    // opening the menu.
    QTRY_VERIFY(named("moreButton") && accountLoaded(id));
    click(named("moreButton"));
    waitForSheet();
    // Searched for inside the top route, because the account's screen is still there under the
    // sheet.
    click(named(options, topRoute()));
    QTRY_VERIFY(named("fullStatement", topRoute()));
    waitForSheet();
    click(named("fullStatement", topRoute()));
    const QString text = waitForPreview(title);
    QVERIFY2(!text.isEmpty(), "no statement was opened");
    // Worked out again by the repository instead of being read from the preview's own source. It
    // must not be 0, as a zero is easily found elsewhere in a statement and would prove little.
    const double balance = awaitTask(repo->recalculatePersonBalance(id));
    QVERIFY(balance != 0);
    words << "رصيد نهائي" << SmartFormatter::format(balance);
    for (const QString& each : words) QVERIFY2(PdfProbe::containsWords(text, each), qPrintable(each + "\n" + text));
    picture("statement_" + id);
    picturesOfPreview("statement_document_" + id);
  }

  // The journal of the day and its document read the same figures: a kept sale of 300, a sale of 500 returned in
  // full, a part-paid sale (40 cash, 50 credit), a credit sale of 200 less a returned tea, and a tea of
  // yesterday's cash sale returned: the day's returns, of its own sales and of yesterday's, on both.
  void theDailySummaryAgreesWithTheJournal() {
    m_navigator->pushScreen(QStringLiteral("DailySummaryReportView"));
    // The four figures are used by position further down: sales, purchases, expenses and net cash
    // flow. The export button must also be enabled before anything is read.
    QTRY_COMPARE(allNamed("figureValue").size(), 4);
    QTRY_VERIFY(named("exportDay") && named("exportDay")->isEnabled());
    QStringList figures;
    for (QQuickItem* label : allNamed("figureValue")) figures << label->property("text").toString();
    const QString sales = named("figureSubtitle")->property("text").toString();
    // Net of returns: 300 + 500 + 90 + 200 sold, less 500, 50 and 50 returned, leaves 490.
    QCOMPARE(figures.first(), QStringLiteral("490 ج.م"));
    // Cash is 300 + 40 less the 50 given back on yesterday's tea, so 290; the 500 sale and its
    // return cancel out. Credit is 50 + 200 less one tea at 50, so 200. Together they make the 490
    // above.
    QCOMPARE(sales, QStringLiteral("نقدي: 290 | آجل: 200"));
    // The sales tab's rows, those scrolled out of view too.
    QStringList badges;
    QStringList titles;
    for (const QVariantMap& row : rowsOf(QStringLiteral("journalRows"))) {
      titles << row.value("title").toString();
      badges << row.value("badge").toString();
    }
    // The full return, the tea from today's credit sale and the tea from yesterday's sale. With
    // the four sales of today they make the seven rows expected next; yesterday's sale itself is
    // not among them.
    QCOMPARE(badges.count(QStringLiteral("مرتجع")), 3);
    QCOMPARE(titles.size(), 7);
    picture("daily_journal");

    click(named("exportDay"));
    // Parentheses come out mirrored around right-to-left words: they are left out of the comparison.
    const QString text =
        waitForPreview(QStringLiteral("Daily_Summary_2026_5_10")).remove(QRegularExpression(QStringLiteral("[()]")));
    QVERIFY2(!text.isEmpty(), "no summary was opened");
    // The paper prints the screen's bar as a hyphen, and the extractor moves the cash figure after it.
    for (const QString& words :
         {QStringLiteral("إجمالي المبيعات ") + figures.first(), QStringLiteral("نقدي - 290"), QStringLiteral("آجل 200"),
          QStringLiteral("إجمالي المشتريات ") + figures.at(1), QStringLiteral("إجمالي المصروفات ") + figures.at(2),
          QStringLiteral("صافي التدفق النقدي الفعلي لليوم ") + figures.at(3), QStringLiteral("مرتجعات اليوم 3 فاتورة"),
          QStringLiteral("مرتجع كامل 500"), QStringLiteral("مرتجع جزئي 50")})
      QVERIFY2(PdfProbe::containsWords(text, words), qPrintable(words + "\n" + text));
    // Every row of the journal must have its number on paper. The '#' is dropped from a copy,
    // since the list is const and remove() changes the string it is called on.
    for (const QString& number : titles)
      QVERIFY2(PdfProbe::containsWords(text, QString(number).remove('#')), qPrintable(number));
    // 800 is what the two cash sales come to, 300 + 500, when the full return is not taken off.
    QVERIFY(!PdfProbe::containsWords(text, "800"));
    picturesOfPreview("daily_summary_document");
  }

  // Every document button's document, asked for through the controller its screen uses, opens (a report in the
  // preview, a roll in the receipt printer's preview) with the store's records in it and no error message.
  void everyDocumentOpens_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");  // of the preview; empty for a roll
    QTest::addColumn<QStringList>("words");
    // Words shared by the documents of the part-paid sale: the customer, the product and the total
    // of 9 x 10.
    const QStringList sale{"أحمد علي", "قلم جاف", "90"};
    QTest::newRow("sale invoice") << "sale invoice"
                                  << "Sale_Invoice_" << sale;
    QTest::newRow("sale receipt") << "sale receipt" << QString() << sale;
    QTest::newRow("customer's sale invoice") << "customer's sale invoice"
                                             << "Sale_Invoice_" << sale;
    QTest::newRow("customer's sale receipt") << "customer's sale receipt" << QString() << sale;
    QTest::newRow("customer statement") << "customer statement"
                                        << "Customer_Statement_"
                                        << QStringList{"كشف حساب عميل", "أحمد علي", "سجل المرتجعات"};
    QTest::newRow("customer invoices") << "customer invoices"
                                       << "Detailed_Sales_Report_" << sale;
    QTest::newRow("customer voucher") << "customer voucher" << QString() << QStringList{"أحمد علي", "100"};
    // 540 is the purchase after its return, not the 600 first bought.
    const QStringList bought{"شركة النيل", "شاي العروسة", "540"};
    QTest::newRow("purchase invoice") << "purchase invoice"
                                      << "Purchase_Invoice_" << bought;
    QTest::newRow("purchase receipt") << "purchase receipt" << QString() << bought;
    QTest::newRow("supplier statement") << "supplier statement"
                                        << "Supplier_Statement_" << QStringList{"كشف حساب مورد", "شركة النيل", "340"};
    QTest::newRow("supplier invoices") << "supplier invoices"
                                       << "Detailed_Purchases_Report_" << bought;
    QTest::newRow("customer balances") << "customer balances"
                                       << "Balances_Report_" << QStringList{"تقرير أرصدة العملاء", "أحمد علي"};
    QTest::newRow("vault report") << "vault report"
                                  << "Vault_Report_" << QStringList{"تقرير العمليات المالية"};
    QTest::newRow("expenses report") << "expenses report"
                                     << "Expenses_Report_" << QStringList{"كهرباء", "25"};
    QTest::newRow("transaction receipt") << "transaction receipt"
                                         << "Transaction_Receipt_" << QStringList{"أحمد علي", "100"};
    QTest::newRow("thermal voucher") << "thermal voucher" << QString() << QStringList{"أحمد علي", "100"};
    QTest::newRow("analytics") << "analytics"
                               << "analytics_report_" << QStringList{"تقرير النظام الشامل", "أكبر العملاء", "أحمد علي"};
    QTest::newRow("supplier profit") << "supplier profit"
                                     << "Supplier_Sales_Profits_" << QStringList{"شاي العروسة"};
    QTest::newRow("stock count") << "stock count"
                                 << "Inventory_Report" << QStringList{"شاي العروسة", "قلم جاف"};
  }
  void everyDocumentOpens() {
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QStringList, words);
    QStringList messages;
    // Listens from before the request, so that a message shown briefly while the document is made
    // is still caught.
    QObject::connect(m_navigator, &Navigator::snackbarChanged, this, [this, &messages] {
      if (QQuickItem* shown = m_navigator->snackbar()) messages << shown->property("message").toString();
    });
    ask(name);
    const QString text = title.isEmpty() ? printedRoll() : waitForPreview(title);
    // The lambda holds a reference to the local `messages`, and a failed check returns from the
    // function at once. The connection is therefore cut before the first check.
    QObject::disconnect(m_navigator, &Navigator::snackbarChanged, this, nullptr);
    // Checked before the text, so that when a document fails to open the failure shows the message
    // the user was given.
    QCOMPARE(messages, QStringList());
    QVERIFY2(!text.isEmpty(), qPrintable(name + ": no document was opened"));
    for (const QString& each : words) QVERIFY2(PdfProbe::containsWords(text, each), qPrintable(each + "\n" + text));
  }

  // The purchase invoice, its roll receipt and a ledger row's voucher print the balance their record stored, and
  // nothing in its place: not without a stored one (a purchase or a row written before they were stored, while
  // today's balance is another), and not while the store does not show balances on invoices.
  void documentsPrintTheStoredBalanceOnly_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("balance");
    const QStringList none;
    // Both purchase documents get the same three cases but word the remaining balance differently.
    // The stored figures are 0 before the purchase and 540 after it.
    for (const auto& [document, after] : {std::pair{"purchase invoice", "الرصيد الكلي المتبقي 540"},
                                          std::pair{"purchase receipt", "الرصيد المتبقي 540"}}) {
      const QString name = QString::fromUtf8(document);
      QTest::newRow(qPrintable(name + ": stored"))
          << name << "stored" << true << QStringList{"الرصيد السابق 0", QString::fromUtf8(after)};
      QTest::newRow(qPrintable(name + ": none stored")) << name << "old" << true << none;
      QTest::newRow(qPrintable(name + ": not shown")) << name << "stored" << false << none;
    }
    // Only the label is listed here; the amount is added in the test from the row's own stored
    // balance.
    QTest::newRow("voucher: stored") << "voucher"
                                     << "stored" << true << QStringList{"المديونية المتبقية"};
    QTest::newRow("voucher: none stored") << "voucher"
                                          << "old" << true << none;
    QTest::newRow("voucher: not shown") << "voucher"
                                        << "stored" << false << none;
  }
  void documentsPrintTheStoredBalanceOnly() {
    QFETCH(QString, document);
    QFETCH(QString, record);
    QFETCH(bool, shown);
    QFETCH(QStringList, balance);
    // A purchase of 40 x 25 = 1000 and, below, a payment of 30, both without any balance fields:
    // the "old" records. They stay in the store afterwards and match purchase() and payment(),
    // which is why this test is declared last.
    seed("purchases", {{{"id", "old-purchase"},
                        {"supplier_id", "s1"},
                        {"total", 1000},
                        {"amount_paid", 0},
                        {"payment_type", "credit"},
                        {"reference_number", "OLD-1"},
                        {"date", "2026-05-01T09:00:00"}}});
    seed("purchase_items", {{{"id", "old-line"},
                             {"purchase_id", "old-purchase"},
                             {"product_id", "tea"},
                             {"product_name", "شاي العروسة"},
                             {"cost_price", 25},
                             {"quantity", 40}}});
    seed("vault_transactions", {{{"id", "old-row"},
                                 {"type", "payment"},
                                 {"title", "دفعة قديمة"},
                                 {"amount", 30},
                                 {"person_id", "c1"},
                                 {"date", "2026-05-01T09:00:00"}}});
    m_settings->toggleShowCurrentBalanceInInvoice(shown);
    QString text;
    if (document == u"voucher") {
      // Starts from the old row, and only a "stored" case replaces it with a payment of the same
      // customer that has a balance_after.
      VaultTransactionModel row = VaultTransactionModel::fromMap(stored("vault_transactions", "old-row"));
      for (const QJsonObject& each : cachedTable("vault_transactions"))
        if (record == u"stored" && each.value("type").toString() == u"payment" &&
            each.value("person_id").toString() == u"c1" && each.contains("balance_after"))
          row = VaultTransactionModel::fromMap(each);
      // Makes sure the intended record was picked, before its balance is read on the next line.
      QVERIFY(row.balanceAfter.has_value() == (record == u"stored"));
      // An empty list means that no balance may appear, so the amount is added only where one is
      // expected.
      if (!balance.isEmpty()) balance << SmartFormatter::format(*row.balanceAfter);
      awaitTask(ServiceLocator::find<FinanceController>()->printTransactionReceipt(row));
      text = waitForPreview(QStringLiteral("Transaction_Receipt_"));
      // The customer's name shows that this voucher was really printed and read; otherwise the
      // checks for missing words would pass on an empty text.
      QVERIFY(PdfProbe::containsWords(text, "أحمد علي"));
    } else {
      PurchaseModel purchase = PurchaseModel::fromMap(stored("purchases", "old-purchase"));
      // Besides the old purchase the store has just the one made in initTestCase, so any other id
      // is the one with stored balances.
      for (const QJsonObject& each : cachedTable("purchases"))
        if (record == u"stored" && each.value("id").toString() != u"old-purchase")
          purchase = PurchaseModel::fromMap(each);
      QVERIFY(purchase.previousBalance.has_value() == (record == u"stored"));
      PurchasesController& purchases = *ServiceLocator::find<PurchasesController>();
      if (document == u"purchase invoice") {
        awaitTask(purchases.printInvoice(purchase));
        text = waitForPreview(QStringLiteral("Purchase_Invoice_"));
      } else {
        awaitTask(purchases.printThermalInvoice(purchase));
        text = printedRoll();
      }
      QVERIFY2(PdfProbe::containsWords(text, "شركة النيل"), qPrintable(text));
    }
    QVERIFY2(!text.isEmpty(), "nothing was printed");
    for (const QString& words : balance)
      QVERIFY2(PdfProbe::containsWords(text, words), qPrintable(words + "\n" + text));
    // With no balance expected, none of the labels may appear, whether the record has no balance
    // or the setting hides it.
    if (balance.isEmpty())
      for (const char* words : {"الرصيد السابق", "الرصيد المتبقي", "المديونية المتبقية"})
        QVERIFY2(!PdfProbe::containsWords(text, words), qPrintable(QString::fromUtf8(words) + "\n" + text));
  }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the class.
QTEST_MAIN(DocumentsFromTheScreensTest)
#include "tst_documents_from_the_screens.moc"
