/*
 * Checks that each print action of the shop's controllers ends in a readable document, or in a
 * reported error. A named case goes from the data table to `handOff`, whose `run` builds a
 * controller and calls its print method; the document objects then lay out a PDF or a receipt and
 * push a preview onto `RecordingScreens`. `openedDocument` takes that push and returns the text of
 * the PDF for comparison with the seeded records. The services are built once in `initTestCase`,
 * while `init` and `cleanup` renew the store, the clock and the recorded calls around every data
 * row, so no row sees what an earlier one printed.
 */
#include <QtTest>
#include <functional>
#include <memory>

#include "await_task.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/screen_presenter.h"
#include "data/database/sqlite_connection.h"
#include "document_fixture.h"
#include "pdf_probe.h"
#include "presentation/dashboard/analytics/analytics_controller.h"
#include "presentation/dashboard/analytics/report_documents.h"
#include "presentation/dashboard/journal/daily_journal.h"
#include "presentation/finance/finance_controller.h"
#include "presentation/finance/finance_documents.h"
#include "presentation/people/accounts/customer_details_controller.h"
#include "presentation/people/accounts/customer_documents.h"
#include "presentation/people/lists/people_controller.h"
#include "presentation/people/lists/people_documents.h"
#include "presentation/purchases/accounts/supplier_details_controller.h"
#include "presentation/purchases/printing/purchase_documents.h"
#include "presentation/purchases/register/purchases_controller.h"
#include "print_doubles.h"
#include "repository_fixture.h"
#include "services/printing/bluetooth_printer_service.h"
#include "services/printing/receipt_preview.h"

namespace {

// The screens the documents open: the report preview and the receipt preview. It can fail as a screen that cannot
// be opened does, which the controllers must report.
struct RecordingScreens : ScreenPresenter {
  // Holds successful pushes only: a failing push throws before it appends, which is why the
  // failure test can demand that this list stays empty.
  QList<std::pair<QString, QVariantMap>> pushed;
  bool fails = false;
  void push(const QString& view, const QVariantMap& properties) override {
    if (fails) throw AppError(QStringLiteral("تعذر فتح المعاينة"));
    pushed.append({view, properties});
  }
};

// Both stamps must fall on the same day. The journal is opened for the date of `kToday` while the
// seeded records carry `kMorning`, so moving one alone would leave the daily summary without its
// records.
const QDateTime kToday(QDate(2025, 5, 10), QTime(12, 0));
const QString kMorning = QStringLiteral("2025-05-10T10:00:00");

// One hand-off: what the user does on a screen, the document it opens (the preview's title starts with `title`, or
// it is a roll receipt when `title` is empty), words that must stand in it, and the message its failure leaves.
struct HandOff {
  // Nothing happens until this is called, so a test can first build the case and then switch the
  // screens or the printer to failing.
  std::function<QCoro::Task<>()> run;
  QString title;
  QStringList words;
  // The whole recorded line in the form that `keep` stores, title and message joined by ": ",
  // since it is compared for equality and not searched for.
  QString failure;
};

}  // namespace

// The documents each controller hands over, laid out by the real document service on a real store and read back
// from the PDF; the preview screens are the recorded edge, and a document that fails is reported by the controller.
class PrintedDocumentsTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  FixedDocumentSettings m_settings;
  // Given to both the PDF service and the receipt printer, so previews of either kind land in one
  // list and a second, unexpected screen is noticed.
  RecordingScreens m_screens;
  DialogDoublePrinterAccess m_printers;
  FolderPickerDoubleSharing m_sharing;
  // Members are destroyed in reverse order of declaration: controllers go before the document
  // objects they point to, and those before the two services they were built on. Keep that order
  // when adding a member.
  std::unique_ptr<PdfService> m_pdf;
  std::unique_ptr<BluetoothPrinterService> m_printer;
  std::unique_ptr<PrintedPurchaseDocuments> m_purchaseDocuments;
  std::unique_ptr<PrintedCustomerDocuments> m_customerDocuments;
  std::unique_ptr<PrintedPeopleDocuments> m_peopleDocuments;
  std::unique_ptr<PrintedFinanceDocuments> m_financeDocuments;
  std::unique_ptr<PrintedReportDocuments> m_reportDocuments;
  // Owns the controllers a row creates. They have to outlive the helper that made them, because
  // the task returned by `run` is still awaited after the helper has returned.
  std::vector<std::unique_ptr<QObject>> m_controllers;
  QStringList m_messages;
  // Read by the callback inside each `ReceiptPrinter` when that callback is called, so changing it
  // takes effect on document objects that already exist.
  bool m_hasPrinter = true;

  // Takes ownership of a freshly allocated controller and returns a reference that stays valid
  // until `cleanup`. The signal is connected before the caller loads any data, so an error raised
  // during loading is recorded too and makes the row fail.
  template <typename Controller>
  Controller& keep(Controller* controller) {
    connect(controller, &Controller::messageShown, this,
            [this](const QString& title, const QString& message) { m_messages << title + ": " + message; });
    m_controllers.emplace_back(controller);
    return *controller;
  }
  // The result of `cached` is dereferenced unchecked, here and in the next two helpers, so the id
  // must be one that `init` has seeded.
  PersonModel person(const QString& id) { return PersonModel::fromMap(*cached("persons", id)); }
  PurchaseModel purchase() { return PurchaseModel::fromMap(*cached("purchases", "pu1")); }
  VaultTransactionModel payment() { return VaultTransactionModel::fromMap(*cached("vault_transactions", "v1")); }

  // Unlike the helpers below it loads nothing first: the cases that use it pass the purchase to
  // the print call themselves.
  PurchasesController& purchases() {
    return keep(new PurchasesController(
        PurchasesServices{.repository = *repo, .mayBuy = [] { return true; }, .documents = m_purchaseDocuments.get()}));
  }
  // Makes a new controller on each call and waits for its data, so the statement and the selected
  // invoices have records to show. A selection made on one returned account is unknown to the next
  // one.
  SupplierDetailsController& supplierAccount() {
    auto& account = keep(new SupplierDetailsController(SupplierServices{.repository = *repo,
                                                                        .mayBuy = [] { return true; },
                                                                        .mayManageVault = [] { return true; },
                                                                        .documents = m_purchaseDocuments.get()},
                                                       person("s1"), std::nullopt));
    awaitTask(account.fetchData());
    return account;
  }
  // Follows the same pattern as the supplier account, with a permission callback that grants
  // whatever is asked, so no case stops at a permission check.
  CustomerDetailsController& customerAccount() {
    auto& account = keep(new CustomerDetailsController(
        CustomerServices{
            .repository = *repo, .may = [](const QString&) { return true; }, .documents = m_customerDocuments.get()},
        person("c1")));
    awaitTask(account.fetchData());
    return account;
  }
  PeopleController& people() {
    auto& people = keep(new PeopleController(PeopleServices{
        .repository = *repo, .may = [](const QString&) { return true; }, .documents = m_peopleDocuments.get()}));
    awaitTask(people.fetchPeople());
    return people;
  }
  // The report methods take no records as arguments, so the data must be fetched before they are
  // called; the receipts get their model from the caller.
  FinanceController& finance() {
    auto& finance = keep(new FinanceController(FinanceServices{
        .repository = *repo, .may = [](const QString&) { return true; }, .documents = m_financeDocuments.get()}));
    awaitTask(finance.fetchData());
    return finance;
  }
  AnalyticsController& analytics() {
    auto& analytics = keep(new AnalyticsController(
        AnalyticsServices{.repository = *repo, .store = *db, .documents = m_reportDocuments.get()}));
    awaitTask(analytics.loadAllReports());
    return analytics;
  }
  // The day is chosen explicitly, and `exportDay` takes no date, so the expected title
  // "Daily_Summary_2025_5_10" follows from the date passed here.
  DailyJournal& journal() {
    auto& journal = keep(new DailyJournal(*repo, m_reportDocuments.get()));
    awaitTask(journal.showDay(kToday.date()));
    return journal;
  }

  // Looks a case up by name in a table rebuilt on each call. Building it only creates closures; no
  // controller exists until `run` is called. An empty `title` marks a roll receipt, and its
  // expected failure ends in the missing printing service, whereas some report failures carry the
  // text thrown by `RecordingScreens`.
  HandOff handOff(const QString& name) {
    const QHash<QString, HandOff> cases{
        {"purchase invoice",
         {[this] { return purchases().printInvoice(purchase()); },
          "Purchase_Invoice_",
          {"فاتورة مشتريات", "شركة النيل", "400"},
          "خطأ: فشل طباعة الفاتورة"}},
        {"purchase receipt",
         {[this] { return purchases().printThermalInvoice(purchase()); },
          {},
          {"شركة النيل", "400"},
          "خطأ: فشل طباعة الفاتورة حرارياً: لا توجد خدمة طباعة"}},
        {"supplier statement",
         {[this] { return supplierAccount().printing().printAccountStatement(std::nullopt); },
          "Supplier_Statement_",
          {"كشف حساب مورد", "شركة النيل", "400"},
          "تعذرت عملية الطباعة: حدث خطأ تقني: تعذر فتح المعاينة"}},
        {"supplier invoices",
         {[this] {
            // The reference is kept because selecting and printing must happen on the same
            // controller; a second call to `supplierAccount` would return one with nothing
            // selected.
            SupplierDetailsController& account = supplierAccount();
            account.toggleInvoiceSelection(purchase());
            return account.printing().printSelectedInvoices();
          },
          "Detailed_Purchases_Report_",
          {"شركة النيل", "400"},
          "خطأ: فشل طباعة الفواتير المختارة"}},
        {"customer balances",
         {[this] { return people().printBalancesReport(QStringLiteral("customer")); },
          "Balances_Report_",
          {"تقرير أرصدة العملاء", "أحمد علي", "150"},
          "خطأ: حدث خطأ أثناء إنشاء التقرير"}},
        {"customer statement",
         {[this] { return customerAccount().printAccountStatement(std::nullopt); },
          "Customer_Statement_",
          {"كشف حساب عميل", "أحمد علي", "250"},
          "خطأ: فشل إنشاء كشف الحساب"}},
        {"customer invoices",
         {[this] {
            // As with the supplier, one controller has to receive both the selection and the
            // print. The sale is rebuilt from the stored record `a1`, whose total gives the
            // expected "250".
            CustomerDetailsController& account = customerAccount();
            account.toggleInvoiceSelection(SaleModel::fromMap(*cached("sales", "a1")));
            return account.printSelectedInvoices();
          },
          "Detailed_Sales_Report_",
          {"أحمد علي", "شاي العروسة", "250"},
          "خطأ: فشل طباعة الفواتير المحددة"}},
        {"customer voucher",
         {[this] { return customerAccount().printTransaction(payment()); },
          {},
          {"أحمد علي", "100"},
          "خطأ: فشل في طباعة المعاملة: لا توجد خدمة طباعة"}},
        {"supplier voucher",
         {[this] { return supplierAccount().printing().printTransaction(payment()); },
          {},
          {"شركة النيل", "100"},
          "خطأ: فشل في طباعة المعاملة: لا توجد خدمة طباعة"}},
        {"vault report",
         {[this] { return finance().generatePdfReport(); },
          "Vault_Report_",
          {"تقرير العمليات المالية", "دفعة من أحمد", "1,080"},
          "خطأ: حدث خطأ أثناء إنشاء التقرير"}},
        {"expenses report",
         {[this] { return finance().printFilteredExpensesReport(); },
          "Expenses_Report_",
          {"تقرير المصروفات", "كهرباء", "120"},
          "خطأ: حدث خطأ أثناء إنشاء التقرير"}},
        {"expense receipt",
         {[this] { return finance().printExpenseReceipt(ExpenseModel::fromMap(*cached("expenses", "e1"))); },
          "Expense_Receipt_",
          {"كهرباء", "120"},
          "خطأ: حدث خطأ أثناء إنشاء التقرير"}},
        {"transaction receipt",
         {[this] { return finance().printTransactionReceipt(payment()); },
          "Transaction_Receipt_",
          {"أحمد علي", "100"},
          "خطأ: حدث خطأ أثناء إنشاء التقرير"}},
        {"thermal voucher",
         {[this] { return finance().printThermalTransactionReceipt(payment()); },
          {},
          {"أحمد علي", "100"},
          "خطأ: فشل طباعة السند حرارياً: لا توجد خدمة طباعة"}},
        {"analytics",
         {[this] { return analytics().exportAnalyticsReport(); },
          "analytics_report_",
          {"تقرير النظام الشامل", "الفترة كل الأوقات", "إجمالي المبيعات 250", "شركة النيل"},
          "خطأ: حدث خطأ أثناء إنشاء التقرير"}},
        {"supplier profit",
         {[this] { return analytics().exportSupplierSalesReportPdf(); },
          "Supplier_Sales_Profits_",
          {"شركة النيل", "شاي العروسة", "250"},
          "خطأ في التصدير: تعذر إنشاء ملف التقرير: تعذر فتح المعاينة"}},
        {"daily summary",
         {[this] { return journal().exportDay(); },
          "Daily_Summary_2025_5_10",
          {"تقرير اليومية المفصل", "2025-05-10", "شركة النيل", "250"},
          "خطأ: حدث خطأ أثناء إعداد تقرير اليومية"}},
    };
    // A name that is not in the table yields a default `HandOff`, whose empty `run` throws when
    // called, so the names in `handOffs_data` must match these keys exactly.
    return cases.value(name);
  }

  // The text of the document the hand-off opened: a report's preview, or a roll receipt printed from its preview.
  QString openedDocument(const QString& title) {
    // Exactly one screen must have been opened. None, two, or a wrong view or title all give an
    // empty text, which the caller reports as a document that was not opened.
    if (m_screens.pushed.size() != 1) return {};
    const auto& [view, properties] = m_screens.pushed.first();
    if (!title.isEmpty()) {
      // Only the start of the title is compared, so a case need not know what follows it, such as
      // after "Vault_Report_".
      if (view != u"ReportPreviewView" || !properties.value("title").toString().startsWith(title)) return {};
      return PdfProbe(properties.value("pdfBytes").toByteArray()).text();
    }
    // A receipt's push carries a preview object and not bytes. The test takes ownership of that
    // object, prints from it and reads the PDF that reaches the printer double.
    if (view != u"ReceiptPreviewDialog") return {};
    std::unique_ptr<ReceiptPreview> preview(properties.value("preview").value<ReceiptPreview*>());
    preview->print();
    // The print may reach the dialog only after further events, so the event loop runs until a
    // call is recorded. The preview stays alive during the wait, and a timeout counts as no
    // document.
    if (!QTest::qWaitFor([this] { return !m_printers.dialogCalls.isEmpty(); })) return {};
    return PdfProbe(m_printers.dialogCalls.first().pdf).text();
  }

 private slots:
  // Runs once, before the first row. The repository comes first, then the two services, and last
  // the document objects that are built from them.
  void initTestCase() {
    setUpRepository();
    m_pdf = std::make_unique<PdfService>(nullptr, &m_settings, &m_screens);
    m_pdf->setCurrencySource([] { return QStringLiteral("ج.م"); });
    m_printer = std::make_unique<BluetoothPrinterService>(&m_settings, &m_printers, nullptr, &m_screens);
    // Makes a separate `ReceiptPrinter` for each document object that prints on a roll. Its
    // callback returns null while `m_hasPrinter` is false, which stands for a shop without a
    // printing service.
    const auto printer = [this] { return ReceiptPrinter([this] { return m_hasPrinter ? m_printer.get() : nullptr; }); };
    m_purchaseDocuments = std::make_unique<PrintedPurchaseDocuments>(*m_pdf, printer(), &m_sharing);
    m_customerDocuments = std::make_unique<PrintedCustomerDocuments>(*m_pdf, printer());
    // Gets no receipt printer, and neither do the report documents: their cases all go through the
    // report preview.
    m_peopleDocuments = std::make_unique<PrintedPeopleDocuments>(*m_pdf);
    m_financeDocuments = std::make_unique<PrintedFinanceDocuments>(*m_pdf, printer());
    m_reportDocuments = std::make_unique<PrintedReportDocuments>(*m_pdf);
  }

  // A customer who bought five packets of tea on credit in part and paid 100 since, a supplier who delivered ten on
  // credit, the shop's capital and an electricity bill, all on one day.
  void init() {
    // The store is emptied before anything is seeded, so the fixed ids below can be inserted again
    // for every row.
    resetRepository();
    Clock::setFixed(kToday);
    // Assigning a fresh value also clears `fails`, which the failure test leaves set.
    m_screens = {};
    // `openedDocument` reads the first dialog call, so a receipt left over from an earlier row
    // would be taken for the present one.
    m_printers.dialogCalls.clear();
    m_messages.clear();
    m_hasPrinter = true;
    // The balances are written by hand and not computed from the invoices below, so they must be
    // changed together with them: 250 - 100 = 150 for the customer and 400 - 0 = 400 for the
    // supplier.
    seed("persons",
         {{{"id", "c1"}, {"name", "أحمد علي"}, {"type", "customer"}, {"balance", 150}, {"phone", "01001234567"}},
          {{"id", "s1"}, {"name", "شركة النيل"}, {"type", "supplier"}, {"balance", 400}}});
    // The stock agrees with the two invoices: ten delivered less five sold leaves 5.
    seed("products", {{{"id", "tea"},
                       {"name", "شاي العروسة"},
                       {"price", 50},
                       {"cost_price", 40},
                       {"stock", 5},
                       {"supplier_id", "s1"}}});
    // The total matches its one line, 5 x 50 = 250, the figure that several cases look for in the
    // printed text.
    seed("sales", {{{"id", "a1"},
                    {"customer_id", "c1"},
                    {"total", 250},
                    {"amount_paid", 100},
                    {"payment_type", "partial"},
                    {"serial_number", 7},
                    {"date", kMorning}}});
    seed("sale_items", {{{"id", "l1"},
                         {"sale_id", "a1"},
                         {"product_id", "tea"},
                         {"product_name", "شاي العروسة"},
                         {"price", 50},
                         {"cost_price", 40},
                         {"quantity", 5}}});
    // Again the total equals the line below, 10 x 40 = 400, with nothing paid.
    seed("purchases", {{{"id", "pu1"},
                        {"supplier_id", "s1"},
                        {"total", 400},
                        {"amount_paid", 0},
                        {"payment_type", "credit"},
                        {"serial_number", 3},
                        {"date", kMorning}}});
    seed("purchase_items", {{{"id", "pl1"},
                             {"purchase_id", "pu1"},
                             {"product_id", "tea"},
                             {"product_name", "شاي العروسة"},
                             {"cost_price", 40},
                             {"quantity", 10}}});
    seed("expenses", {{{"id", "e1"}, {"title", "كهرباء"}, {"amount", 120}, {"category", "مرافق"}, {"date", kMorning}}});
    // The amounts are signed, so the expense is negative here although the expense record holds
    // 120. The sum is 1000 + 100 + 100 - 120 = 1080, which the vault report case expects as
    // "1,080".
    seed("vault_transactions",
         {{{"id", "v0"}, {"type", "deposit"}, {"title", "رأس المال"}, {"amount", 1000}, {"date", kMorning}},
          {{"id", "v1"},
           {"type", "payment"},
           {"title", "دفعة من أحمد"},
           {"amount", 100},
           {"person_id", "c1"},
           {"date", kMorning}},
          {{"id", "v2"},
           {"type", "sale"},
           {"title", "فاتورة بيع"},
           {"amount", 100},
           {"invoice_id", "a1"},
           {"person_id", "c1"},
           {"date", kMorning}},
          {{"id", "v3"}, {"type", "expense"}, {"title", "مصروف: كهرباء"}, {"amount", -120}, {"date", kMorning}}});
  }
  // The controllers are deleted first, while the services and the store they use still exist. Then
  // events and an empty database job alternate, because a finished job may post an event that
  // starts another; ten rounds let such chains run out before the next row resets the store.
  void cleanup() {
    m_controllers.clear();
    Clock::reset();
    for (int round = 0; round < 10; ++round) {
      QCoreApplication::processEvents();
      awaitTask(db->database().run([](SqliteConnection&) { return 0; }));
    }
  }

  // The row name doubles as the key into `handOff`, so a new case must be added in both places.
  // The failure test uses the same rows, which means every case needs an expected failure as well.
  void handOffs_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"purchase invoice", "purchase receipt", "supplier statement", "supplier invoices",
                             "customer balances", "customer statement", "customer invoices", "customer voucher",
                             "supplier voucher", "vault report", "expenses report", "expense receipt",
                             "transaction receipt", "thermal voucher", "analytics", "supplier profit", "daily summary"})
      QTest::newRow(name) << QString::fromUtf8(name);
  }

  // Each screen's print lays out a real PDF with the records of the store and opens it, with no message.
  void handOffs() {
    QFETCH(QString, name);
    // Kept in a local variable so that the closure in `run` lives until the awaited task has
    // finished.
    const HandOff expected = handOff(name);
    awaitTask(expected.run());
    // Checked before the document is looked for, so that a failed print shows the controller's own
    // message in the test output instead of just a missing document.
    QCOMPARE(m_messages, QStringList());
    const QString text = openedDocument(expected.title);
    QVERIFY2(!text.isEmpty(), qPrintable(name + ": no document was opened"));
    for (const QString& words : expected.words)
      QVERIFY2(PdfProbe::containsWords(text, words), qPrintable(name + ": " + words + "\n" + text));
  }

  // The options dialog's sharing saves the A4 invoice where the user picks, named after its title, and opens the
  // folder; a cancelled pick saves nothing and says nothing.
  void sharingAPurchaseInvoice() {
    // Needs no preview screen: the PDF goes straight to the folder held by the sharing double, and
    // the list of pushes is expected to stay empty.
    awaitTask(supplierAccount().printing().shareInvoice(purchase()));
    QCOMPARE(m_messages, QStringList());
    const QStringList saved = QDir(m_sharing.picked.path()).entryList({"Purchase_Invoice_*.pdf"}, QDir::Files);
    QCOMPARE(saved.size(), 1);
    // Comparing the whole list also proves that the folder was opened only once.
    QCOMPARE(m_sharing.opened, QStringList{m_sharing.picked.path()});
    QFile file(QDir(m_sharing.picked.path()).filePath(saved.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = PdfProbe(file.readAll()).text();
    for (const QString& words : {QStringLiteral("فاتورة مشتريات"), QStringLiteral("شركة النيل")})
      QVERIFY2(PdfProbe::containsWords(text, words), qPrintable(words + "\n" + text));
    QVERIFY(m_screens.pushed.isEmpty());

    // The cancelled share uses the same folder, so the first file has to go; otherwise the final
    // check for an empty folder could not tell a new file from the old one.
    QVERIFY(QFile::remove(file.fileName()));
    m_sharing.cancel = true;
    awaitTask(supplierAccount().printing().shareInvoice(purchase()));
    // Restored before the next comparison, because a failing `QCOMPARE` returns at once and `init`
    // does not reset the sharing double.
    m_sharing.cancel = false;
    QCOMPARE(m_messages, QStringList());
    QVERIFY(QDir(m_sharing.picked.path()).entryList(QDir::Files).isEmpty());
  }

  void failuresAreReported_data() { handOffs_data(); }
  // A report whose preview cannot be opened, or a receipt without a printing service, leaves the controller's error
  // message, never a silent success.
  void failuresAreReported() {
    QFETCH(QString, name);
    const HandOff expected = handOff(name);
    // Both edges fail together, so a row need not say which one its document uses: reports meet
    // the screen that throws, receipts the absent printer. They are set after `handOff`, which is
    // harmless as no controller has been built yet.
    m_screens.fails = true;
    m_hasPrinter = false;
    awaitTask(expected.run());
    QVERIFY(m_screens.pushed.isEmpty());
    // The list must hold this single message, so an error reported twice fails the row just as
    // silence does.
    QCOMPARE(m_messages, QStringList{expected.failure});
  }
};

// The class with `Q_OBJECT` is declared in this source file, so its generated moc code has to be
// included below for the test to link.
QTEST_MAIN(PrintedDocumentsTest)
#include "tst_printed_documents.moc"
