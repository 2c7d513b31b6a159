#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include "core/detach.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "data/database/sqlite_connection.h"
#include "fake_camera_feed.h"
#include "pdf_probe.h"
#include "presentation/frame/link_opener.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/root_window.h"
#include "presentation/frame/view_files.h"
#include "presentation/inventory/warehouses/warehouse_controller.h"
#include "presentation/sales/catalogue/product_grid_model.h"
#include "presentation/sales/customers/customer_picker.h"
#include "presentation/sales/history/profit_sheet_state.h"
#include "presentation/sales/history/sale_details_state.h"
#include "presentation/sales/history/sales_history_view_state.h"
#include "presentation/sales/pos/checkout_state.h"
#include "presentation/sales/pos/line_edit.h"
#include "presentation/sales/pos/quick_sale_form.h"
#include "presentation/sales/pos/sales_controller.h"
#include "presentation/sales/pos/sales_view_state.h"
#include "presentation/sales/pos/unit_choice.h"
#include "presentation/sales/printing/sale_documents.h"
#include "presentation/sales/quotations/quotation_create_view_state.h"
#include "presentation/sales/quotations/quotation_documents.h"
#include "presentation/sales/quotations/quotations_controller.h"
#include "presentation/sales/returns/partial_return_dialog_state.h"
#include "presentation/widgets/dialogs/person_entry_form.h"
#include "presentation/widgets/tools/barcode_scanner_state.h"
#include "presentation/widgets/tools/calculator_engine.h"
#include "recording_url_launcher.h"
#include "repository_fixture.h"
#include "screen_fixture.h"
#include "services/documents/pdf_service.h"
#include "store_generator.h"

namespace {

// What a partial return the dialog hands on answers when it was written.
QCoro::Task<bool> returned() {
  co_return true;
}

// A sale of the history's own, numbered from 9000 so its card is told from the generated store's.
QJsonObject historySale(int serial, const QString& paymentType, double paid, const QString& method = {},
                        const QDateTime& when = QDateTime::currentDateTime()) {
  SaleModel sale;
  sale.id = QStringLiteral("history-%1").arg(serial);
  sale.serialNumber = serial;
  sale.date = DateTime::fromQDateTime(when);
  sale.total = 100;
  sale.amountPaid = paid;
  sale.paymentType = paymentType;
  sale.paymentMethod = method;
  sale.itemsCount = 2;
  return sale.toMap();
}

QJsonObject product(const QString& id, const QString& name, double stock, double price, int factor = 1,
                    double wholesale = 0, double halfWholesale = 0) {
  return {{"id", id},
          {"name", name},
          {"price", price},
          {"cost_price", 1},
          {"stock", stock},
          {"conversion_factor", factor},
          {"category", "مشروبات"},
          {"price_wholesale", wholesale},
          {"price_half_wholesale", halfWholesale},
          {"barcode", "6221" + id}};
}

// The invoices and receipts handed to printing, in place of the printer.
struct RecordedDocuments : SaleDocuments {
  int invoices = 0;
  int receipts = 0;
  QCoro::Task<> showInvoice(std::optional<PersonModel>, QList<SaleItemModel>, SaleModel,
                            std::optional<double>) override {
    ++invoices;
    co_return;
  }
  QCoro::Task<> printReceipt(std::optional<PersonModel>, QList<SaleItemModel>, std::optional<double>,
                             SaleModel) override {
    ++receipts;
    co_return;
  }
};

// The quotations handed to printing, in place of the printer.
struct RecordedQuotations : QuotationDocuments {
  int documents = 0;
  int receipts = 0;
  QCoro::Task<> showQuotation(std::optional<PersonModel>, QList<SaleItemModel>, SaleModel) override {
    ++documents;
    co_return;
  }
  QCoro::Task<> printReceipt(std::optional<PersonModel>, QList<SaleItemModel>, SaleModel) override {
    ++receipts;
    co_return;
  }
};

// The point of sale in a window of its own over the navigator's layers, right to left as the program shows it.
// The scanner sheet opened as another screen would, its code written where the test reads it.
QCoro::Task<> scanInto(Navigator* navigator, QString* code) {
  *code = co_await BarcodeScannerState::scan(navigator);
}

}  // namespace

// The point-of-sale screens on a real store with the real controller: the permission gate, the grid's columns and
// stock marks, a whole sale by keys and clicks from a scanned barcode to the post-sale dialog, the unit sheet's
// figures, the checkout's tiers, the line sheets' refusals, and pictures of each in both looks. One window serves
// every test.
class SalesScreensTest : public QObject, public RepositoryFixture, public ScreenFixture {
  Q_OBJECT

  RecordedDocuments m_documents;
  RecordedQuotations m_quotationDocuments;
  RecordingUrlLauncher m_launcher;
  FakeCameraFeed m_camera;
  SalesController* m_sales = nullptr;
  PdfService* m_pdf = nullptr;
  QuotationsController* m_quotations = nullptr;
  WarehouseController* m_warehouses = nullptr;

  SalesController& pos() { return *m_sales; }

  int savedSales() { return int(cachedTable("sales").size()); }
  void grantSales(bool granted) {
    m_account->setProfile(
        {{"id", "me"}, {"role", "employee"}, {"owner_id", "boss"}, {"permissions", QJsonObject{{"sales", granted}}}});
  }

  // A sale completed at the point of sale: each line a product id, a quantity and whether it counts cartons.
  SaleModel sell(const QList<std::tuple<QString, double, bool>>& lines, double discount = 0,
                 std::optional<PersonModel> customer = std::nullopt) {
    for (const auto& [id, quantity, cartons] : lines) {
      for (const ProductModel& product : pos().catalogue()->products())
        if (product.id == id) pos().addToCart(product, cartons);
      pos().setQuantity(pos().totalItems() - 1, quantity);
    }
    pos().setSelectedCustomer(std::move(customer));
    pos().setPaymentType("cash");
    pos().setDiscount(discount);
    const std::optional<SaleModel> saved = awaitTask(pos().completeSale());
    return saved.value_or(SaleModel{});
  }
  // The history on today's sales of every payment, on the tab of that index.
  void openTodaysHistory(int tab = 0) {
    m_navigator->popToRoot();
    waitForNoRoute();
    pos().history()->filterSalesByDate(PeriodFilter::kDay, QDate::currentDate());
    pos().history()->filterSalesByPaymentType("all");
    pos().history()->setSalesSearch({});
    openHistory();
    if (tab == 1) tap(named("returnsTab"));
  }
  QQuickItem* cardOf(const SaleModel& sale) {
    for (QQuickItem* card : allNamed("saleCard"))
      if (card->property("invoiceId").toString() == sale.id) return card;
    return nullptr;
  }
  // The sale's details sheet, opened by a tap on its card.
  void openDetails(const SaleModel& sale, int tab = 0) {
    m_navigator->closeAllSnackbars();
    openTodaysHistory(tab);
    QTRY_VERIFY(cardOf(sale));
    click(named("openSale", cardOf(sale)));
    waitForSheet();
    QTRY_VERIFY(!allNamed("saleLine", topRoute()).isEmpty() || named("noLines", topRoute()));
  }
  QString textOf(const QString& name, QQuickItem* under) {
    QQuickItem* item = named(name, under);
    return item ? item->property("text").toString() : QString();
  }

 private slots:
  void initTestCase() {
    prepareScreens();
    setUpRepository();
    resetRepository();
    generateStore(*db, StoreSize::small());
    seed("persons",
         {{{"id", "c1"}, {"name", "Sami Haddad"}, {"phone", "01012345678"}, {"type", "customer"}, {"balance", 50}}});
    QJsonObject costed = product("p4", "زيت كريستال ١ لتر", 500, 10);
    costed["cost_price"] = 6;
    seed("products",
         {product("p1", "شاي العروسة ناعم", 30, 5, 12, 4), product("p2", "بن البرازيلي محوج", 7, 12.5, 1, 0, 11),
          product("p3", "سكر الأسرة", 0, 20), costed, product("p5", "أرز الضحى ٥ كيلو", 5000, 30, 10)});
    setUpServices(this);
    m_settings->toggleShowOutOfStockInPos(true);
    ServiceLocator::put(new LinkOpener(m_launcher, this));
    ServiceLocator::put<CameraFeed>(&m_camera);
    m_sales = ServiceLocator::put(new SalesController(
        SalesServices{
            .repository = *repo,
            .settings = m_settings.get(),
            .maySell = [this] { return m_account->auth.hasPermission(QStringLiteral("sales")); },
            .currency = m_currency.get(),
            .documents = &m_documents,
            .navigator = m_navigator,
        },
        this));
    m_warehouses = ServiceLocator::put(new WarehouseController(
        WarehouseServices{.repository = *repo, .may = [](const QString&) { return true; }, .navigator = m_navigator},
        this));
    awaitTask(m_warehouses->loadWarehouses());
    ServiceLocator::put(repo.get());
    m_pdf = ServiceLocator::put(new PdfService(nullptr, nullptr, m_navigator, this));
    m_quotations = ServiceLocator::put(new QuotationsController(QuotationsServices{.repository = *repo,
                                                                                   .maySell = [] { return true; },
                                                                                   .documents = &m_quotationDocuments,
                                                                                   .sales = m_sales,
                                                                                   .navigator = m_navigator},
                                                                this));
    awaitTask(m_sales->loadData());

    QVERIFY(showWindow(QStringLiteral("SalesView"), {1280, 800}));
    QTRY_VERIFY(named("salesContent"));
  }

  void init() { failOnQmlWarnings(); }

  void cleanup() {
    closeScreens();
    pos().clearCart(true);
    pos().catalogue()->setProductSearch({});
    pos().catalogue()->setSelectedCategory(ProductCatalogue::kAllCategories);
    m_quotations->clearCart();
    m_settings->toggleShowDeletedTransactions(false);
    m_window->resize(1280, 800);
    setDark(false);
    m_camera.camera = true;
    expectNoWarnings();
  }

  void cleanupTestCase() { closeWindow(); }

  // Taking the permission away shows the refusal at once, and giving it back shows the screen, without navigating.
  void thePermissionGateFollowsTheProfile() {
    grantSales(false);
    QTRY_VERIFY(named("permissionGate"));
    QVERIFY(!named("salesContent"));
    picture("pos_permission_gate");
    grantSales(true);
    QTRY_VERIFY(named("salesContent"));
    QVERIFY(!named("permissionGate"));
    m_account->setProfile({{"id", "me"}});
  }

  void gridColumnsFollowTheWindow_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("800: no bonus") << "grid3" << 800.0 << 3;
    QTest::newRow("1200: two more") << "grid3" << 1200.0 << 5;
    QTest::newRow("1201: three more") << "grid3" << 1201.0 << 6;
    QTest::newRow("two-column grid, wide") << "grid2" << 1201.0 << 5;
    QTest::newRow("four-column grid, medium") << "grid4" << 1000.0 << 6;
    QTest::newRow("an unknown layout counts as three") << "mosaic" << 800.0 << 3;
  }
  void gridColumnsFollowTheWindow() {
    QFETCH(QString, layout);
    QFETCH(double, width);
    QFETCH(int, columns);
    QCOMPARE(SalesViewState::columnsFor(layout, width), columns);
  }

  // The grid on screen takes its columns from the window's width.
  void theGridOnScreenHasThoseColumns() {
    m_window->resize(1201, 800);
    QTRY_COMPARE(named("productGrid")->property("columns").toInt(), 6);
    m_window->resize(800, 800);
    QTRY_COMPARE(named("productGrid")->property("columns").toInt(), 3);
  }

  // "نفد" at 0 and refused; 7 with a threshold of 10 is low and reads 7.0.
  void stockMarks() {
    pos().catalogue()->setProductSearch(QStringLiteral("سكر الأسرة"));
    pos().catalogue()->filterProducts();
    auto* products = qobject_cast<ProductGridModel*>(named("productGrid")->property("model").value<QObject*>());
    QVERIFY(products);
    QTRY_COMPARE(products->rowCount(), 1);
    const QModelIndex out = products->index(0);
    QCOMPARE(out.data(ProductGridModel::StockTextRole).toString(), QStringLiteral("نفد"));
    QVERIFY(out.data(ProductGridModel::BlockedRole).toBool());
    QTRY_VERIFY(named("productCard"));
    click(named("productCard"));
    QTRY_VERIFY(m_navigator->snackbar());
    QCOMPARE(pos().totalItems(), 0);

    pos().catalogue()->setProductSearch(QStringLiteral("بن البرازيلي"));
    pos().catalogue()->filterProducts();
    QTRY_COMPARE(products->rowCount(), 1);
    QCOMPARE(products->index(0).data(ProductGridModel::StockTextRole).toString(), QStringLiteral("7"));
    QVERIFY(products->index(0).data(ProductGridModel::LowStockRole).toBool());
    QVERIFY(!products->index(0).data(ProductGridModel::OutOfStockRole).toBool());
  }

  // The unit sheet of 12 pieces a carton at 5, wholesale 4, with 30 in stock; without the wholesale price the carton
  // costs 60; with 11 pieces no whole carton is available and the choice is refused.
  void unitSheetFigures() {
    ProductModel tea = ProductModel::fromMap(product("p1", "شاي العروسة ناعم", 30, 5, 12, 4));
    UnitChoice choice(pos(), tea, m_settings.get(), m_currency.get(), m_navigator);
    QCOMPARE(choice.basePrice().section(u' ', -1), QStringLiteral("5.00"));
    QCOMPARE(choice.baseAvailable(), QStringLiteral("متوفر: 30 قطعة"));
    QCOMPARE(choice.cartonPrice().section(u' ', -1), QStringLiteral("48.00"));
    QCOMPARE(choice.cartonAvailable(), QStringLiteral("متوفر: 2 كرتونة"));
    QCOMPARE(choice.factorLine(), QStringLiteral("(12 قطعة)"));
    QCOMPARE(choice.baseTitle(), QStringLiteral("بـ قطعة"));
    QCOMPARE(choice.cartonTitle(), QStringLiteral("بالـ كرتونة"));

    tea.priceWholesale = 0;
    QCOMPARE(UnitChoice(pos(), tea, nullptr, nullptr, nullptr).cartonPrice(), QStringLiteral("60.00"));
    // A product the catalogue has not loaded counts its own stock.
    tea.id = QStringLiteral("p1-new");
    tea.stock = 11;
    UnitChoice short_(pos(), tea, m_settings.get(), nullptr, m_navigator);
    QVERIFY(short_.noFullCarton());
    short_.chooseCarton();
    QCOMPARE(pos().totalItems(), 0);
    QTRY_VERIFY(m_navigator->snackbar());
  }

  // A whole cash sale by keys and clicks: a USB scanner types the barcode and Enter into the search box, a carton
  // is picked in the unit sheet, a quantity raised, the checkout opened, partial with a paid amount and a customer,
  // confirmed once, and the post-sale dialog offers its three ways; the sale is in the store once.
  void aWholeSaleThroughTheScreens() {
    const int before = savedSales();
    QQuickItem* search = named("productSearch");
    type(search, QStringLiteral("6221p2"));
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_COMPARE(pos().totalItems(), 1);
    QCOMPARE(pos().cart()->at(0).product.name, QStringLiteral("بن البرازيلي محوج"));
    QTRY_COMPARE(pos().catalogue()->productSearch(), QString());

    type(search, QStringLiteral("العروسة"));
    QTRY_COMPARE(pos().catalogue()->filteredCount(), 1);
    QTRY_VERIFY(named("productCard"));
    click(named("productCard"));
    QTRY_VERIFY(topRoute() && named("cartonOption", topRoute()));
    waitForSheet();
    picture("pos_unit_sheet");
    click(named("cartonOption", topRoute()));
    QTRY_COMPARE(pos().totalItems(), 2);
    QVERIFY(pos().cart()->at(1).isSubUnit);
    waitForNoRoute();

    QTRY_VERIFY(named("cartSummary"));
    click(named("openCart"));
    QTRY_VERIFY(topRoute() && named("confirmSale", topRoute()));
    QQuickItem* sheet = topRoute();
    click(allNamed("plus", sheet).at(0));
    QTRY_COMPARE(pos().cart()->at(0).quantity, 2.0);

    click(named("payment_partial", sheet));
    QTRY_VERIFY(named("paidAmount", sheet));
    type(named("paidAmount", sheet), QStringLiteral("30"));
    QTRY_COMPARE(pos().amountPaid(), 30.0);
    click(named("customerBox", sheet));
    QTRY_VERIFY(topRoute() != sheet && named("customer_c1", topRoute()));
    waitForSheet();
    click(named("customer_c1", topRoute()));
    QTRY_VERIFY(pos().selectedCustomer());
    QTRY_COMPARE(topRoute(), sheet);
    waitForSheet();
    picture("pos_checkout");

    click(named("confirmSale", sheet));
    click(named("confirmSale", sheet));
    QTRY_VERIFY(topRoute() && named("whatsApp", topRoute()));
    QCOMPARE(savedSales(), before + 1);
    QCOMPARE(pos().totalItems(), 0);
    QVERIFY(named("thermalPrint", topRoute()));
    QVERIFY(named("a4Print", topRoute()));
    QTRY_COMPARE(named("dialogCard", topRoute())->opacity(), 1.0);
    picture("pos_post_sale");

    click(named("whatsApp", topRoute()));
    QTRY_COMPARE(m_launcher.opened.size(), 1);
    QVERIFY(m_launcher.opened[0].toString().contains(QStringLiteral("201012345678")));
    click(named("a4Print", topRoute()));
    QTRY_COMPARE(m_documents.invoices, 1);
    QVERIFY(named("whatsApp", topRoute()));
    click(named("thermalPrint", topRoute()));
    QTRY_COMPARE(m_documents.receipts, 1);
    waitForNoRoute();
    QCOMPARE(savedSales(), before + 1);
  }

  // The scan button's sheet: a picture without a code leaves it open, the first code read closes it and adds its
  // product once, pictures after it are ignored, and the camera stops with the sheet.
  void theScannerSheetTakesTheFirstCode() {
    for (const bool dark : {false, true}) {
      setDark(dark);
      const int stops = m_camera.stops;
      click(named("scanButton"));
      QTRY_VERIFY(topRoute() && named("cameraArea", topRoute()));
      waitForSheet();
      QTRY_COMPARE(m_camera.starts, dark ? 2 : 1);
      auto* scanner = topRoute()->property("scanner").value<BarcodeScannerState*>();
      QVERIFY(scanner);
      QSignalSpy scanned(scanner, &BarcodeScannerState::scanned);
      QImage blank(640, 360, QImage::Format_RGB32);
      blank.fill(Qt::white);
      m_camera.show(blank);
      QTRY_VERIFY(!scanner->isReading());
      QVERIFY(!named("scannerFailure", topRoute()));
      m_camera.show(barcodePicture(QStringLiteral("6221p2"), QStringLiteral("Code128"), {640, 360}));
      picture(QStringLiteral("scanner_%1").arg(dark ? "dark" : "light"));
      QTRY_COMPARE(scanned.size(), 1);
      m_camera.show(barcodePicture(QStringLiteral("6221p1"), QStringLiteral("Code128"), {640, 360}));
      waitForNoRoute();
      QTRY_COMPARE(m_camera.stops, stops + 1);
      QCOMPARE(scanned.size(), 1);
      QTRY_COMPARE(pos().totalItems(), 1);
      QCOMPARE(pos().cart()->at(0).product.id, std::optional<QString>(QStringLiteral("p2")));
      QTRY_COMPARE(pos().cart()->at(0).quantity, dark ? 2.0 : 1.0);
    }
  }

  // Without a camera the sheet says so, the torch does nothing, and closing it gives no code.
  void theScannerSheetWithoutACamera() {
    m_camera.camera = false;
    const int starts = m_camera.starts;
    QString code = QStringLiteral("unset");
    detach(scanInto(m_navigator, &code), lcUi(), QStringLiteral("scan without a camera"));
    QTRY_VERIFY(topRoute() && named("scannerFailure", topRoute()));
    waitForSheet();
    QCOMPARE(topRoute()->property("scanner").value<BarcodeScannerState*>()->failure(), BarcodeScannerState::kNoCamera);
    picture("scanner_no_camera");
    click(named("torchButton", topRoute()));
    QCOMPARE(m_camera.torchToggles, 0);
    QCOMPARE(m_camera.starts, starts);
    click(named("closeScanner", topRoute()));
    waitForNoRoute();
    QTRY_COMPARE(code, QString());
  }

  // Customers by Latin letters in any case and by the phone's digits, with or without the trunk 0, in either digit
  // set.
  void customerSearch_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("found");
    QTest::newRow("small letters") << "sami" << true;
    QTest::newRow("capitals") << "HADDAD" << true;
    QTest::newRow("the phone with its trunk 0") << "01012345678" << true;
    QTest::newRow("without it") << "1012345678" << true;
    QTest::newRow("Arabic-Indic digits") << "٠١٠١٢٣٤٥" << true;
    QTest::newRow("another name") << "Samir" << false;
  }
  void customerSearch() {
    QFETCH(QString, typed);
    QFETCH(bool, found);
    pos().saleCustomers()->setCustomerSearch(typed);
    const QList<PersonModel>& shown = pos().saleCustomers()->filteredCustomers();
    QCOMPARE(std::any_of(shown.begin(), shown.end(), [](const PersonModel& c) { return c.id == QStringLiteral("c1"); }),
             found);
    pos().saleCustomers()->setCustomerSearch({});
  }

  // The quick customer sheet's fields as stored: a blank phone stays blank, a typed one is kept as international
  // digits without the trunk 0, the balance is read by the money module, and a name of blanks is refused.
  void quickCustomerFields_data() {
    QTest::addColumn<QStringList>("fields");  // name, phone, address, opening balance
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<double>("balance");
    QTest::newRow("a name alone") << QStringList{"  Mona Adel ", "", "", ""} << true << "" << 0.0;
    QTest::newRow("a phone with its trunk 0")
        << QStringList{"Karim", "01098765432", "Giza", "150.5"} << true << "201098765432" << 150.5;
    QTest::newRow("Arabic-Indic digits") << QStringList{"Nour", "١٠٩٨٧٦٥٤٣٢", "", "-20"} << true << "201098765432"
                                         << -20.0;
    QTest::newRow("a name of blanks") << QStringList{"   ", "0100", "", ""} << false << "" << 0.0;
    QTest::newRow("an unreadable balance") << QStringList{"Hany", "", "", "abc"} << false << "" << 0.0;
  }
  void quickCustomerFields() {
    QFETCH(QStringList, fields);
    QFETCH(bool, stored);
    QFETCH(QString, phone);
    QFETCH(double, balance);
    const int before = int(cachedTable("persons").size());
    const std::unique_ptr<PersonEntryForm> quick(newQuickCustomerForm(pos(), nullptr));
    PersonEntryForm& form = *quick;
    QCOMPARE(awaitTask(form.save(fields[0], fields[1], fields[2], fields[3])), stored);
    QCOMPARE(int(cachedTable("persons").size()), before + (stored ? 1 : 0));
    QCOMPARE(form.message().isEmpty(), stored);
    if (!stored) return;
    QVERIFY(pos().selectedCustomer());
    const PersonModel& chosen = *pos().selectedCustomer();
    QCOMPARE(chosen.name, fields[0].trimmed());
    QCOMPARE(chosen.phone, phone);
    QCOMPARE(chosen.balance, balance);
    QCOMPARE(chosen.openingBalance, balance);
    if (!phone.isEmpty()) {
      pos().saleCustomers()->setCustomerSearch(fields[1]);
      QVERIFY(std::any_of(pos().saleCustomers()->filteredCustomers().begin(),
                          pos().saleCustomers()->filteredCustomers().end(),
                          [&](const PersonModel& c) { return c.id == chosen.id; }));
      pos().saleCustomers()->setCustomerSearch({});
    }
    pos().setSelectedCustomer(std::nullopt);
  }

  // From the checkout's customer box to a new customer by clicks: two quick taps on save store one customer, and
  // the new one (not an older namesake) is the cart's customer; the picker marks the cart's customer by id, also
  // after the list is reloaded.
  void customerSheetsOnScreen() {
    seed("persons", {{{"id", "c0"}, {"name", "Omar Farouk"}, {"phone", ""}, {"type", "customer"}, {"balance", 0}}});
    awaitTask(pos().saleCustomers()->loadCustomers());
    pos().addToCart(ProductModel::fromMap(product("p2", "بن البرازيلي محوج", 7, 12.5, 1, 0, 11)));
    for (const bool dark : {false, true}) {
      setDark(dark);
      CheckoutState checkout(pos(), m_currency.get(), m_navigator);
      checkout.chooseCustomer();
      QTRY_VERIFY(topRoute() && named("customer_c1", topRoute()));
      waitForSheet();
      picture(QStringLiteral("customer_picker_%1").arg(dark ? "dark" : "light"));
      type(named("customerSearch", topRoute()), QStringLiteral("HADDAD"));
      QTRY_VERIFY(!named("customer_c0", topRoute()));
      click(named("customer_c1", topRoute()));
      waitForNoRoute();
      QCOMPARE(pos().selectedCustomer()->id, std::optional<QString>(QStringLiteral("c1")));

      awaitTask(pos().saleCustomers()->loadCustomers());
      CustomerPicker picker(pos(), nullptr, nullptr);
      pos().saleCustomers()->setCustomerSearch({});
      QStringList marked;
      for (const QVariantMap& row : rowsOf(picker.rows()))
        if (row.value("selected").toBool()) marked << row.value("customerId").toString();
      QCOMPARE(marked, QStringList{QStringLiteral("c1")});

      checkout.chooseCustomer();
      QTRY_VERIFY(topRoute() && named("newCustomer", topRoute()));
      waitForSheet();
      click(named("newCustomer", topRoute()));
      QTRY_VERIFY(topRoute() && named("saveCustomer", topRoute()));
      waitForSheet();
      type(named("customerName", topRoute()), QStringLiteral("Omar Farouk"));
      QVERIFY(!named("importContact", topRoute()));  // the desktop has no contact book to import from
      picture(QStringLiteral("quick_customer_%1").arg(dark ? "dark" : "light"));
      m_navigator->closeAllSnackbars();
      const int before = int(cachedTable("persons").size());
      QQuickItem* save = named("saveCustomer", topRoute());
      click(save);
      click(save);
      waitForNoRoute();
      QCOMPARE(int(cachedTable("persons").size()), before + 1);
      QVERIFY(pos().selectedCustomer()->id != std::optional<QString>(QStringLiteral("c0")));
      QCOMPARE(pos().selectedCustomer()->name, QStringLiteral("Omar Farouk"));
      QCOMPARE(pos().selectedCustomer()->phone, QString());
    }
  }

  // A tier is highlighted within 0.01 of the line's price; otherwise the custom chip shows the price.
  void tiersWithinACent_data() {
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("custom");
    QTest::newRow("retail, 0.005 off") << 12.505 << "retail"
                                       << "مخصص";
    QTest::newRow("the half-wholesale price") << 11.0 << "half_wholesale"
                                              << "مخصص";
    QTest::newRow("0.02 off: custom") << 12.52 << ""
                                      << "12.52";
  }
  void tiersWithinACent() {
    QFETCH(double, price);
    QFETCH(QString, selected);
    QFETCH(QString, custom);
    pos().addToCart(ProductModel::fromMap(product("p2", "بن البرازيلي محوج", 7, 12.5, 1, 0, 11)));
    QCOMPARE(pos().setLinePrice(0, price, true), SalesController::PriceChange::Set);
    CheckoutState checkout(pos(), nullptr, m_navigator);
    QStringList highlighted;
    for (const QVariant& tier : checkout.tiersOf(0))
      if (tier.toMap().value("selected").toBool()) highlighted << tier.toMap().value("key").toString();
    QCOMPARE(highlighted.join(','), selected);
    QCOMPARE(checkout.customText(0), custom);
  }

  // A carton line of 12 pieces at 5 offers retail at 60; without other prices only retail and the custom chip.
  void cartonTiers() {
    pos().addToCart(ProductModel::fromMap(product("p9", "مياه", 100, 5, 12)), true);
    CheckoutState checkout(pos(), nullptr, m_navigator);
    const QVariantList tiers = checkout.tiersOf(0);
    QCOMPARE(tiers.size(), 1);
    QCOMPARE(tiers[0].toMap().value("priceText").toString(), QStringLiteral("60"));
    QCOMPARE(checkout.unitBadge(0), QStringLiteral("كرتونة"));
  }

  // What the line sheets do with a typed text: an empty field keeps the line and closes, unreadable text and a
  // quantity beyond the stock keep the sheet open with the reason, 0 removes the line.
  void lineSheetsReadTheTypedText_data() {
    QTest::addColumn<bool>("price");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("lines");
    QTest::addColumn<double>("figure");
    QTest::newRow("empty quantity") << false << "" << true << 1 << 1.0;
    QTest::newRow("two quantities") << false << "2" << true << 1 << 2.0;
    QTest::newRow("Arabic-Indic digits") << false << "٣" << true << 1 << 3.0;
    QTest::newRow("letters") << false << "abc" << false << 1 << 1.0;
    QTest::newRow("beyond the stock") << false << "8" << false << 1 << 1.0;
    QTest::newRow("negative") << false << "-1" << false << 1 << 1.0;
    QTest::newRow("zero removes") << false << "0" << true << 0 << 0.0;
    QTest::newRow("a new price") << true << "11.75" << true << 1 << 11.75;
    QTest::newRow("an unreadable price") << true << "1.2.3" << false << 1 << 12.5;
  }
  void lineSheetsReadTheTypedText() {
    QFETCH(bool, price);
    QFETCH(QString, typed);
    QFETCH(bool, closes);
    QFETCH(int, lines);
    QFETCH(double, figure);
    pos().addToCart(ProductModel::fromMap(product("p2", "بن البرازيلي محوج", 7, 12.5, 1, 0, 11)));
    LineEdit edit(pos(), 0, price ? LineEdit::Field::Price : LineEdit::Field::Quantity);
    QCOMPARE(edit.confirm(typed), closes);
    QCOMPARE(edit.message().isEmpty(), closes);
    QCOMPARE(pos().totalItems(), lines);
    if (lines) QCOMPARE(price ? pos().cart()->at(0).price : pos().cart()->at(0).quantity, figure);
  }

  // What the quick-sale sheet accepts: a name and a price at least; an empty quantity is 1 and an empty cost 0;
  // unreadable numbers are refused with the reason, never read as 0 or 1.
  void quickSaleReadsItsFields_data() {
    QTest::addColumn<QStringList>("fields");  // name, price, quantity, cost, unit
    QTest::addColumn<bool>("added");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("quantity");
    QTest::newRow("name and price") << QStringList{"خدمة توصيل", "25", "", "", ""} << true << 25.0 << 1.0;
    QTest::newRow("all fields") << QStringList{"كيس ثلج", "7.5", "3", "4", "كيس"} << true << 7.5 << 3.0;
    QTest::newRow("Arabic-Indic price") << QStringList{"خدمة", "١٥", "", "", ""} << true << 15.0 << 1.0;
    QTest::newRow("no price") << QStringList{"خدمة", "  ", "", "", ""} << false << 0.0 << 0.0;
    QTest::newRow("no name") << QStringList{" ", "25", "", "", ""} << false << 0.0 << 0.0;
    QTest::newRow("letters for a price") << QStringList{"خدمة", "abc", "", "", ""} << false << 0.0 << 0.0;
    QTest::newRow("a zero quantity") << QStringList{"خدمة", "5", "0", "", ""} << false << 0.0 << 0.0;
  }
  void quickSaleReadsItsFields() {
    QFETCH(QStringList, fields);
    QFETCH(bool, added);
    QFETCH(double, price);
    QFETCH(double, quantity);
    QuickSaleForm form(pos(), nullptr);
    QCOMPARE(form.add(fields[0], fields[1], fields[2], fields[3], fields[4]), added);
    QCOMPARE(pos().totalItems(), added ? 1 : 0);
    QCOMPARE(form.message().isEmpty(), added);
    if (!added) return;
    QCOMPARE(pos().cart()->at(0).price, price);
    QCOMPARE(pos().cart()->at(0).quantity, quantity);
    QVERIFY(!pos().cart()->at(0).product.id);
  }

  // Two entries under one name on screen make two lines, and the fields are emptied after each.
  void quickSaleAddsSeparateLines() {
    click(named("quickSaleButton"));
    QTRY_VERIFY(topRoute() && named("quickAdd", topRoute()));
    for (int round = 0; round < 2; ++round) {
      type(named("quickName", topRoute())->findChild<QQuickItem*>("field"), QStringLiteral("Delivery"));
      type(named("quickPrice", topRoute())->findChild<QQuickItem*>("field"), QStringLiteral("10"));
      click(named("quickAdd", topRoute()));
      QTRY_COMPARE(pos().totalItems(), round + 1);
    }
    QCOMPARE(named("quickName", topRoute())->findChild<QQuickItem*>("field")->property("text").toString(), QString());
  }

  // The refused quantity on screen: the sheet stays with its message.
  void aRefusedQuantityKeepsTheSheetOpen() {
    pos().addToCart(ProductModel::fromMap(product("p2", "بن البرازيلي محوج", 7, 12.5, 1, 0, 11)));
    CheckoutState checkout(pos(), m_currency.get(), m_navigator);
    checkout.editQuantity(0);
    QTRY_VERIFY(topRoute() && named("lineConfirm", topRoute()));
    type(named("lineField", topRoute()), QStringLiteral("50"));
    click(named("lineConfirm", topRoute()));
    QTRY_VERIFY(named("lineMessage", topRoute()));
    QCOMPARE(m_navigator->depth(), 1);
    QCOMPARE(pos().cart()->at(0).quantity, 1.0);
    m_navigator->closeTopRoute();
    checkout.editPrice(0);
    QTRY_VERIFY(topRoute() && named("lineConfirm", topRoute()));
    waitForSheet();
    picture("pos_price_sheet");
  }

  // The selling-warehouse bar takes no space with one warehouse and shows every one, the default marked, with two.
  void theWarehouseBarFollowsTheWarehouses() {
    QVERIFY(!named("warehouseBar"));
    seed("warehouses", {{{"id", "w2"}, {"name", "مخزن الفرع"}, {"is_default", false}}});
    awaitTask(m_warehouses->loadWarehouses());
    QTRY_VERIFY(named("warehouseBar"));
    QQuickItem* choice = named("warehouseChoice");
    QStringList names;
    for (int i = 0; i < choice->property("count").toInt(); ++i) {
      QString name;
      QVERIFY(QMetaObject::invokeMethod(choice, "textAt", Q_RETURN_ARG(QString, name), Q_ARG(int, i)));
      names << name;
    }
    QCOMPARE(names.size(), 2);
    QCOMPARE(names.filter(QStringLiteral(" (الافتراضي)")).size(), 1);
    QVERIFY(names.contains(QStringLiteral("مخزن الفرع")));
  }

  // A layout tile switches the screen behind and keeps the sheet; a sort row orders the products and closes it.
  void theArrangementSheet() {
    for (const bool dark : {false, true}) {
      setDark(dark);
      click(named("layoutButton"));
      QTRY_VERIFY(topRoute() && named("layout_list", topRoute()));
      waitForSheet();
      click(named("layout_list", topRoute()));
      QTRY_VERIFY(named("productList"));
      QCOMPARE(m_navigator->depth(), 1);
      picture(QStringLiteral("arrangement_%1").arg(dark ? "dark" : "light"));
      click(named("sort_price_desc", topRoute()));
      waitForNoRoute();
      QCOMPARE(pos().catalogue()->sortOption(), QStringLiteral("price_desc"));
      QCOMPARE(m_settings->posSortOption(), QStringLiteral("price_desc"));
      for (qsizetype row = 1; row < pos().catalogue()->filteredCount(); ++row)
        QVERIFY(pos().catalogue()->filteredProduct(row - 1).price >= pos().catalogue()->filteredProduct(row).price);
    }
    m_settings->setPosLayoutMode(QStringLiteral("grid3"));
    pos().catalogue()->setSortOption(QStringLiteral("name_asc"));
  }

  // While a saved sale is edited the screen says so, and its clear button asks before it ends the edit.
  void anEditIsVisibleAndClearingAsks() {
    QVERIFY(!named("editBanner"));
    const SaleModel sold = pos().history()->sales().first();
    awaitTask(pos().cartImport()->loadSaleForEdit(sold));
    pos().setOpenCartOnNextBuild(false);
    pos().addToCart(ProductModel::fromMap(product("p2", "بن البرازيلي محوج", 7, 12.5, 1, 0, 11)));
    QTRY_VERIFY(named("editBanner"));
    QTRY_VERIFY(named("clearCart"));
    m_window->resize(800, 800);
    picture("edit_banner");
    click(named("clearCart"));
    QTRY_VERIFY(topRoute() && named("confirmButton", topRoute()));
    QVERIFY(pos().isEditMode());
    click(named("confirmButton", topRoute()));
    QTRY_VERIFY(!pos().isEditMode());
    QCOMPARE(pos().totalItems(), 0);
    QTRY_VERIFY(!named("editBanner"));
  }

  // The floating calculator over the screen: made only once the setting shows it, its panel's keys chained left to
  // right, the result copied, the button dragged to the window's corner kept inside its bounds, and its place kept
  // while the setting is off.
  void theFloatingCalculator() {
    QVERIFY(!m_window->contentItem()->findChild<QQuickItem*>(QStringLiteral("calculatorBubble")));
    m_settings->toggleFloatingCalculator(true);
    QTRY_VERIFY(named("calculatorBubble"));
    for (const bool dark : {false, true}) {
      setDark(dark);
      click(named("calculatorBubble"));
      QTRY_VERIFY(named("calculatorPanel"));
      for (const QString key : {"AC", "2", "+", "3", "×", "4", "="}) click(named("key_" + key));
      QCOMPARE(named("calculatorMain")->property("text").toString(), QStringLiteral("20"));
      for (const QString key : {"7", "÷"}) click(named("key_" + key));
      picture(QStringLiteral("calculator_%1").arg(dark ? "dark" : "light"));
      click(named("copyResult"));
      QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("7"));
      click(named("closeCalculator"));
      QTRY_VERIFY(named("calculatorBubble"));
    }
    QQuickItem* bubble = named("calculatorBubble");
    const QPoint grab = bubble->mapToScene(QPointF(28, 28)).toPoint();
    QTest::mousePress(m_window, Qt::LeftButton, {}, grab);
    const QPoint corner(m_window->width() - 1, m_window->height() - 1);
    for (int step = 1; step <= 10; ++step) QTest::mouseMove(m_window, grab + (corner - grab) * step / 10);
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, corner);
    QTRY_VERIFY(bubble->x() > m_window->width() / 2);
    QVERIFY(bubble->x() <= m_window->width() - CalculatorEngine::kBubbleRightMargin);
    QVERIFY(bubble->y() <= m_window->height() - CalculatorEngine::kBubbleBottomMargin);
    m_settings->toggleFloatingCalculator(false);
    QTRY_VERIFY(!named("calculatorBubble"));
    m_settings->toggleFloatingCalculator(true);
    QTRY_COMPARE(named("calculatorBubble"), bubble);
    QVERIFY(bubble->x() > m_window->width() / 2);
    m_settings->toggleFloatingCalculator(false);
  }

  // The screens as a cashier sees them, wide and narrow, light and dark, with a full cart and its checkout.
  // A carton line of 2 x 12: 2 cartons or 24 pieces at most; 25 pieces are refused and the dialog stays open; 24
  // are handed on as 2 cartons and the dialog closes once they are returned.
  void partialReturnDialog() {
    QList<PartialReturnForm::Confirmed> handed;
    for (const bool dark : {false, true}) {
      setDark(dark);
      SaleItemModel line;
      line.productName = QStringLiteral("شاي العروسة ناعم");
      line.quantity = 2;
      line.price = 120;
      line.isSubUnit = true;
      line.conversionFactor = 12;
      auto* form = new PartialReturnDialogState(
          ReturnableLine::ofSale(line, std::nullopt), line.productName, QStringLiteral("مرتجع جزئي (مبيعات)"),
          QStringLiteral("الكمية المتاحة للإرجاع: "), m_currency->currencySymbol(),
          [&handed](PartialReturnForm::Confirmed confirmed) {
            handed << confirmed;
            return returned();
          },
          m_navigator);
      m_navigator->showDialog(QStringLiteral("PartialReturnDialog"), {{"form", QVariant::fromValue(form)}});
      QTRY_VERIFY(named("dialogCard", topRoute()));
      QTRY_COMPARE(named("dialogCard", topRoute())->scale(), 1.0);
      QCOMPARE(named("available", topRoute())->property("text").toString(),
               QStringLiteral("الكمية المتاحة للإرجاع: 2 كرتونة"));
      click(named("piecesChoice", topRoute()));
      QTRY_VERIFY(form->inPieces());
      type(named("quantityField", topRoute()), QStringLiteral("25"));
      QCOMPARE(form->text(), QStringLiteral("25"));
      picture(QStringLiteral("pos_partial_return_%1").arg(dark ? "dark" : "light"));
      click(named("confirmButton", topRoute()));
      QVERIFY(m_navigator->isDialogOpen());
      m_navigator->closeAllSnackbars();
      type(named("quantityField", topRoute()), QStringLiteral("24"));
      click(named("confirmButton", topRoute()));
      waitForNoRoute();
    }
    QCOMPARE(handed.size(), 2);
    QCOMPARE(handed.first().unitMode, QStringLiteral("baseUnit"));
    QCOMPARE(handed.first().lineQuantity, 2.0);
    QCOMPARE(handed.first().baseQuantity, 24.0);
  }

  // The history's own cards, by serial: title, badge and accent.
  QMap<int, QVariantMap> historyCards() {
    QMap<int, QVariantMap> cards;
    for (const QVariantMap& card : rowsOf("saleList")) {
      const QString title = card.value("title").toString();
      const int at = title.indexOf(QStringLiteral("#9"));
      if (at >= 0 && title.mid(at + 1).toInt() >= 9000) cards.insert(title.mid(at + 1).toInt(), card);
    }
    return cards;
  }
  // A click where the item shows now: the list's header of chips sits above its first card, so it is not scrolled to.
  void tap(QQuickItem* item) {
    QVERIFY(item);
    QTest::mouseClick(m_window, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
  }
  int listedCards() { return int(rowsOf("saleList").size()); }
  void openHistory() {
    click(named("historyButton"));
    QTRY_VERIFY(named("saleList"));
    QTRY_VERIFY(!pos().isLoading());
  }

  // The history over the point of sale's controller: the badges by the effective payment type, the returned sale in
  // the second tab only, a quotation in neither, the period and payment chips narrowing the list through the
  // controller's filter, which outlives the screen.
  void salesHistory() {
    QDateTime longAgo = QDateTime::currentDateTime().addYears(-3);
    QJsonObject returned = historySale(9004, "cash", 100);
    returned["is_return"] = true;
    QJsonObject quotation = historySale(9005, "cash", 100);
    quotation["is_quotation"] = true;
    seed("sales", {historySale(9001, "cash", 100, QStringLiteral("فودافون كاش")), historySale(9002, "cash", 40),
                   historySale(9003, "cash", 0, QStringLiteral("نقداً"), longAgo), returned, quotation});
    pos().history()->filterSalesByDate(PeriodFilter::kAll, std::nullopt);
    pos().history()->filterSalesByPaymentType("all");
    openHistory();

    QMap<int, QVariantMap> cards = historyCards();
    QCOMPARE(cards.keys(), (QList<int>{9001, 9002, 9003}));
    QCOMPARE(cards[9001]["badge"].toString(), QStringLiteral("نقداً (فودافون كاش)"));
    QCOMPARE(cards[9002]["badge"].toString(), QStringLiteral("جزئي"));
    QCOMPARE(cards[9002]["accent"].toString(), QStringLiteral("#F59E0B"));
    QCOMPARE(cards[9003]["badge"].toString(), QStringLiteral("آجل"));
    QCOMPARE(cards[9003]["accent"].toString(), QStringLiteral("#EF4444"));
    QTRY_VERIFY(named("saleCard"));
    QTest::mouseMove(m_window, QPoint(1, m_window->height() - 1));
    picture("pos_history_light");
    setDark(true);
    QTRY_COMPARE(named("periodChip_week")->property("color").value<QColor>(), QColor("#1E293B"));
    picture("pos_history_dark");
    setDark(false);

    const int everything = listedCards();
    tap(named("periodChip_today"));
    QTRY_COMPARE(pos().history()->dateMode(), PeriodFilter::kDay);
    QVERIFY(listedCards() < everything);
    QCOMPARE(historyCards().keys(), (QList<int>{9001, 9002}));
    tap(named("paymentChip_partial"));
    QTRY_COMPARE(historyCards().keys(), (QList<int>{9002}));
    QCOMPARE(named("periodChip_today")->property("active").toBool(), true);

    tap(named("returnsTab"));
    QTRY_COMPARE(historyCards().keys(), QList<int>{});
    tap(named("paymentChip_all"));
    QTRY_COMPARE(historyCards().keys(), QList<int>{9004});
    QCOMPARE(historyCards()[9004]["accent"].toString(), QStringLiteral("#EF4444"));
    QTRY_COMPARE(named("periodChip_week")->property("color").value<QColor>(), QColor("white"));
    picture("pos_history_returns");

    // Leaving and coming back keeps the controller's filter.
    m_navigator->popToRoot();
    waitForNoRoute();
    openHistory();
    QTRY_VERIFY(named("periodChip_today"));
    QVERIFY(named("periodChip_today")->property("active").toBool());
    tap(named("periodChip_all"));
    QTRY_COMPARE(historyCards().keys(), (QList<int>{9001, 9002, 9003}));
  }

  // The details sheet offers what the sale's state allows: a returned sale is printed and its original profit
  // shown, but neither edited nor returned again, line by line or whole; a cancelled one offers nothing.
  void saleDetailsFollowTheState_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QString>("profitText");
    QTest::newRow("live") << "live" << QStringList{"printThermal", "printA4",    "editSale",
                                                   "returnSale",   "returnPart", "analyseProfit"}
                          << QStringList{} << "تحليل الربح";
    QTest::newRow("returned") << "returned" << QStringList{"printThermal", "printA4", "analyseProfit"}
                              << QStringList{"editSale", "returnSale", "returnPart"} << "تحليل الربح الأصلي";
    QTest::newRow("cancelled") << "cancelled" << QStringList{}
                               << QStringList{"printThermal", "printA4",    "editSale",
                                              "returnSale",   "returnPart", "analyseProfit"}
                               << "";
  }
  void saleDetailsFollowTheState() {
    QFETCH(QString, state);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    QFETCH(QString, profitText);
    m_settings->toggleShowDeletedTransactions(true);
    const SaleModel sale = sell({{"p4", 3, false}, {"p5", 2, true}});
    QVERIFY(sale.id);
    if (state == "returned") QVERIFY(awaitTask(pos().returns()->returnSale(sale)));
    if (state == "cancelled") QVERIFY(awaitTask(pos().returns()->deleteSale(sale)));
    openDetails(sale, state == "live" ? 0 : 1);
    for (const QString& name : shown) QVERIFY2(named(name, topRoute()), qPrintable(name));
    for (const QString& name : hidden) QVERIFY2(!named(name, topRoute()), qPrintable(name));
    QCOMPARE(allNamed("saleLine", topRoute()).size(), 2);
    if (!profitText.isEmpty()) QCOMPARE(textOf("profitLabel", topRoute()), profitText);
    QCOMPARE(named("lineName", topRoute())->property("font").value<QFont>().strikeOut(), state == "cancelled");
    // The card's delete icon is offered on a live sale only.
    click(named("closeDetails", topRoute()));
    QTRY_COMPARE(m_navigator->depth(), 1);
    QCOMPARE(named("cancelSale", cardOf(sale)) != nullptr, state == "live");
  }

  // A carton line partly returned reads its origin, what remains and what came back; the full return asks first,
  // cancelling changes nothing, and the question stays up, busy, until the return is done.
  void saleDetailsSheet() {
    const SaleModel sale = sell({{"p5", 2, true}, {"p4", 3, false}}, 0, pos().saleCustomers()->customers().value(0));
    const QList<SaleItemModel> lines = awaitTask(repo->getSaleItems(*sale.id));
    const auto carton = std::find_if(lines.begin(), lines.end(), [](const SaleItemModel& l) { return l.isSubUnit; });
    QVERIFY(carton != lines.end());
    awaitTask(pos().returns()->processItemPartialReturn(*carton, "subUnit", 1));
    const SaleModel kept = *std::find_if(pos().history()->sales().begin(), pos().history()->sales().end(),
                                         [&](const SaleModel& s) { return s.id == sale.id; });
    openDetails(kept);
    QCOMPARE(textOf("detailsNumber", topRoute()), "رقم: " + kept.displayInvoiceNumber());
    QCOMPARE(named("customerCard", topRoute())->property("value").toString(),
             pos().saleCustomers()->customers().value(0).name);
    QStringList subtitles;
    QStringList tags;
    for (QQuickItem* line : allNamed("saleLine", topRoute())) {
      subtitles << textOf("lineSubtitle", line);
      tags << (named("returnedTag", line)
                   ? named("returnedTag", line)->findChild<QQuickItem*>()->property("text").toString()
                   : QString());
    }
    QVERIFY2(subtitles.filter("الأصل: 2").size() == 1, qPrintable(subtitles.join(" / ")));
    QVERIFY2(subtitles.contains("3 وحدة * 10"), qPrintable(subtitles.join(" / ")));
    QVERIFY2(tags.filter("مرتجع: ").size() == 1, qPrintable(tags.join(" / ")));
    QCOMPARE(allNamed("returnPart", topRoute()).size(), 2);
    QTest::mouseMove(m_window, QPoint(1, m_window->height() - 1));
    picture("pos_sale_details_light");
    click(named("closeDetails", topRoute()));
    setDark(true);
    QTRY_COMPARE(m_navigator->depth(), 1);
    click(named("openSale", cardOf(kept)));
    waitForSheet();
    QTRY_COMPARE(allNamed("saleLine", topRoute()).size(), 2);
    picture("pos_sale_details_dark");
    setDark(false);

    // "إلغاء" leaves the sale as it was.
    click(named("returnSale", topRoute()));
    QTRY_VERIFY(named("confirmButton", topRoute()));
    QCOMPARE(textOf("dialogTitle", topRoute()), "تأكيد الاسترجاع");
    QTRY_COMPARE(named("dialogCard", topRoute())->scale(), 1.0);
    picture("pos_sale_return_question");
    click(named("cancelButton", topRoute()));
    QTRY_COMPARE(m_navigator->depth(), 1);
    QVERIFY(!cached("sales", *sale.id)->value("is_return").toBool());

    // Refused (no sales permission), the question stays open; allowed, it closes once the sale came back.
    openDetails(kept);
    click(named("returnSale", topRoute()));
    QTRY_VERIFY(named("confirmButton", topRoute()));
    grantSales(false);
    click(named("confirmButton", topRoute()));
    QTRY_VERIFY(!named("confirmButton", topRoute())->property("busy").toBool());
    QVERIFY(m_navigator->isDialogOpen());
    m_account->setProfile({{"id", "me"}});
    click(named("confirmButton", topRoute()));
    QTRY_COMPARE(m_navigator->depth(), 1);
    QVERIFY(cached("sales", *sale.id)->value("is_return").toBool());
    m_navigator->closeAllSnackbars();
  }

  // The edit instructions hand the sale to the point of sale, which closes the history.
  void editingASaleFromItsDetails() {
    const SaleModel sale = sell({{"p4", 2, false}});
    openDetails(sale);
    click(named("editSale", topRoute()));
    QTRY_COMPARE(textOf("dialogTitle", topRoute()), "تعليمات تعديل الفاتورة");
    click(named("confirmButton", topRoute()));
    waitForNoRoute();
    QTRY_VERIFY(pos().isEditMode());
    QCOMPARE(pos().editingSale()->id, sale.id);
    pos().clearCart(true);
    QVERIFY(!pos().isEditMode());
  }

  // The card's delete icon asks, then cancels and archives the sale.
  void cancellingFromTheCard() {
    const SaleModel sale = sell({{"p4", 1, false}});
    openTodaysHistory();
    QTRY_VERIFY(cardOf(sale));
    click(named("cancelSale", cardOf(sale)));
    QTRY_COMPARE(textOf("dialogTitle", topRoute()), "تأكيد الحذف");
    click(named("confirmButton", topRoute()));
    QTRY_COMPARE(m_navigator->depth(), 1);
    QVERIFY(cached("sales", *sale.id)->value("is_deleted").toBool());
    QTRY_VERIFY(!cardOf(sale));
    m_navigator->closeAllSnackbars();
  }

  // The profit sheet from the figures of the lines: 3 at 10 costing 6 earn 12 of 30, 40.0 %; an invoice discount
  // of 5 is shared over the lines and taken off the profit, and the sheet says so.
  void profitSheet_data() {
    QTest::addColumn<double>("discount");
    QTest::addColumn<QString>("profit");
    QTest::addColumn<QString>("margin");
    QTest::addColumn<QString>("lineProfit");
    QTest::newRow("no discount") << 0.0 << "12"
                                 << "40.0%"
                                 << "+12";
    QTest::newRow("discount 5") << 5.0 << "7"
                                << "28.0%"
                                << "+7";
  }
  void profitSheet() {
    QFETCH(double, discount);
    QFETCH(QString, profit);
    QFETCH(QString, margin);
    QFETCH(QString, lineProfit);
    const QString symbol = u' ' + m_currency->currencySymbol();
    for (const bool dark : {false, true}) {
      setDark(dark);
      const SaleModel sale = sell({{"p4", 3, false}}, discount);
      openDetails(sale);
      click(named("analyseProfit", topRoute()));
      QTRY_COMPARE(m_navigator->depth(), 3);
      QTRY_VERIFY(named("profitCard", topRoute()));
      QCOMPARE(textOf("profitRevenue", topRoute()), "30" + symbol);
      QCOMPARE(textOf("profitCost", topRoute()), "18" + symbol);
      QCOMPARE(textOf("profitAmount", topRoute()), profit + symbol);
      QCOMPARE(textOf("profitMargin", topRoute()), margin);
      QCOMPARE(textOf("profitCaption", topRoute()), "ربح الفاتورة");
      QCOMPARE(textOf("lineProfit", topRoute()), lineProfit + symbol);
      QCOMPARE(named("discountNote", topRoute()) != nullptr, discount > 0);
      waitForSheet();
      QTest::mouseMove(m_window, QPoint(1, m_window->height() - 1));
      picture(QStringLiteral("pos_profit_%1_%2").arg(discount > 0 ? "discount" : "plain", dark ? "dark" : "light"));
      // Closing it comes back to the details.
      click(named("closeProfit", topRoute()));
      QTRY_COMPARE(m_navigator->depth(), 2);
      QVERIFY(named("analyseProfit", topRoute()));
      m_navigator->popToRoot();
      waitForNoRoute();
    }
  }

  // The report prints the listed sales under the filter in force and opens in the preview; with nothing listed it
  // says so and makes no document.
  void historyReport() {
    const SaleModel sale = sell({{"p4", 4, false}});
    openTodaysHistory();
    QTRY_VERIFY(cardOf(sale));
    click(named("printReport"));
    QTRY_COMPARE(m_navigator->depth(), 2);
    QQuickItem* preview = topRoute();
    QVERIFY(preview->property("title").toString().startsWith("Sales_History_"));
    const QString words = PdfProbe(preview->property("pdfBytes").toByteArray()).text();
    QVERIFY2(PdfProbe::containsWords(words, "سجل المبيعات مبيعات اليوم"), qPrintable(words));
    QVERIFY2(words.contains(sale.displayInvoiceNumber()), qPrintable(words));
    m_navigator->closeTopRoute();
    QTRY_COMPARE(m_navigator->depth(), 1);

    pos().history()->filterSalesByDateRange(QDate(2001, 1, 1), QDate(2001, 1, 2));
    QTRY_COMPARE(listedCards(), 0);
    click(named("printReport"));
    QTRY_VERIFY(m_navigator->snackbar());
    QTRY_VERIFY(m_navigator->snackbar()->property("message").toString() == "لا توجد مبيعات لطباعتها في هذه الفترة");
    QCOMPARE(m_navigator->depth(), 1);
  }

  // A customer added elsewhere since the point of sale loaded its customers is still named on the card and in the
  // details, from the store.
  void customersBeyondThePointOfSale() {
    seed("persons", {{{"id", "c-late"}, {"name", "نادية فؤاد"}, {"type", "customer"}, {"balance", 0}}});
    QJsonObject late = historySale(9301, "credit", 0);
    late["customer_id"] = "c-late";
    seed("sales", {late});
    openTodaysHistory();
    QTRY_COMPARE(historyCards().value(9301).value("person").toString(), QStringLiteral("نادية فؤاد"));
    SaleModel sale;
    sale.id = QStringLiteral("history-9301");
    click(named("openSale", cardOf(sale)));
    waitForSheet();
    QCOMPARE(named("customerCard", topRoute())->property("value").toString(), QStringLiteral("نادية فؤاد"));
  }

  // A quotation made by keys and clicks: a product tapped twice is one line of 2, a price typed in the dialog, a
  // customer and a validity, saved into the list; then printed, opened, turned into a sale and deleted.
  void quotationScreens() {
    awaitTask(m_quotations->loadSavedQuotations());
    const int before = int(m_quotations->savedQuotations().size());
    m_navigator->pushScreen(QStringLiteral("QuotationsView"));
    QTRY_VERIFY(named("newQuotation"));
    click(named("newQuotation"));
    QTRY_VERIFY(named("quotationProducts"));
    type(named("quotationSearch"), QStringLiteral("زيت كريستال"));
    QTRY_COMPARE(allNamed("quotationProduct").size(), 1);
    click(named("quotationProduct"));
    click(named("quotationProduct"));
    QTRY_COMPARE(m_quotations->totalItems(), 1);
    QCOMPARE(m_quotations->cart()->at(0).quantity, 2.0);
    QTRY_COMPARE(textOf("reviewQuotation", nullptr), QStringLiteral("مراجعة العرض (1)"));
    type(named("quotationSearch"), QString());
    QTRY_VERIFY(allNamed("quotationProduct").size() > 1);
    QTest::mouseMove(m_window, QPoint(1, m_window->height() - 1));
    picture("pos_quotation_create_light");
    setDark(true);
    picture("pos_quotation_create_dark");
    setDark(false);

    click(named("reviewQuotation"));
    waitForSheet();
    auto* create = topRoute()->property("createState").value<QuotationCreateViewState*>();
    QVERIFY(create);
    create->chooseCustomer(0);
    type(named("quotationValidity", topRoute()), QStringLiteral("30"));
    QTRY_COMPARE(m_quotations->validityDays(), std::optional<int>(30));
    click(named("linePrice", topRoute()));
    QTRY_VERIFY(named("priceField", topRoute()));
    QCOMPARE(named("priceField", topRoute())->property("text").toString(), QStringLiteral("10"));
    named("priceField", topRoute())->setProperty("text", QStringLiteral("12.5"));
    click(named("confirmButton", topRoute()));
    QTRY_COMPARE(m_quotations->cart()->at(0).price, 12.5);
    QTRY_COMPARE(textOf("reviewTotal", topRoute()), "25 " + m_currency->currencySymbol());
    picture("pos_quotation_review");
    click(named("saveQuotation", topRoute()));
    QTRY_COMPARE(m_navigator->depth(), 1);
    QTRY_COMPARE(int(m_quotations->savedQuotations().size()), before + 1);
    QCOMPARE(m_quotations->totalItems(), 0);
    m_navigator->closeAllSnackbars();

    const SaleModel saved = m_quotations->savedQuotations().first();
    QQuickItem* card = nullptr;
    QTRY_VERIFY((card = allNamed("quotationCard").value(0)));
    QCOMPARE(textOf("quotationTitle", card), "عرض سعر " + saved.displayInvoiceNumber());
    click(named("a4Quotation", card));
    click(named("thermalQuotation", card));
    QTRY_COMPARE(m_quotationDocuments.documents, 1);
    QTRY_COMPARE(m_quotationDocuments.receipts, 1);
    QTest::mouseMove(m_window, QPoint(1, m_window->height() - 1));
    picture("pos_quotations_light");
    setDark(true);
    picture("pos_quotations_dark");
    setDark(false);

    click(named("quotationTitle", card));
    waitForSheet();
    QTRY_COMPARE(allNamed("quotationDetailLine", topRoute()).size(), 1);
    QVERIFY(named("quotationCustomerBox", topRoute()));
    picture("pos_quotation_details");
    click(named("detailsConvert", topRoute()));
    waitForNoRoute();
    QTRY_COMPARE(pos().totalItems(), 1);
    QCOMPARE(pos().cart()->at(0).price, 12.5);
    QCOMPARE(pos().cart()->at(0).quantity, 2.0);
    pos().clearCart(true);
    m_navigator->closeAllSnackbars();
    waitForNoRoute();

    m_navigator->pushScreen(QStringLiteral("QuotationsView"));
    QTRY_COMPARE(m_navigator->depth(), 1);
    QTRY_VERIFY((card = allNamed("quotationCard").value(0)));
    // The quotation stays after it became a sale.
    picture("pos_quotations_after_sale");
    click(named("deleteQuotation", card));
    QTRY_COMPARE(m_navigator->depth(), 2);
    QTRY_VERIFY(named("confirmButton", topRoute()));
    click(named("confirmButton", topRoute()));
    QTRY_COMPARE(int(m_quotations->savedQuotations().size()), before);
  }

  // The quotation screen's camera: a code in another letter case adds its product, out of stock as it is; a code
  // that no product carries warns and adds nothing.
  void quotationScanner() {
    awaitTask(m_quotations->loadProducts());
    m_navigator->pushScreen(QStringLiteral("QuotationCreateView"));
    QTRY_VERIFY(named("quotationProducts"));
    scanCode(named("scanButton", topRoute()), m_camera, QStringLiteral("6221P3"));
    QTRY_COMPARE(m_navigator->depth(), 1);
    QTRY_COMPARE(m_quotations->totalItems(), 1);
    QCOMPARE(m_quotations->cart()->at(0).product.id, std::optional<QString>(QStringLiteral("p3")));

    QSignalSpy shown(m_quotations, &QuotationsController::messageShown);
    scanCode(named("scanButton", topRoute()), m_camera, QStringLiteral("9999"));
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).at(1).toString(), QStringLiteral("المنتج غير موجود في المخزون"));
    QCOMPARE(m_quotations->totalItems(), 1);
  }

  // The quotation screen's box takes a USB scanner's keys at once: its focus from the start, a code and Enter adds
  // the product and empties the box, a name and Enter stays, a code that nothing carries is said and cleared.
  void quotationTypedCodes() {
    awaitTask(m_quotations->loadProducts());
    m_navigator->pushScreen(QStringLiteral("QuotationCreateView"));
    QTRY_VERIFY(named("quotationProducts"));
    QQuickItem* input = named("quotationSearch", topRoute())->findChild<QQuickItem*>(QStringLiteral("input"));
    QTRY_VERIFY(input->hasActiveFocus());
    QSignalSpy shown(m_quotations, &QuotationsController::messageShown);
    for (const QString& code : {QStringLiteral("6221p1"), QStringLiteral("6221p2")}) {
      keys(code);
      QTest::keyClick(m_window, Qt::Key_Return);
    }
    QCOMPARE(m_quotations->totalItems(), 2);
    QCOMPARE(input->property("text").toString(), QString());
    type(named("quotationSearch", topRoute()), QStringLiteral("شاي"));
    QTest::keyClick(m_window, Qt::Key_Return);
    QCOMPARE(input->property("text").toString(), QStringLiteral("شاي"));
    QCOMPARE(shown.size(), 0);
    type(named("quotationSearch", topRoute()), QStringLiteral("6229"));
    QTest::keyClick(m_window, Qt::Key_Return);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(input->property("text").toString(), QString());
    QVERIFY(input->hasActiveFocus());
    QCOMPARE(m_quotations->totalItems(), 2);
  }

  void pictures_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("width");
    QTest::newRow("light wide") << false << 1366;
    QTest::newRow("dark wide") << true << 1366;
    QTest::newRow("light narrow") << false << 600;
    QTest::newRow("dark narrow") << true << 600;
  }
  void pictures() {
    QFETCH(bool, dark);
    QFETCH(int, width);
    setDark(dark);
    m_window->resize(width, 800);
    const QList<ProductModel> products = pos().catalogue()->products();
    for (int i = 0; i < 8 && i < products.size(); ++i)
      if (products[i].stock > 0) pos().addToCart(products[i]);
    QTRY_VERIFY(named("cartSummary"));
    QTest::mouseMove(m_window, QPoint(1, 1));
    const QString name = QStringLiteral("%1_%2").arg(dark ? "dark" : "light", width > 800 ? "wide" : "narrow");
    picture("pos_screen_" + name);
    click(named("openCart"));
    waitForSheet();
    picture("pos_checkout_" + name);
  }
};

QTEST_MAIN(SalesScreensTest)
#include "tst_sales_screens.moc"
