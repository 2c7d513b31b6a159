#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include "core/clock.h"
#include "core/service_locator.h"
#include "core/utils/formatters.h"
#include "presentation/frame/navigator.h"
#include "presentation/inventory/warehouse_controller.h"
#include "presentation/sales/sales_controller.h"
#include "repository_fixture.h"
#include "screen_fixture.h"
#include "startup/selling_warehouse.h"

namespace {

const QString kCoffee = QStringLiteral("6221000100028");
const QString kTea = QStringLiteral("6221000100011");  // sold by the carton of 12 as well
const QString kSugar = QStringLiteral("6221000100035");
const QString kRice = QStringLiteral("6221000100042");

QJsonObject product(const QString& id, const QString& name, const QString& barcode, double stock, double price,
                    int factor = 1) {
  return {{"id", id},
          {"name", name},
          {"barcode", barcode},
          {"stock", stock},
          {"price", price},
          {"cost_price", 1},
          {"conversion_factor", factor},
          {"category", "بقالة"},
          {"price_wholesale", factor > 1 ? price - 1 : 0}};
}

}  // namespace

// The point of sale at the counter, driven as a cashier drives it: a USB scanner's keys (characters and Enter, a few
// milliseconds apart or all queued at once) into the search box that holds the focus, a whole sale with the keyboard
// alone, the selling warehouse's figures on every badge and sheet, and the checkout's date. One window serves every
// test; the store has two warehouses, the branch holding 24 of the tea's 30 pieces.
class CounterScreensTest : public QObject, public RepositoryFixture, public ScreenFixture {
  Q_OBJECT

  SellingWarehouse m_selling;
  SalesController* m_sales = nullptr;
  WarehouseController* m_warehouses = nullptr;

  SalesController& pos() { return *m_sales; }

  QQuickItem* searchInput() { return named("productSearch")->findChild<QQuickItem*>(QStringLiteral("input")); }
  QQuickItem* focused() { return m_window->activeFocusItem(); }
  // The control that holds the focus, by its name: a field's input answers with its field's.
  QString focusedName() {
    for (QQuickItem* item = focused(); item; item = item->parentItem())
      if (!item->objectName().isEmpty() && item->objectName() != QStringLiteral("input")) return item->objectName();
    return {};
  }
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(m_window, key, modifiers); }
  // A scanner's code: its characters and Enter, `delay` ms apart.
  void scan(const QString& code, int delay = -1) {
    keys(code, delay);
    QTest::keyClick(m_window, Qt::Key_Return, Qt::NoModifier, delay);
  }
  // Codes whose keys are all queued before the first is handled, as a scanner's burst reaches a busy program.
  void postBurst(const QStringList& codes) {
    const auto post = [this](Qt::Key key, const QString& text) {
      QCoreApplication::postEvent(m_window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
      QCoreApplication::postEvent(m_window, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    };
    for (const QString& code : codes) {
      for (const QChar c : code) post(Qt::Key(c.unicode()), QString(c));
      post(Qt::Key_Return, QStringLiteral("\r"));
    }
  }
  QStringList cartIds() {
    QStringList ids;
    for (int row = 0; row < pos().totalItems(); ++row) ids << pos().cart()->at(row).product.id.value_or(QString());
    return ids;
  }
  QString badgeText() {
    QQuickItem* card = named("productCard");
    QQuickItem* badge = card ? named("stockBadge", card) : nullptr;
    return badge ? badge->property("text").toString() : QString();
  }
  void showOnly(const QString& search) {
    pos().catalogue()->setProductSearch(search);
    pos().catalogue()->filterProducts();
    QTRY_COMPARE(pos().catalogue()->filteredCount(), 1);
  }
  void chooseWarehouse(const QString& id) {
    for (const WarehouseModel& each : m_warehouses->warehouses())
      if (each.id == id) m_warehouses->selectWarehouse(each);
  }
  void waitForSearchFocus() {
    QTRY_VERIFY2(searchInput()->hasActiveFocus(),
                 qPrintable(focusedName() + QString::number(m_navigator->depth()) +
                            (focused() ? focused()->metaObject()->className() : "none")));
  }

 private slots:
  void initTestCase() {
    prepareScreens();
    setUpRepository();
    resetRepository();
    seed("warehouses", {{{"id", "w-main"}, {"name", "المخزن الرئيسي"}, {"is_default", true}},
                        {{"id", "w-branch"}, {"name", "مخزن الفرع"}, {"is_default", false}}});
    seed("products", {product("coffee", "بن البرازيلي محوج", kCoffee, 40, 12.5),
                      product("tea", "شاي العروسة ناعم", kTea, 30, 5, 12),
                      product("sugar", "سكر الأسرة", kSugar, 50, 20), product("rice", "أرز الضحى", kRice, 8, 30)});
    seed("warehouse_stocks", {{{"id", "r1"}, {"warehouse_id", "w-branch"}, {"product_id", "tea"}, {"stock", 24}},
                              {{"id", "r2"}, {"warehouse_id", "w-branch"}, {"product_id", "coffee"}, {"stock", 10}},
                              {{"id", "r3"}, {"warehouse_id", "w-branch"}, {"product_id", "sugar"}, {"stock", 10}}});
    seed("persons",
         {{{"id", "c1"}, {"name", "Sami Haddad"}, {"phone", "01012345678"}, {"type", "customer"}, {"balance", 0}}});
    setUpServices(this);
    ServiceLocator::put(repo.get());
    m_warehouses = ServiceLocator::put(new WarehouseController(
        WarehouseServices{.repository = *repo, .may = [](const QString&) { return true; }, .navigator = m_navigator},
        this));
    awaitTask(m_warehouses->loadWarehouses());
    m_sales = ServiceLocator::put(new SalesController(
        SalesServices{
            .repository = *repo,
            .settings = m_settings.get(),
            .maySell = [] { return true; },
            .currency = m_currency.get(),
            .warehouse = &m_selling,
            .navigator = m_navigator,
        },
        this));
    awaitTask(m_sales->loadData());
    QVERIFY(showWindow(QStringLiteral("SalesView"), {1280, 800}));
    // The cashier's window is the active one: its shortcuts (F12, Escape) and its focus are live.
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QTRY_VERIFY(named("salesContent"));
  }

  void init() { failOnQmlWarnings(); }

  void cleanup() {
    Clock::reset();
    closeScreens();
    pos().clearCart(true);
    pos().catalogue()->setProductSearch({});
    pos().catalogue()->filterProducts();
    chooseWarehouse(QStringLiteral("w-main"));
    setDark(false);
    expectNoWarnings();
  }

  void cleanupTestCase() { closeWindow(); }

  // The box has the focus when the screen shows, takes it back after a tap on the screen's empty parts and after a
  // sheet over it closes.
  void theSearchBoxHoldsTheFocus() {
    waitForSearchFocus();
    click(named("layoutButton"));
    QTRY_VERIFY(topRoute());
    QVERIFY(!searchInput()->hasActiveFocus());
    m_navigator->closeRoute(topRoute());
    waitForNoRoute();
    waitForSearchFocus();
    named("scanButton")->forceActiveFocus();
    QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(4, 400));  // the screen's margin, beside the products
    waitForSearchFocus();
  }

  // Three codes as a scanner types them, each ending in Enter: each product is in the cart once, in the order
  // scanned, whether the keys come 20 ms apart or all queued before the first is handled. The tea, sold by the
  // carton too, goes in by the piece without a sheet, so the next code is not lost; the box is empty and keeps the
  // focus.
  void scannedCodesEndInTheCart_data() {
    QTest::addColumn<int>("delay");  // between keys; -1: every key queued at once
    QTest::newRow("keys 20 ms apart") << 20;
    QTest::newRow("one burst") << -1;
  }
  void scannedCodesEndInTheCart() {
    QFETCH(int, delay);
    waitForSearchFocus();
    const QStringList codes{kCoffee, kTea, kSugar};
    if (delay < 0) {
      postBurst(codes);
    } else {
      for (const QString& code : codes) scan(code, delay);
    }
    QTRY_COMPARE(cartIds(), (QStringList{"coffee", "tea", "sugar"}));
    for (int row = 0; row < 3; ++row) {
      QCOMPARE(pos().cart()->at(row).quantity, 1.0);
      QVERIFY(!pos().cart()->at(row).isSubUnit);
    }
    QCOMPARE(m_navigator->depth(), 0);
    QCOMPARE(searchInput()->property("text").toString(), QString());
    QCOMPARE(pos().catalogue()->productSearch(), QString());
    QVERIFY(searchInput()->hasActiveFocus());
  }

  // A code no product carries is said and cleared at once; a name and Enter narrows the list at once and stays,
  // selected, so the scan after it replaces it.
  void anUnknownCodeAndAName() {
    waitForSearchFocus();
    QSignalSpy messages(m_sales, &SalesController::messageShown);
    scan(QStringLiteral("6229999999999"));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0][1].toString(), QStringLiteral("لا يوجد منتج بالباركود 6229999999999"));
    QCOMPARE(searchInput()->property("text").toString(), QString());
    QCOMPARE(pos().totalItems(), 0);
    QVERIFY(searchInput()->hasActiveFocus());

    type(named("productSearch"), QStringLiteral("سكر"));
    key(Qt::Key_Return);
    QCOMPARE(pos().catalogue()->filteredCount(), 1);
    QCOMPARE(searchInput()->property("selectedText").toString(), QStringLiteral("سكر"));
    QCOMPARE(messages.size(), 1);
    scan(kCoffee);
    QCOMPARE(cartIds(), QStringList{"coffee"});
    QCOMPARE(searchInput()->property("text").toString(), QString());
  }

  // Codes that arrive before the catalogue is loaded wait for it and are looked up in their order. The controller,
  // emptied as at its start, is loaded whole again, its customers too, as the tests after this one need.
  void codesWaitForTheCatalogue() {
    QSignalSpy messages(m_sales, &SalesController::messageShown);
    pos().clearState();
    pos().barcodes()->submitCode(kSugar);
    pos().barcodes()->submitCode(kCoffee);
    QCOMPARE(pos().totalItems(), 0);
    QCOMPARE(messages.size(), 0);
    awaitTask(pos().loadData());
    QCOMPARE(cartIds(), (QStringList{"sugar", "coffee"}));
  }

  // A whole sale from the first scan to the post-sale dialog and back with the keyboard alone: two scans, Down to
  // the cart's lines, + on the first, the second's quantity typed in its sheet, F12, back to the customer box,
  // the customer chosen in its sheet, a part payment of 20 typed, Ctrl+Enter, Tab in the dialog, Escape, and the
  // box has the focus again.
  void aWholeSaleByTheKeyboard() {
    const int before = int(cachedTable("sales").size());
    waitForSearchFocus();
    scan(kCoffee);
    scan(kSugar);
    QCOMPARE(pos().totalItems(), 2);

    key(Qt::Key_Down);
    QTRY_VERIFY(named("cartChips")->hasActiveFocus());
    QTest::keyClick(m_window, Qt::Key_Plus, Qt::NoModifier);
    QCOMPARE(pos().cart()->at(0).quantity, 2.0);
    key(Qt::Key_Left);  // the next line, right to left
    QCOMPARE(named("cartChips")->property("currentIndex").toInt(), 1);
    key(Qt::Key_Return);
    QTRY_COMPARE(focusedName(), QStringLiteral("lineField"));
    keys(QStringLiteral("3"));
    key(Qt::Key_Return);
    waitForNoRoute();
    QCOMPARE(pos().cart()->at(1).quantity, 3.0);
    waitForSearchFocus();

    key(Qt::Key_F12);
    QTRY_VERIFY(topRoute() && named("confirmSale", topRoute()));
    QQuickItem* sheet = topRoute();
    QTRY_COMPARE(focusedName(), QStringLiteral("discount"));
    for (const QString name : {"payment_partial", "payment_credit", "payment_cash", "customerBox"}) {
      key(Qt::Key_Backtab, Qt::ShiftModifier);
      QCOMPARE(focusedName(), name);
    }
    // The customer sheet, opened from the keyboard, lists the customers; Tab reaches them and Enter takes one.
    key(Qt::Key_Space);
    QTRY_VERIFY(topRoute() != sheet && named("customerList", topRoute()));
    QTRY_COMPARE(focusedName(), QStringLiteral("customerSearch"));
    QCOMPARE(named("customerList", topRoute())->property("count").toInt(), 1);
    key(Qt::Key_Tab);
    QCOMPARE(focusedName(), QStringLiteral("customer_c1"));
    key(Qt::Key_Return);
    QTRY_COMPARE(topRoute(), sheet);
    QCOMPARE(pos().selectedCustomer()->id, std::optional<QString>(QStringLiteral("c1")));
    QTRY_COMPARE(focusedName(), QStringLiteral("customerBox"));
    for (const QString name : {"clearCustomer", "payment_cash", "payment_credit", "payment_partial"}) {
      key(Qt::Key_Tab);
      QCOMPARE(focusedName(), name);
    }
    key(Qt::Key_Space);
    QCOMPARE(pos().paymentTypeText(), QStringLiteral("partial"));
    key(Qt::Key_Tab);
    QCOMPARE(focusedName(), QStringLiteral("paidAmount"));
    keys(QStringLiteral("20"));
    QCOMPARE(pos().amountPaid(), 20.0);
    key(Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY(topRoute() && named("thermalPrint", topRoute()));
    QCOMPARE(int(cachedTable("sales").size()), before + 1);

    key(Qt::Key_Tab);
    QCOMPARE(focusedName(), QStringLiteral("thermalPrint"));
    m_navigator->closeAllSnackbars();
    key(Qt::Key_Escape);
    waitForNoRoute();
    waitForSearchFocus();
    QTRY_COMPARE(pos().history()->sales().size(), qsizetype(before + 1));
    const SaleModel saved = pos().history()->sales().first();
    QCOMPARE(saved.paymentType, QStringLiteral("partial"));
    QCOMPARE(saved.total, 85.0);
    QCOMPARE(saved.amountPaid, 20.0);
    QCOMPARE(saved.customerId, std::optional<QString>(QStringLiteral("c1")));
  }

  // Tab goes through every control of the checkout in reading order, right to left along a row, and from the last
  // back to the first without leaving the sheet; Space and Enter take the payment types.
  void theCheckoutsTabOrder() {
    waitForSearchFocus();
    scan(kCoffee);
    pos().setPaymentType(QStringLiteral("cash"));
    key(Qt::Key_F12);
    QTRY_VERIFY(topRoute() && named("confirmSale", topRoute()));
    waitForSheet();
    QQuickItem* sheet = topRoute();
    named("closeCheckout", sheet)->forceActiveFocus(Qt::TabFocusReason);
    QStringList order{focusedName()};
    for (int tab = 0; tab < 40; ++tab) {
      key(Qt::Key_Tab);
      QVERIFY(sheet->isAncestorOf(focused()));
      if (focusedName() == order.first()) break;
      order << focusedName();
    }
    QCOMPARE(order.mid(0, 6), (QStringList{"closeCheckout", "pickSaleDate", "customerBox", "payment_cash",
                                           "payment_credit", "payment_partial"}));
    QVERIFY(order.contains(QStringLiteral("discount")));
    QVERIFY(order.contains(QStringLiteral("tier_retail")));
    QCOMPARE(order.mid(order.size() - 2), (QStringList{"confirmSale", "emptyCart"}));
    const auto xOf = [&](const char* name) {
      QQuickItem* item = named(QString::fromLatin1(name), sheet);
      return item->mapToScene(QPointF(0, 0)).x();
    };
    QVERIFY(xOf("payment_cash") > xOf("payment_credit"));
    QVERIFY(xOf("payment_credit") > xOf("payment_partial"));

    named("payment_credit", sheet)->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    QCOMPARE(pos().paymentTypeText(), QStringLiteral("credit"));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    key(Qt::Key_Return);
    QCOMPARE(pos().paymentTypeText(), QStringLiteral("cash"));
  }

  // The branch holds 24 of the tea's 30 pieces, the default warehouse the other 6, and no rice: every figure the
  // point of sale shows or checks is the selling warehouse's, and follows a new choice on the bar at once.
  void theSellingWarehousesFigures() {
    QTRY_VERIFY(named("warehouseBar"));
    showOnly(QStringLiteral("شاي"));
    QTRY_COMPARE(badgeText(), QStringLiteral("6"));

    named("warehouseChoice")->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_Down);
    QTRY_COMPARE(badgeText(), QStringLiteral("24"));
    for (const bool dark : {false, true}) {
      setDark(dark);
      click(named("productCard"));
      QTRY_VERIFY(topRoute() && named("baseOption", topRoute()));
      waitForSheet();
      QCOMPARE(named("available", named("baseOption", topRoute()))->property("text").toString(),
               QStringLiteral("متوفر: 24 قطعة"));
      QCOMPARE(named("available", named("cartonOption", topRoute()))->property("text").toString(),
               QStringLiteral("متوفر: 2 كرتونة"));
      picture(QStringLiteral("counter_unit_sheet_%1").arg(dark ? "dark" : "light"));
      m_navigator->closeRoute(topRoute());
      waitForNoRoute();
    }

    showOnly(QStringLiteral("أرز"));
    QTRY_COMPARE(badgeText(), QStringLiteral("نفد"));
    pos().catalogue()->setProductSearch({});
    QSignalSpy messages(m_sales, &SalesController::messageShown);
    waitForSearchFocus();
    scan(kRice);
    QCOMPARE(pos().totalItems(), 0);
    QCOMPARE(messages.last()[1].toString(), QStringLiteral("المنتج أرز الضحى نفد من المخزون"));

    scan(kCoffee);
    QCOMPARE(pos().totalItems(), 1);
    QVERIFY(!pos().setQuantity(0, 11));
    QVERIFY(pos().setQuantity(0, 10));
    QTest::keyClick(m_window, Qt::Key_Down);
    QTRY_VERIFY(named("cartChips")->hasActiveFocus());
    key(Qt::Key_Return);
    QTRY_VERIFY2(topRoute() && named("availableStock", topRoute()),
                 qPrintable(focusedName() + QString::number(m_navigator->depth()) +
                            QString::number(named("cartChips")->property("currentIndex").toInt())));
    QVERIFY(named("availableStock", topRoute())->findChildren<QQuickItem*>().size() > 0);
    QCOMPARE(topRoute()->property("edit").value<QObject*>()->property("stockText").toString(), QStringLiteral("10"));
    m_navigator->closeRoute(topRoute());
    waitForNoRoute();

    showOnly(QStringLiteral("شاي"));
    named("warehouseChoice")->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_Up);
    QTRY_COMPARE(badgeText(), QStringLiteral("6"));
  }

  // The checkout shows now unless a date was chosen, so a sheet opened after midnight shows the new day; the date
  // row opens the picker, the day chosen keeps the time of day, the row marks it as chosen, and the sale takes it.
  void theCheckoutDate() {
    const QDate today = QDate::currentDate();
    waitForSearchFocus();
    scan(kCoffee);
    // In the cart before the clock stands still: the scan's own timers run on it.
    QTRY_COMPARE(cartIds(), QStringList{"coffee"});
    Clock::setFixed(QDateTime(today, QTime(23, 59, 30)));
    key(Qt::Key_F12);
    QTRY_VERIFY(topRoute() && named("saleDate", topRoute()));
    QCOMPARE(named("saleDate", topRoute())->property("text").toString(), SmartFormatter::screenDate(today));
    m_navigator->closeRoute(topRoute());
    waitForNoRoute();
    Clock::setFixed(QDateTime(today.addDays(1), QTime(0, 0, 30)));
    waitForSearchFocus();
    key(Qt::Key_F12);
    QTRY_VERIFY(topRoute() && named("saleDate", topRoute()));
    QCOMPARE(named("saleDate", topRoute())->property("text").toString(), SmartFormatter::screenDate(today.addDays(1)));
    m_navigator->closeRoute(topRoute());
    waitForNoRoute();
    Clock::reset();

    const QDate chosen = today.day() == 1 ? today.addDays(1) : today.addDays(-1);
    waitForSearchFocus();
    key(Qt::Key_F12);
    QTRY_VERIFY(topRoute() && named("pickSaleDate", topRoute()));
    QQuickItem* sheet = topRoute();
    named("pickSaleDate", sheet)->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_Return);
    QTRY_VERIFY(topRoute() != sheet && named("calendar", topRoute()));
    click(named(QStringLiteral("day_%1_%2_%3").arg(chosen.year()).arg(chosen.month()).arg(chosen.day()), topRoute()));
    click(named("confirmButton", topRoute()));
    QTRY_COMPARE(topRoute(), sheet);
    QCOMPARE(named("saleDate", sheet)->property("text").toString(), SmartFormatter::screenDate(chosen));
    QVERIFY(pos().isCustomDate());
    waitForSheet();
    for (const bool dark : {false, true}) {
      setDark(dark);
      m_navigator->closeRoute(topRoute());
      waitForNoRoute();
      waitForSearchFocus();
      // F12 is the window's shortcut: it reaches the till only while its window holds the keyboard, which a busy
      // machine may hand back late after the picture of the other look.
      m_window->requestActivate();
      QTRY_COMPARE(QGuiApplication::focusWindow(), m_window);
      key(Qt::Key_F12);
      QTRY_VERIFY(topRoute() && named("pickSaleDate", topRoute()));
      waitForSheet();
      waitForNoToolTip(m_window);
      picture(QStringLiteral("counter_checkout_date_%1").arg(dark ? "dark" : "light"));
    }
    pos().setPaymentType(QStringLiteral("cash"));
    key(Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY(topRoute() && named("thermalPrint", topRoute()));
    const auto onChosenDay = [&] {
      const QList<SaleModel>& sales = pos().history()->sales();
      const auto found = std::find_if(sales.begin(), sales.end(),
                                      [&](const SaleModel& sale) { return sale.date.toQDateTime().date() == chosen; });
      return found != sales.end() ? std::optional<SaleModel>(*found) : std::nullopt;
    };
    QTRY_VERIFY(onChosenDay());
    QVERIFY(qAbs(onChosenDay()->date.toQDateTime().time().secsTo(QTime::currentTime())) < 120);
  }

  // The point of sale with a cart, in both looks.
  void pictureOfTheCounter() {
    waitForSearchFocus();
    scan(kCoffee);
    scan(kTea);
    scan(kSugar);
    QTRY_COMPARE(pos().totalItems(), 3);
    for (const bool dark : {false, true}) {
      setDark(dark);
      m_navigator->closeAllSnackbars();
      waitForNoToolTip(m_window);
      picture(QStringLiteral("counter_pos_cart_%1").arg(dark ? "dark" : "light"));
    }
  }
};

QTEST_MAIN(CounterScreensTest)
#include "tst_counter_screens.moc"
