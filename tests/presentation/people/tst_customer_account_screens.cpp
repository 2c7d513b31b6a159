/*
 * Drives the customer account screen in a real window over one generated store and checks both
 * what is on screen and what was written. The store and the controllers are built once in
 * initTestCase, so sales, payments and returns stay for the tests that follow, and tests that
 * write compare with figures they read beforehand. A test opens a customer by id, which pushes the
 * screen and waits until that customer's controller has loaded, then works the routes on top by
 * their object names. Ledger rows and stock are read back from the cached tables, while prints
 * land in a recorder that stands in for both document interfaces. After each test the routes are
 * closed and the settings, profile and look put back, but not the data.
 */
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QtTest>

#include "core/service_locator.h"
#include "data/database/sqlite_connection.h"
#include "presentation/frame/main_controller.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/root_window.h"
#include "presentation/frame/view_files.h"
#include "presentation/people/accounts/customer_account_rules.h"
#include "presentation/people/accounts/customer_accounts.h"
#include "presentation/people/accounts/customer_details_controller.h"
#include "presentation/people/accounts/customer_documents.h"
#include "presentation/people/accounts/ledger_entry_form.h"
#include "presentation/sales/pos/sales_controller.h"
#include "presentation/sales/printing/sale_documents.h"
#include "presentation/sales/returns/partial_return_dialog_state.h"
#include "repository_fixture.h"
#include "screen_fixture.h"
#include "store_generator.h"

namespace {

// The ledgers' two colours in the light look (AppTheme.ledgerRaises, AppTheme.ledgerLowers).
const char* const kRaises = "#DC2626";
const char* const kLowers = "#059669";

// What the account hands over to be printed, in place of the printer.
struct RecordedDocuments : CustomerDocuments, SaleDocuments {
  int vouchers = 0;
  // One entry for each statement asked for, with no value for the whole history. The recorder
  // lives as long as the suite, so statementPeriods clears this list before it counts.
  QList<std::optional<Period>> statements;
  // One element for each print request, holding that request's invoices: the outer size counts
  // requests, the inner one invoices.
  QList<QList<InvoiceWithLines>> chosen;
  // The co_return makes this a coroutine that finishes without waiting for anything, so whoever
  // awaits it carries on as if the document had been shown.
  QCoro::Task<> showStatement(PersonModel, std::optional<Period> period, AccountStatement) override {
    statements << period;
    co_return;
  }
  QCoro::Task<> showSelectedInvoices(PersonModel, QList<InvoiceWithLines> invoices) override {
    chosen << invoices;
    co_return;
  }
  QCoro::Task<> printVoucher(QString, std::optional<double>, VaultTransactionModel) override {
    ++vouchers;
    co_return;
  }
  // Finishes at once and keeps no record: the tests here look only at whether the single-sale
  // print buttons are there.
  QCoro::Task<> showInvoice(std::optional<PersonModel>, QList<SaleItemModel>, SaleModel,
                            std::optional<double>) override {
    co_return;
  }
  QCoro::Task<> printReceipt(std::optional<PersonModel>, QList<SaleItemModel>, std::optional<double>,
                             SaleModel) override {
    co_return;
  }
};

// The stored balance is 0 whatever the opening balance is. The figures balanceCard expects, such
// as 50 of credit for an opening balance of -50, therefore have to be worked out from the opening
// balance.
QJsonObject customer(const QString& id, const QString& name, double openingBalance) {
  return {{"id", id}, {"name", name}, {"type", "customer"}, {"opening_balance", openingBalance}, {"balance", 0}};
}

// The id doubles as the name and ends the barcode, so products with different ids also differ in
// both.
QJsonObject product(const QString& id, double stock, double price) {
  return {{"id", id},       {"name", id},        {"price", price},         {"cost_price", 1},
          {"stock", stock}, {"category", "عام"}, {"conversion_factor", 1}, {"barcode", "622" + id}};
}

// Belongs to the customer "rows" whatever is passed. The amount is the stored one, whose sign may
// differ from the one on screen: a refund of -30 is shown as + 30.
QJsonObject ledgerRow(const QString& id, const QString& type, double amount, const QString& title,
                      bool archived = false, const QString& invoice = {}) {
  QJsonObject row{{"id", id},
                  {"type", type},
                  {"amount", amount},
                  {"title", title},
                  {"person_id", "rows"},
                  {"date", "2026-11-02T10:00:00"},
                  {"is_deleted", archived}};
  // Without an invoice the key is left out altogether, instead of being stored as an empty text.
  if (!invoice.isEmpty()) row.insert("invoice_id", invoice);
  return row;
}

// Goes through SaleModel and toMap, so the seeded row has the keys and formats the model itself
// writes. The sale belongs to "rows" and no lines are seeded with it.
QJsonObject sale(const QString& id, int serial, bool returned, bool archived, const QString& payment = "cash") {
  SaleModel made;
  made.id = id;
  made.serialNumber = serial;
  made.customerId = QStringLiteral("rows");
  made.date = DateTime::fromQDateTime(QDateTime(QDate(2026, 11, 1), QTime(9, 0)));
  made.total = 40;
  // A cash sale is paid in full, 40 of 40; with another payment type nothing is paid and the whole
  // 40 is left open.
  made.amountPaid = payment == u"cash" ? 40 : 0;
  made.paymentType = payment;
  made.itemsCount = 2;
  made.isReturn = returned;
  made.isDeleted = archived;
  return made.toMap();
}

}  // namespace

// The customer account screen on a generated shop with the real controllers, opened through the navigator: the
// balance card's thresholds, the ledger's signs and archived rows, the sale sheet's actions by state, the payment
// dialog's amounts and dates, one write for two quick taps, a failed return that keeps its dialog, a line returned
// in part from the sale's sheet, a new sale at the point of sale, privacy, rights, and pictures of a long ledger in
// both looks.
class CustomerAccountScreensTest : public QObject, public RepositoryFixture, public ScreenFixture {
  Q_OBJECT

  RecordedDocuments m_documents;
  // This and the two pointers below are null until initTestCase creates the objects with the test
  // as their parent, which then frees them.
  MainController* m_tabs = nullptr;
  SalesController* m_sales = nullptr;
  CustomerAccounts* m_accounts = nullptr;
  // The first generated customer, used where a test needs many ledger rows and a sale with many
  // lines.
  QString m_longLedger;

  // The id must be in the cached persons, since the row is dereferenced without a check. The
  // screen appears before its data, so the second wait is what lets callers read the controller.
  // When a wait fails, the macro by default returns from this helper only and the calling test
  // goes on.
  void open(const QString& id) {
    m_navigator->pushScreen(QStringLiteral("CustomerDetailsView"),
                            {{"customer", cached("persons", id)->toVariantMap()}});
    QTRY_VERIFY(named("accountTabs"));
    QTRY_VERIFY(m_accounts->find(id) && !m_accounts->find(id)->isLoading());
  }
  // Dereferences the lookup, so it is only for a customer that open() has already loaded.
  CustomerDetailsController& controller(const QString& id) { return *m_accounts->find(id); }
  // The customer's rows that are not archived, in the order of the cached table. paymentDialog
  // relies on that order when it takes the last one as the row just written.
  QList<VaultTransactionModel> rowsOf(const QString& id) {
    QList<VaultTransactionModel> rows;
    for (const QJsonObject& row : cachedTable("vault_transactions"))
      if (row.value("person_id").toString() == id && !row.value("is_deleted").toBool())
        rows << VaultTransactionModel::fromMap(row);
    return rows;
  }
  // Reads the texts at the moment of the call without waiting, so the list must already be filled.
  QStringList texts(const QString& name) {
    QStringList found;
    for (QQuickItem* item : allNamed(name)) found << item->property("text").toString();
    return found;
  }
  // Opens the sale card of that title once the list shows it (its own click handler: a click may land while the
  // list still lays out).
  void openSaleCard(const QString& title) {
    // Filled by the lambda below, which searches again on each try of the wait, because the list
    // may create its cards late. Should two cards share a title, the last one found is opened.
    QQuickItem* found = nullptr;
    const auto find = [this, &title, &found] {
      for (QQuickItem* card : allNamed("saleCard"))
        if (card->property("title").toString() == title) found = card;
      return found != nullptr;
    };
    QTRY_VERIFY(find());
    // Emits the card's signal directly, so the card's position and the list's scrolling do not
    // matter.
    QVERIFY(QMetaObject::invokeMethod(found, "clicked"));
    waitForSheet();
  }
  // Tab 0 is the ledger and tab 1 the sales. Setting the index avoids a click on the tab strip.
  void showLedger() { named("accountTabs")->setProperty("currentIndex", 0); }
  void showSales() { named("accountTabs")->setProperty("currentIndex", 1); }
  // The amount field is looked for in the top route, so the wait ends only once the dialog is over
  // the account screen.
  void openPayment() {
    click(named("payButton"));
    QTRY_VERIFY(named("amountField", topRoute()));
  }
  // The statement options, from the more-actions sheet.
  void openStatementOptions() {
    click(named("moreButton"));
    waitForSheet();
    click(named("statementAction", topRoute()));
    // An item of the options themselves shows that they are on top; only then does the wait below
    // concern them and not the more-actions sheet.
    QTRY_VERIFY(named("periodStatement", topRoute()));
    waitForSheet();
  }
  void openPicker() {
    openStatementOptions();
    click(named("pickInvoices", topRoute()));
    QTRY_VERIFY(named("pickerList", topRoute()));
    waitForSheet();
  }
  double stockOf(const QString& id) { return cached("products", id)->value("stock").toDouble(); }
  // Has the repository work the balance out again, so it can be held against the controller's
  // figure, which may come from what the screen has loaded.
  double storedBalance(const QString& id) { return awaitTask(repo->recalculatePersonBalance(id)); }
  // Reads the first line only, which is enough for the sales of sellAndOpen, as they have one
  // line. The sale needs an id and at least one line.
  double returnedOf(const SaleModel& sale) { return awaitTask(repo->getSaleItems(*sale.id)).at(0).returnedQuantity; }
  // 4 tea at 25 sold to "buyer" at the point of sale, and that sale's sheet opened on its account.
  void sellAndOpen(SaleModel& sold, const QString& payment = QStringLiteral("credit")) {
    // Products and customers are loaded first, because the cart is filled from the loaded
    // catalogue and the customer is chosen among those of the point of sale. Loading again also
    // brings in the stock that earlier sales left.
    awaitTask(m_sales->catalogue()->loadProducts());
    awaitTask(m_sales->saleCustomers()->loadCustomers());
    // The catalogue also holds the generated products, so the tea is picked by its id.
    for (const ProductModel& each : m_sales->catalogue()->products())
      if (each.id == u"tea") m_sales->addToCart(each);
    m_sales->setQuantity(0, 4);
    m_sales->setSelectedCustomer(PersonModel::fromMap(*cached("persons", "buyer")));
    m_sales->setPaymentType(payment);
    // A refused sale becomes an empty one without an id, so the check below stops here and the
    // card's title is not built from a sale that was not written.
    sold = awaitTask(m_sales->completeSale()).value_or(SaleModel{});
    QVERIFY(sold.id);
    open("buyer");
    showSales();
    openSaleCard(QStringLiteral("فاتورة ") + sold.displayInvoiceNumber());
    // The sheet can be up before its lines are. One return button means the single line has
    // arrived and the caller can click it.
    QTRY_COMPARE(allNamed("returnPart", topRoute()).size(), 1);
  }
  void openPartialReturn() {
    click(named("returnPart", topRoute()));
    QTRY_VERIFY(named("returnTitle", topRoute()));
  }
  // Makes the account an employee of "boss" who has just these permissions. The plain profile that
  // cleanup puts back names no role, and the other tests write under it.
  void grant(const QJsonObject& permissions) {
    m_account->setProfile({{"id", "me"}, {"role", "employee"}, {"owner_id", "boss"}, {"permissions", permissions}});
  }

 private slots:
  // Runs once for the whole suite. The store is filled before the controllers are made, and the
  // window comes last, when the services its screens ask for are registered.
  void initTestCase() {
    // Set before the first date is converted, since days and midnights are read in local time. A
    // zone given from outside is kept.
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", "Africa/Cairo");
    prepareScreens();
    setUpRepository();
    resetRepository();
    // Ninety sales over three customers give the first one the long ledger: the tests ask for more
    // than five ledger rows, more than three sales and one sale of more than five lines.
    const GeneratedStore shop = generateStore(
        *db,
        StoreSize{
            .products = 40, .customers = 3, .suppliers = 1, .sales = 90, .purchases = 2, .expenses = 2, .months = 3});
    m_longLedger = shop.customerIds.first();
    // Each customer serves one purpose. 0.0005 and 0.002 lie on either side of the limit for being
    // settled, "pay" starts at 100 so that a payment of 25 leaves 75, and "buyer" starts at 0 for
    // the sales made during the tests.
    seed("persons",
         {customer("settled", "Settled", 0.0005), customer("credit", "Credit", -50), customer("owing", "Owing", 0.002),
          customer("rows", "Rows", 0), customer("pay", "Payer", 100), customer("buyer", "Buyer", 0)});
    // A stock of 30 is enough for the tests that sell 4 tea each and leave their sales, or parts
    // of them, in the store.
    seed("products", {product("tea", 30, 25)});
    // Both 30s are deliberate: the refund is stored as -30 and shown as + 30, the payment is
    // stored as 30 and shown with a minus. A sign copied straight from the amount would get both
    // wrong. Only the refund names an invoice, and only the last row is archived.
    seed("vault_transactions",
         {ledgerRow("r1", "sale_return", -30, "مرتجع مبيعات فاتورة 17", false, "returned"),
          ledgerRow("r2", "payment", 30, "قبض من العميل: Rows"), ledgerRow("r3", "debt_decrease", 12, "تسوية"),
          ledgerRow("r4", "payment", 8, "قبض من العميل: Rows - نقداً", true)});
    // One sale for each state that the sheet tells apart: live on credit, returned, archived.
    seed("sales", {sale("live", 501, false, false, "credit"), sale("returned", 502, true, false),
                   sale("archived", 503, false, true)});
    setUpServices(this);
    m_tabs = ServiceLocator::put(new MainController(this));
    ServiceLocator::put(repo.get());
    // The tabs pointer is copied into the services here, so the controller for it has to exist by
    // now. The right to sell is handed over as a function that asks the account when called, so a
    // later grant() counts without a new controller.
    m_sales = ServiceLocator::put(new SalesController(
        SalesServices{.repository = *repo,
                      .settings = m_settings.get(),
                      .maySell = [this] { return m_account->auth.hasPermission(QStringLiteral("sales")); },
                      .currency = m_currency.get(),
                      .documents = &m_documents,
                      .navigator = m_navigator,
                      .tabs = m_tabs},
        this));
    // Gets a function that builds a person's controller. The tests reach the result through
    // find(id), which gives null for as long as there is none.
    m_accounts = ServiceLocator::put(new CustomerAccounts(
        [this](PersonModel person) {
          // The one recorder fills both roles, invoices through its SaleDocuments base and
          // statements through its CustomerDocuments base. Rights are asked for at each call, as
          // for the sales.
          return new CustomerDetailsController(
              CustomerServices{.repository = *repo,
                               .settings = m_settings.get(),
                               .may = [this](const QString& right) { return m_account->auth.hasPermission(right); },
                               .invoices = &m_documents,
                               .documents = &m_documents,
                               .navigator = m_navigator},
              std::move(person));
        },
        this));
    // A placeholder is the root, and the tests push the account screen over it: depth 0 is the
    // root alone and depth 1 the account without a dialog or sheet. All tests share this window.
    QVERIFY(showWindow(QStringLiteral("ScreenPlaceholder"), {1280, 860}));
  }

  // Runs before each data row, not just each test function, and pairs with the warning check at
  // the end of cleanup.
  void init() { failOnQmlWarnings(); }

  // Qt Test runs this after a failed test too, so a dialog left open or a setting left on does not
  // spill over into the next one. The warnings are checked last, after the screens have closed and
  // the settings have changed back.
  void cleanup() {
    closeScreens();
    // Takes the state wanted instead of flipping it, so it also suits tests that left privacy off.
    m_settings->togglePrivacyMode(false);
    m_settings->toggleShowDeletedTransactions(false);
    m_account->setProfile({{"id", "me"}});
    // The ledger colours that balanceCard and ledgerRows compare are those of the light look.
    setDark(false);
    expectNoWarnings();
  }

  void cleanupTestCase() { closeWindow(); }

  // The third card by the balance's thresholds; the figure above it and the card read in one colour: the ledgers'
  // "raises" colour while something is owed, their "lowers" colour otherwise.
  void balanceCard_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("owed");
    // Still below the limit: the customer counts as settled although the balance is not exactly 0.
    QTest::newRow("0.0005 is settled") << "settled"
                                       << "الرصيد"
                                       << "0" << false;
    // Above the limit, so the label and colour say that money is owed, while the shown figure is
    // rounded to 0. The label has to follow the balance itself and not the rounded text.
    QTest::newRow("0.002 is owed") << "owing"
                                   << "عليه (متبقي)"
                                   << "0" << true;
    // The minus goes into the wording: the card says credit and shows 50 without a sign.
    QTest::newRow("-50 is credit") << "credit"
                                   << "له (رصيد دائن)"
                                   << "50" << false;
  }
  void balanceCard() {
    QFETCH(QString, id);
    QFETCH(QString, label);
    QFETCH(QString, value);
    QFETCH(bool, owed);
    open(id);
    QQuickItem* card = named("balanceCard");
    QCOMPARE(card->property("label").toString(), label);
    // Only the start is compared, as more text may follow the figure.
    QVERIFY(card->property("value").toString().startsWith(value));
    const QColor tone(owed ? kRaises : kLowers);
    QCOMPARE(named("balanceText")->property("color").value<QColor>(), tone);
    QCOMPARE(card->property("tone").value<QColor>(), tone);
  }

  // Signs and colours follow what a row does to the balance: the refund paid out raises what the customer owes, the
  // payment and the debt decrease lower it. A refund titled after its sale reads as a refund; an archived row has no
  // buttons.
  void ledgerRows() {
    // Without this setting the archived payment would be missing and the list would stop at three
    // rows.
    m_settings->toggleShowDeletedTransactions(true);
    open("rows");
    showLedger();
    QTRY_COMPARE(allNamed("ledgerRow").size(), 4);
    // Keyed by the shown text, which works because the four texts differ: the two amounts of 30
    // have opposite signs.
    QMap<QString, QColor> amounts;
    for (QQuickItem* amount : allNamed("rowAmount"))
      amounts.insert(amount->property("text").toString(), amount->property("color").value<QColor>());
    // U+202A and U+202C wrap the amount so that its sign stays on the left within right-to-left
    // text. They are part of the item's text and so needed for an equal comparison, as is the true
    // minus sign U+2212 in place of a hyphen.
    const auto isolated = [](const QString& text) { return QChar(0x202A) + text + QChar(0x202C); };
    QCOMPARE(amounts.value(isolated(QStringLiteral("+ 30"))), QColor(kRaises));
    QCOMPARE(amounts.value(isolated(QStringLiteral("\u2212 30"))), QColor(kLowers));
    QCOMPARE(amounts.value(isolated(QStringLiteral("\u2212 12"))), QColor(kLowers));
    QVERIFY(amounts.contains(isolated(QStringLiteral("\u2212 8"))));  // archived: grey
    // The refund's stored title ends in its invoice number, which the row leaves out; the archived
    // payment gets a mark after its rewritten title.
    const QStringList titles = texts("rowTitle");
    QVERIFY(titles.contains("مرتجع مبيعات"));
    QVERIFY(titles.contains("سداد نقدى (ملغاة)"));
    for (QQuickItem* row : allNamed("ledgerRow")) {
      const bool archived = row->property("archived").toBool();
      // Searches inside this row only, and null means the button was not created. The refund has
      // print alone, the live payment and the debt decrease have print and archive, and the
      // archived payment has neither.
      QCOMPARE(named("printRow", row) != nullptr, !archived);
      // The refund row is owned by its sale: never archived from here.
      const bool owned = row->property("title").toString() == u"مرتجع مبيعات";
      QCOMPARE(named("archiveRow", row) != nullptr, !archived && !owned);
    }
  }

  void titleRule_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("detail");
    // The text after the customer's name and the dash is the note, and it becomes the detail; the
    // fixed opening and the name are dropped.
    QTest::newRow("payment with notes") << "payment"
                                        << "قبض من العميل: Rows - نقداً"
                                        << "سداد نقدى"
                                        << "نقداً";
    QTest::newRow("payment without notes") << "payment"
                                           << "قبض من العميل: Rows"
                                           << "سداد نقدى"
                                           << "";
    // The wording with its brackets stays whole, and only the colon and the name after it go.
    QTest::newRow("discount") << "discount"
                              << "خصم مسموح به (تسوية): Rows"
                              << "خصم مسموح به (تسوية)"
                              << "";
    QTest::newRow("a sale") << "sale"
                            << "فاتورة مبيعات 12"
                            << "فاتورة مبيعات"
                            << "";
    QTest::newRow("a refund names its sale") << "sale_return"
                                             << "مرتجع مبيعات فاتورة 9"
                                             << "مرتجع مبيعات"
                                             << "";
    // The row's type decides here: a refund gets the same main title however its stored title is
    // worded.
    QTest::newRow("a refund titled as a sale") << "sale_return"
                                               << "استرجاع مبيعات 9"
                                               << "مرتجع مبيعات"
                                               << "";
    // A number behind # is kept as the detail, together with the #, unlike the bare sale number
    // above, which is dropped.
    QTest::newRow("a number after #") << "other"
                                      << "تسوية #44"
                                      << "تسوية"
                                      << "#44";
  }
  // Asks the rule directly with a row that has just a type and a title, so no screen is opened.
  void titleRule() {
    QFETCH(QString, type);
    QFETCH(QString, title);
    QFETCH(QString, main);
    QFETCH(QString, detail);
    VaultTransactionModel row;
    row.type = type;
    row.title = title;
    // The name has to match the one inside the stored titles, as the rule can only cut off a name
    // it is given.
    const CustomerAccountRules::RowTitle read = CustomerAccountRules::rowTitle(row, QStringLiteral("Rows"));
    QCOMPARE(read.main, main);
    QCOMPARE(read.detail, detail);
  }

  // The sheet offers prints while a sale is not archived, edit and return while it is neither returned nor archived;
  // the card's delete button stands where a cancellation can be written, as edit and return do.
  void saleSheetActions_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("prints");
    QTest::addColumn<bool>("edits");
    // The titles carry the state as well: a returned sale has another first word and an archived
    // one a bracketed mark. The card is looked up by its full title, so a wrong prefix ends in a
    // timed-out wait.
    QTest::newRow("live credit") << "فاتورة 501"
                                 << "آجل" << true << true;
    QTest::newRow("returned") << "مرتجع 502"
                              << "مرتجع" << true << false;
    QTest::newRow("archived") << "[ملغاة] فاتورة 503"
                              << "ملغاة" << false << false;
  }
  void saleSheetActions() {
    QFETCH(QString, title);
    QFETCH(QString, state);
    QFETCH(bool, prints);
    QFETCH(bool, edits);
    m_settings->toggleShowDeletedTransactions(true);
    open("rows");
    showSales();
    // Three holds because failedReturnKeepsItsDialog, which gives this customer a fourth sale, is
    // declared further down and Qt Test runs the functions in the order of their declaration.
    QTRY_COMPARE(allNamed("saleCard").size(), 3);
    // Checks the card before its sheet covers it. If no card has the title nothing is compared
    // here, but openSaleCard then fails on the same title.
    for (QQuickItem* card : allNamed("saleCard"))
      if (card->property("title").toString() == title) QCOMPARE(named("deleteSale", card) != nullptr, edits);
    openSaleCard(title);
    QCOMPARE(named("saleState", topRoute())->property("text").toString(), state);
    QCOMPARE(named("a4Button", topRoute()) != nullptr, prints);
    QCOMPARE(named("thermalButton", topRoute()) != nullptr, prints);
    QCOMPARE(named("editSaleButton", topRoute()) != nullptr, edits);
    QCOMPARE(named("returnSaleButton", topRoute()) != nullptr, edits);
  }

  // A sale of the generated shop lists every line it was written with; in a short window the sheet scrolls down to
  // its last line instead of cutting it off.
  void generatedSaleShowsItsLines() {
    // Makes the window low enough for a long sale to overflow its sheet.
    m_window->resize(1024, 600);
    // A failed check returns early, and the guard still gives the shared window its size back for
    // the tests that follow.
    const auto restore = qScopeGuard([this] { m_window->resize(1280, 860); });
    open(m_longLedger);
    showSales();
    QTRY_VERIFY(allNamed("saleCard").size() > 3);
    // The card's text begins with the count, so its first word is the number of lines. A text
    // without a leading number counts as 0.
    const auto itemsOf = [](QQuickItem* card) {
      return card->property("items").toString().section(u' ', 0, 0).toInt();
    };
    QQuickItem* longest = nullptr;
    // Takes the first of the cards with the most lines, since an equal count does not replace it.
    for (QQuickItem* card : allNamed("saleCard"))
      if (!longest || itemsOf(card) > itemsOf(longest)) longest = card;
    const int items = itemsOf(longest);
    // A condition on the generated data and not on the screen: with a short sale, the scrolling
    // below would have nothing to show.
    QVERIFY2(items > 5, "the generated customer has a sale long enough to overflow the sheet");
    openSaleCard(longest->property("title").toString());
    // The lines arrive after the sheet opens, hence the wait; the count promised on the card is
    // the measure.
    QTRY_COMPARE(allNamed("saleLine", topRoute()).size(), items);
    QVERIFY(!named("noLines", topRoute()));
    QQuickItem* scroller = named("saleSheetScroller", topRoute());
    // The furthest the content can scroll. For example, content 700 high in a scroller of 500
    // gives 200, and at that position the last line touches the lower edge.
    const qreal overflow = scroller->property("contentHeight").toReal() - scroller->height();
    QVERIFY(overflow > 0);
    scroller->setProperty("contentY", overflow);
    QQuickItem* last = allNamed("saleLine", topRoute()).last();
    // The line sits in the moving content and the scroller does not, so both are brought into
    // scene coordinates before they are compared. The line must lie wholly inside, not just
    // overlap.
    const QRectF shown = scroller->mapRectToScene(QRectF(0, 0, scroller->width(), scroller->height()));
    const QRectF line = last->mapRectToScene(QRectF(0, 0, last->width(), last->height()));
    QVERIFY(shown.contains(line));
    // The scroller itself could reach below the window, in which case a line inside it would still
    // be out of sight.
    QVERIFY(line.bottom() <= m_window->height());
    // Every line's return button stands in one column, whatever its texts' widths.
    const QList<QQuickItem*> returns = allNamed("returnPart", topRoute());
    // With a single button the comparison below would hold without proving anything.
    QVERIFY(returns.size() > 1);
    for (QQuickItem* button : returns) QCOMPARE(button->mapToScene({}).x(), returns.first()->mapToScene({}).x());
  }

  // " 25 " is read as 25; blank and 0 are refused and keep the dialog; a picked day is stored at its midnight; two
  // quick taps on confirm write one row.
  void paymentDialog() {
    open("pay");
    // Counted first because the data outlives each test; the refusals must leave this number as it
    // is.
    const qsizetype before = rowsOf("pay").size();
    for (const QString& refused : {QString(), QStringLiteral("0")}) {
      openPayment();
      type(named("amountField", topRoute()), refused);
      click(named("confirmButton", topRoute()));
      QTRY_VERIFY(m_navigator->hasSnackbar());
      QVERIFY(named("amountField", topRoute()));
      // A message left over would satisfy the next round's wait before that round had been
      // refused.
      m_navigator->closeAllSnackbars();
      m_navigator->closeTopRoute();
      QTRY_COMPARE(m_navigator->depth(), 1);
    }
    QCOMPARE(rowsOf("pay").size(), before);

    openPayment();
    // The calendar opens as a route of its own over the payment. A dialog on top without an amount
    // field is how the next line knows it has arrived.
    click(named("dateRow", topRoute()));
    QTRY_VERIFY(named("dialogCard", topRoute()) && !named("amountField", topRoute()));
    // Closes the calendar with a day as its answer, which stands for picking that day; the payment
    // dialog is on top again and shows it.
    m_navigator->closeTopRoute(QStringLiteral("2026-03-08"));
    QTRY_COMPARE(named("dateText", topRoute())->property("text").toString(), QStringLiteral("2026/03/08"));
    type(named("amountField", topRoute()), QStringLiteral(" 25 "));
    // Looked up once before the taps, because after the first one the dialog may already be on its
    // way out.
    QQuickItem* confirm = named("confirmButton", topRoute());
    click(confirm);
    click(confirm);
    QTRY_COMPARE(m_navigator->depth(), 1);
    const QList<VaultTransactionModel> rows = rowsOf("pay");
    QCOMPARE(rows.size(), before + 1);
    const VaultTransactionModel& written = rows.last();
    QCOMPARE(written.amount, 25.0);
    QCOMPARE(written.date.toQDateTime(), QDateTime(QDate(2026, 3, 8), QTime(0, 0)));
    // The opening 100 less one payment of 25. A second write would have left 50.
    QCOMPARE(controller("pay").currentBalance(), 75.0);
  }

  // The discount's and the debt increase's checks, in the dialog's order.
  void entryRefusals_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("message");
    QTest::newRow("discount abc") << "discount"
                                  << "abc"
                                  << ""
                                  << "يرجى إدخال قيمة صحيحة للخصم";
    QTest::newRow("discount -5") << "discount"
                                 << "-5"
                                 << ""
                                 << "يرجى إدخال قيمة صحيحة للخصم";
    // The amount is valid here, so the check of the reason is reached, and three blanks count as
    // no reason.
    QTest::newRow("debt blank reason") << "debt"
                                       << "50"
                                       << "   "
                                       << "يرجى كتابة سبب زيادة المديونية";
    // Both the amount and the reason are wrong, and the message about the amount has to win.
    QTest::newRow("debt amount first") << "debt"
                                       << "x"
                                       << ""
                                       << "يرجى إدخال مبلغ صحيح";
    // A comma is not taken as a thousands separator, so the amount is refused instead of being
    // read as 1 or 1000. The empty message means that its wording is not compared.
    QTest::newRow("payment 1,000") << "payment"
                                   << "1,000"
                                   << ""
                                   << "";
  }
  void entryRefusals() {
    QFETCH(QString, kind);
    QFETCH(QString, amount);
    QFETCH(QString, notes);
    QFETCH(QString, message);
    LedgerEntryForm form;
    form.setKind(kind);
    // Holds a value only when the entry is refused; its second part is the message for the user.
    const auto refused = form.refusal(amount, notes);
    QVERIFY(refused);
    if (!message.isEmpty()) QCOMPARE(refused->second, message);
  }

  // A return the store refuses (the sale was returned elsewhere while its confirmation was open) shows why and keeps
  // the confirmation open.
  void failedReturnKeepsItsDialog() {
    // Seeded here and not in initTestCase, where it would upset the number of sales that
    // saleSheetActions expects for this customer.
    seed("sales", {sale("stale", 601, false, false)});
    open("rows");
    showSales();
    openSaleCard(QStringLiteral("فاتورة 601"));
    click(named("returnSaleButton", topRoute()));
    QTRY_VERIFY(named("dialogMessage", topRoute()));
    // At full size the dialog has finished growing, so the button no longer moves when it is
    // clicked.
    QTRY_COMPARE(named("dialogCard", topRoute())->scale(), 1.0);
    // Goes past the screen straight to the repository, so the open confirmation still offers a
    // return that can no longer be made.
    awaitTask(repo->returnSale(QStringLiteral("stale")));
    click(named("confirmButton", topRoute()));
    QTRY_VERIFY(m_navigator->hasSnackbar());
    QVERIFY(named("dialogMessage", topRoute()));
  }

  // A line of a credit sale returned in part from the customer's sale sheet: two quick taps write one return, the
  // dialog closes once it is written and the sheet stays with the sale as stored now (its total less the refund, the
  // line's return shown); the stock, the line and the balance in the store, and the account on screen, follow.
  void partialReturnFromTheSaleSheet() {
    // Read before the sale, unlike the balance below, which is read after it. That is why the
    // expected stock subtracts the 4 sold while the expected balance only subtracts the refund.
    const double stock = stockOf("tea");
    SaleModel sold;
    sellAndOpen(sold);
    const double balance = storedBalance("buyer");
    // Finds the item anew at each call, since the sheet's contents may change after the return.
    const auto total = [this] { return named("saleTotal", topRoute())->property("value").toString(); };
    QVERIFY2(total().startsWith(QStringLiteral("100")), qPrintable(total()));
    openPartialReturn();
    // The form belongs to the dialog, so it has to be taken while the dialog is the top route and
    // before the first tap.
    QSignalSpy busy(qvariant_cast<PartialReturnDialogState*>(topRoute()->property("form")),
                    &PartialReturnDialogState::busyChanged);
    type(named("quantityField", topRoute()), QStringLiteral("2"));
    QQuickItem* confirm = named("confirmButton", topRoute());
    click(confirm);
    click(confirm);
    QTRY_VERIFY(!named("returnTitle", topRoute()));
    QVERIFY(named("saleSheetTitle", topRoute()));
    // One change to busy and one back. A second write would have added two more.
    QCOMPARE(busy.size(), 2);
    QCOMPARE(returnedOf(sold), 2.0);
    // Starting from 30, the sale leaves 26 and the return brings it to 28.
    QCOMPARE(stockOf("tea"), stock - 4 + 2);
    // Two of the four come back at 25 each, which takes 50 off what the buyer owes for the credit
    // sale.
    QCOMPARE(storedBalance("buyer"), balance - 50);
    // The sheet's lines are read again after the return: the line may be missing for a moment.
    const auto returned = [this] {
      const QQuickItem* line = named("saleLine", topRoute());
      return line ? line->property("returnedText").toString() : QString();
    };
    QTRY_VERIFY2(returned().startsWith(QStringLiteral("مرتجع: 2")), qPrintable(returned()));
    QTRY_VERIFY2(total().startsWith(QStringLiteral("50")), qPrintable(total()));
    // The screen's own figure is waited for, because it may catch up a little later than the
    // repository's.
    QTRY_COMPARE(controller("buyer").currentBalance(), balance - 50);
  }

  // Two quick taps on a confirmation write once: a settlement discount, a debt increase, a paid sale's return (one
  // ledger row each), the customer's edit (one queued update).
  void twoTapsWriteOnce_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("confirmName");
    QTest::newRow("discount") << "discountAction"
                              << "confirmButton";
    QTest::newRow("debt increase") << "debtAction"
                                   << "confirmButton";
    QTest::newRow("full return") << "returnSaleButton"
                                 << "confirmButton";
    QTest::newRow("edit") << "editCustomer"
                          << "savePerson";
  }
  void twoTapsWriteOnce() {
    QFETCH(QString, action);
    QFETCH(QString, confirmName);
    if (action == u"returnSaleButton") {
      SaleModel sold;
      // The sale is made and opened before the writes are counted, so its own ledger rows are not
      // mistaken for those of the return.
      sellAndOpen(sold, QStringLiteral("cash"));
      click(named(action, topRoute()));
      QTRY_VERIFY(named("dialogMessage", topRoute()));
    } else if (action == u"editCustomer") {
      open("buyer");
      click(named(action));
      waitForSheet();
      type(named("nameField", topRoute()), QStringLiteral("Buyer Two"));
    } else {
      // The discount and the debt increase share one path and one form. Both get a note, because a
      // debt increase without a reason is refused.
      open("buyer");
      click(named("moreButton"));
      waitForSheet();
      click(named(action, topRoute()));
      QTRY_VERIFY(named("amountField", topRoute()));
      type(named("amountField", topRoute()), QStringLiteral("10"));
      type(named("notesField", topRoute()), QStringLiteral("تسوية الحساب"));
    }
    // An edit leaves no ledger row, so it is measured by the updates queued for this buyer. The
    // return type is spelled out because the two branches may yield different integer types, which
    // a lambda cannot deduce.
    const auto writes = [this, &action]() -> qsizetype {
      if (action != u"editCustomer") return rowsOf("buyer").size();
      const QList<QueuedOperation> persons = ofTable(queued(), QStringLiteral("persons"));
      return std::count_if(persons.begin(), persons.end(),
                           [](const QueuedOperation& each) { return each.recordId == u"buyer"; });
    };
    const qsizetype before = writes();
    QQuickItem* confirm = named(confirmName, topRoute());
    click(confirm);
    click(confirm);
    // The button disappears once the dialog has closed after its write, so the count below is not
    // taken too early.
    QTRY_VERIFY(!named(confirmName, topRoute()));
    QCOMPARE(writes(), before + 1);
  }

  // A partial return the store refuses (the sale was returned meanwhile) shows why and keeps its dialog, ready again.
  void failedPartialReturnKeepsItsDialog() {
    SaleModel sold;
    sellAndOpen(sold);
    openPartialReturn();
    // Returns the whole sale behind the open dialog. The quantity is left as the dialog offers it,
    // so it is the store that has to refuse.
    awaitTask(repo->returnSale(*sold.id));
    click(named("confirmButton", topRoute()));
    QTRY_VERIFY(m_navigator->hasSnackbar());
    QVERIFY(named("returnTitle", topRoute()));
    // The button becomes usable again once the refused attempt is over, so the user can try again
    // or leave.
    QTRY_VERIFY(named("confirmButton", topRoute())->isEnabled());
    // The whole return is not recorded as a part returned of the line, so 0 here shows that the
    // refused one wrote nothing.
    QCOMPARE(returnedOf(sold), 0.0);
  }

  // The whole statement has no period; a chosen range prints its days in order, held within 2000-01-01 and today;
  // a picker closed without a range prints nothing.
  void statementPeriods_data() {
    const QDate today = QDate::currentDate();
    QTest::addColumn<QString>("action");
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<int>("printed");
    QTest::addColumn<std::optional<Period>>("period");
    // This action asks for no dates, so the answer is empty and unused, and one statement without
    // a period is expected.
    QTest::newRow("whole history") << "fullStatement" << QVariant() << 1 << std::optional<Period>();
    QTest::newRow("range") << "periodStatement" << QVariant(QVariantMap{{"start", "2026-03-01"}, {"end", "2026-03-03"}})
                           << 1 << std::optional(Periods::days(QDate(2026, 3, 1), QDate(2026, 3, 3)));
    QTest::newRow("one day") << "periodStatement"
                             << QVariant(QVariantMap{{"start", "2026-03-01"}, {"end", "2026-03-01"}}) << 1
                             << std::optional(Periods::days(QDate(2026, 3, 1), QDate(2026, 3, 1)));
    // Each end is moved by itself: 1990-05-01 becomes 2000-01-01, and 2999-01-01 becomes today.
    QTest::newRow("held within the bounds")
        << "periodStatement" << QVariant(QVariantMap{{"start", "1990-05-01"}, {"end", "2999-01-01"}}) << 1
        << std::optional(Periods::days(QDate(2000, 1, 1), today));
    // An empty answer is what a calendar closed without a choice gives.
    QTest::newRow("cancelled") << "periodStatement" << QVariant() << 0 << std::optional<Period>();
  }
  void statementPeriods() {
    QFETCH(QString, action);
    QFETCH(QVariant, answer);
    QFETCH(int, printed);
    QFETCH(std::optional<Period>, period);
    m_documents.statements.clear();
    open("rows");
    openStatementOptions();
    click(named(action, topRoute()));
    // Only the period action opens a calendar; the whole statement goes straight to the documents.
    if (action == u"periodStatement") {
      QTRY_VERIFY(named("calendar", topRoute()));
      QCOMPARE(topRoute()->property("minimumDate").toString(), QStringLiteral("2000-01-01"));
      QCOMPARE(topRoute()->property("maximumDate").toString(), QDate::currentDate().toString(Qt::ISODate));
      // Hands the range over as the calendar's answer, so dates outside its limits can be tried
      // that a user could not pick there.
      m_navigator->closeTopRoute(answer);
    }
    QTRY_COMPARE(m_navigator->depth(), 1);
    QTRY_COMPARE(m_documents.statements.size(), printed);
    // Skipped when nothing is printed, as the list is then empty and has no first element.
    if (printed) QCOMPARE(m_documents.statements.first(), period);
  }

  // The picker opens with nothing chosen; taps tick and untick; the button counts and prints the ticked invoices
  // once, closing the sheet; a customer without sales sees the empty text.
  void invoicePicker() {
    m_documents.chosen.clear();
    open("rows");
    CustomerDetailsController& account = controller("rows");
    // Marks an invoice before the picker opens, so the checks below show that opening it clears an
    // earlier selection.
    account.toggleInvoiceSelection(account.sales().first());
    openPicker();
    QQuickItem* print = named("printChosen", topRoute());
    QCOMPARE(print->property("text").toString(), QStringLiteral("يرجى اختيار فواتير"));
    QVERIFY(!print->isEnabled());
    // The rows may appear after the sheet, and clicking them by position needs them all.
    QTRY_COMPARE(allNamed("pickerRow", topRoute()).size(), account.sales().size());
    click(allNamed("pickerRow", topRoute()).at(0));
    click(allNamed("pickerRow", topRoute()).at(1));
    QTRY_COMPARE(print->property("text").toString(), QStringLiteral("طباعة المحدد (2)"));
    // The second tap on the same row takes it out again, so the count goes from 2 to 1 and only
    // the second invoice remains.
    click(allNamed("pickerRow", topRoute()).at(0));
    QTRY_COMPARE(print->property("text").toString(), QStringLiteral("طباعة المحدد (1)"));
    QVERIFY(allNamed("pickerRow", topRoute()).at(1)->property("chosen").toBool());
    QVERIFY(print->isEnabled());
    click(print);
    QTRY_COMPARE(m_navigator->depth(), 1);
    QTRY_COMPARE(m_documents.chosen.size(), 1);
    QCOMPARE(m_documents.chosen.first().size(), 1);
    // The first part of the pair is the sale. Row 1 of the picker has to be sale 1 of the account,
    // so both must keep the same order.
    QCOMPARE(m_documents.chosen.first().first().first.id, account.sales().at(1).id);
    m_navigator->popToRoot();

    open("pay");
    openPicker();
    QVERIFY(named("noInvoices", topRoute())->isVisible());
  }

  // "فاتورة جديدة" chooses the customer at the point of sale and brings it forward over the root.
  void newInvoiceOpensThePointOfSale() {
    open("pay");
    click(named("newInvoiceButton"));
    // Depth 0 means the account screen has gone and the root with its tabs is in front; tab 1 is
    // the point of sale.
    QTRY_COMPARE(m_navigator->depth(), 0);
    QVERIFY(m_sales->selectedCustomer());
    QCOMPARE(m_sales->selectedCustomer()->id, QStringLiteral("pay"));
    QCOMPARE(m_tabs->currentIndex(), 1);
  }

  // Privacy masks every amount; a staff member without the rights sees no writing action.
  void privacyAndRights() {
    m_settings->togglePrivacyMode(true);
    open("rows");
    QCOMPARE(named("balanceText")->property("text").toString(), QStringLiteral("****"));
    for (const char* card : {"salesCard", "paidCard", "balanceCard"})
      QCOMPARE(named(card)->property("value").toString(), QStringLiteral("****"));
    QVERIFY(named("privacyNote"));
    showLedger();
    // Contained and not equal, because a row's amount may keep other characters around the mask.
    for (const QString& amount : texts("rowAmount")) QVERIFY(amount.contains(QStringLiteral("****")));
    // Closes the screen before the rights change, so the next one is built under the new profile.
    m_navigator->popToRoot();
    grant({{"sales", false}, {"vault", false}});
    open("rows");
    // The payment button stays visible but disabled, whereas the edit and delete buttons are not
    // created at all.
    QVERIFY(!named("payButton")->isEnabled());
    QVERIFY(!named("editCustomer"));
    QVERIFY(!named("deleteCustomer"));
    QVERIFY(!named("archiveRow"));
  }

  void pictures_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void pictures() {
    QFETCH(bool, dark);
    const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
    // Set before the screen opens, so everything pictured is built in that look.
    setDark(dark);
    open(m_longLedger);
    showLedger();
    QTRY_VERIFY(allNamed("ledgerRow").size() > 5);
    // Parks the pointer in the lower left corner, so no row is pictured with its hover colour.
    QTest::mouseMove(m_window, QPoint(1, m_window->height() - 1));
    picture("customer_account_ledger_" + look);
    showSales();
    QTRY_VERIFY(allNamed("saleCard").size() > 3);
    // The underline has slid under the chosen tab.
    auto* strip = named("accountTabs")->property("contentItem").value<QQuickItem*>();
    QVERIFY(strip);
    QTRY_COMPARE(strip->property("highlightItem").value<QQuickItem*>()->x(),
                 strip->property("currentItem").value<QQuickItem*>()->x());
    picture("customer_account_sales_" + look);
    openSaleCard(allNamed("saleCard").first()->property("title").toString());
    QTRY_VERIFY(!allNamed("saleLine").isEmpty());
    picture("customer_account_sale_sheet_" + look);
    m_navigator->closeTopRoute();
    openPayment();
    // Waits for the fade to end, otherwise the picture would catch a half transparent dialog.
    QTRY_COMPARE(named("dialogCard", topRoute())->opacity(), 1.0);
    picture("customer_account_payment_" + look);
    m_navigator->closeTopRoute();
    openStatementOptions();
    picture("customer_account_statement_options_" + look);
    click(named("periodStatement", topRoute()));
    QTRY_VERIFY(named("calendar", topRoute()));
    QTRY_COMPARE(named("dialogCard", topRoute())->opacity(), 1.0);
    picture("customer_account_statement_period_" + look);
    m_navigator->closeTopRoute();
    openPicker();
    // Ticks the first and third rows, so the picture shows chosen rows beside one that is not.
    for (int row : {0, 2}) click(allNamed("pickerRow", topRoute()).at(row));
    picture("customer_account_invoice_picker_" + look);
  }
};

// Supplies the main function that runs the slots. The include after it is needed because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(CustomerAccountScreensTest)
#include "tst_customer_account_screens.moc"
