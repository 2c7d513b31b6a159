#include <QtTest>

#include "presentation/inventory/products/inventory_controller.h"
#include "presentation/inventory/products/product_form.h"
#include "repository_fixture.h"

namespace {

QJsonObject product(const QString& id, const QString& name, double stock, const QString& barcode) {
  return {{"id", id},        {"name", name},       {"price", 10},
          {"cost_price", 6}, {"stock", stock},     {"category", "مشروبات"},
          {"unit", "قطعة"},  {"barcode", barcode}, {"conversion_factor", 12}};
}

}  // namespace

// The product sheets' rules on a real store: what is required, the barcode another product holds, the top-up of a
// stored name, the typed numbers the money module refuses or reads, and the stock moves each save records.
class ProductFormTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  std::unique_ptr<InventoryController> m_inventory;

  InventoryController& inventory() { return *m_inventory; }
  ProductModel stored(const QString& id) { return ProductModel::fromMap(*cached("products", id)); }
  QList<ItemMovementModel> movements(const QString& id) { return awaitTask(repo->getProductMovements(id)); }
  // The add sheet with every required field filled.
  std::unique_ptr<ProductForm> addSheet(const QString& name) {
    auto form = std::make_unique<ProductForm>(inventory(), nullptr);
    form->setField("name", name);
    form->setField("category", "بقالة");
    form->setField("quantity", "4");
    return form;
  }

 private slots:
  void initTestCase() { setUpRepository(); }

  void init() {
    resetRepository();
    m_inventory.reset();
    seed("warehouses", {{{"id", "w1"}, {"name", "الرئيسي"}, {"is_default", true}}});
    seed("products", {product("tea", "شاي العروسة", 10, "6221"), product("rice", "أرز الضحى", 5, "7000")});
    m_inventory = std::make_unique<InventoryController>(
        InventoryServices{.repository = *repo, .may = [](const QString& right) { return right == "inventory"; }});
    awaitTask(m_inventory->fetchProducts());
  }

  void cleanup() { m_inventory.reset(); }

  void requiredFields_data() {
    QTest::addColumn<QString>("blank");
    QTest::newRow("name") << "name";
    QTest::newRow("category") << "category";
    QTest::newRow("quantity") << "quantity";
  }
  void requiredFields() {
    QFETCH(QString, blank);
    auto form = addSheet("سكر");
    form->setField(blank, "");
    QSignalSpy saved(form.get(), &ProductForm::done);
    QVERIFY(!awaitTask(form->submit()));
    QCOMPARE(form->message(), QStringLiteral("يرجى إكمال البيانات الأساسية (الاسم، التصنيف، الكمية)"));
    QCOMPARE(saved.count(), 0);
    QCOMPARE(inventory().productCount(), 2);
  }

  // A new product with the barcode of another is refused with that product's name; the stored one's own barcode
  // on its top-up is no clash.
  void aBarcodeOfAnotherProductIsRefusedWithItsName() {
    auto form = addSheet("سكر");
    form->setField("barcode", " 7000 ");
    QVERIFY(!awaitTask(form->submit()));
    QCOMPARE(form->message(), QStringLiteral("هذا الباركود مسجل مسبقاً لصنف: أرز الضحى"));
    QCOMPARE(inventory().productCount(), 2);

    auto topUp = addSheet("أرز الضحى");
    topUp->setField("barcode", "7000");
    QVERIFY(awaitTask(topUp->submit()));
  }

  // Choosing a stored name fills the sheet from it; saving adds the quantity to its stock and logs it once.
  void aStoredNameIsToppedUp() {
    auto form = addSheet("");
    form->chooseName("شاي العروسة");
    QCOMPARE(form->fields().value("price").toString(), QStringLiteral("10"));
    QCOMPARE(form->fields().value("barcode").toString(), QStringLiteral("6221"));
    QCOMPARE(form->fields().value("factor").toString(), QStringLiteral("12"));
    form->setField("quantity", "5");
    QSignalSpy saved(form.get(), &ProductForm::done);
    QVERIFY(awaitTask(form->submit()));
    QCOMPARE(saved.count(), 1);
    QCOMPARE(stored("tea").stock, 15.0);
    QCOMPARE(inventory().productCount(), 2);
    const QList<ItemMovementModel> logged = movements("tea");
    QCOMPARE(logged.size(), 1);
    QCOMPARE(logged[0].quantity, 5.0);
  }

  // The add sheet typed with a stored name and only the quantity (and the required category): the store tops that
  // product up and keeps what the sheet left blank, its carton factor of 12 and its wholesale prices among them.
  void aTopUpKeepsWhatTheSheetLeftBlank() {
    QJsonObject tea = product("tea", "شاي العروسة", 10, "6221");
    tea.insert("price_wholesale", 9);
    tea.insert("price_half_wholesale", 9.5);
    seed("products", {tea});
    awaitTask(inventory().fetchProducts());
    auto form = addSheet(" شاي العروسة ");
    form->setField("category", "مشروبات");
    QVERIFY(awaitTask(form->submit()));
    const ProductModel topped = stored("tea");
    QCOMPARE(topped.stock, 14.0);
    QCOMPARE(topped.conversionFactor, 12);
    QCOMPARE(topped.priceWholesale, 9.0);
    QCOMPARE(topped.priceHalfWholesale, 9.5);
    QCOMPARE(topped.price, 10.0);
    QCOMPARE(topped.costPrice, 6.0);
    QCOMPARE(topped.barcode, QStringLiteral("6221"));
    QCOMPARE(inventory().productCount(), 2);
  }

  // The edit sheet writes only what it changed: a barcode blanked is removed, while the cost another device changed
  // after the sheet opened stays. The open sheet says the product changed and keeps what was typed.
  void anEditWritesOnlyWhatItChanged() {
    ProductForm sheet(inventory(), nullptr, stored("tea"));
    sheet.setField("barcode", "");
    QVERIFY(sheet.changeNotice().isEmpty());
    QJsonObject changed = *cached("products", "tea");
    changed.insert("cost_price", 7.5);
    seed("products", {changed});
    awaitTask(inventory().reloadsSettled());
    QVERIFY2(sheet.changeNotice().contains(QStringLiteral("تغيّرت")), qPrintable(sheet.changeNotice()));
    QCOMPARE(sheet.fields().value("barcode").toString(), QString());
    QCOMPARE(sheet.fields().value("cost").toString(), QStringLiteral("6"));
    QVERIFY(awaitTask(sheet.submit()));
    QVERIFY(!stored("tea").barcode);
    QCOMPARE(stored("tea").costPrice, 7.5);
    QCOMPARE(stored("tea").conversionFactor, 12);
  }

  // Typed numbers: Arabic-Indic digits and "٫" are read; letters and a carton factor that is not a whole number
  // from 1 to 100000 are refused with a message instead of being saved as 0 or 1.
  void typedNumbers_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    const QString factor = QStringLiteral("معامل التحويل يجب أن يكون عدداً صحيحاً من 1 إلى 100000");
    QTest::newRow("factor 2.5") << "factor"
                                << "2.5" << factor;
    QTest::newRow("factor 0") << "factor"
                              << "0" << factor;
    QTest::newRow("factor -3") << "factor"
                               << "-3" << factor;
    QTest::newRow("factor beyond 100000") << "factor"
                                          << "100001" << factor;
    QTest::newRow("factor in letters") << "factor"
                                       << "abc" << factor;
    QTest::newRow("factor 12") << "factor"
                               << "12" << QString();
    QTest::newRow("Arabic-Indic price") << "price"
                                        << "١٢٫٥" << QString();
    QTest::newRow("price in letters") << "price"
                                      << "abc"
                                      << "سعر البيع: ";
    QTest::newRow("negative added quantity") << "quantity"
                                             << "-2"
                                             << "الكمية: ";
    QTest::newRow("expiry before 2000") << "expiry"
                                        << "1999-12-31"
                                        << "تاريخ الصلاحية غير صحيح";
    QTest::newRow("expiry that does not exist") << "expiry"
                                                << "2026-02-30"
                                                << "تاريخ الصلاحية غير صحيح";
    QTest::newRow("expiry on the last day") << "expiry"
                                            << "2100-01-01" << QString();
  }
  void typedNumbers() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    auto form = addSheet("سكر");
    form->setField(field, typed);
    const bool saved = awaitTask(form->submit());
    QCOMPARE(saved, refusal.isEmpty());
    QVERIFY2(form->message().startsWith(refusal), qPrintable(form->message()));
    if (refusal.isEmpty()) {
      const ProductModel sugar = *inventory().findProductByName("سكر");
      if (field == "price") QCOMPARE(sugar.price, 12.5);
      if (field == "factor") QCOMPARE(sugar.conversionFactor, 12);
    }
  }

  // The edit sheet sets the counted stock: 10 to 7 logs -3 as an adjustment; saving other fields alone moves none.
  void editingTheStockLogsOnlyItsChange() {
    ProductForm untouched(inventory(), nullptr, stored("tea"));
    QCOMPARE(untouched.fields().value("quantity").toString(), QStringLiteral("10"));
    untouched.setField("price", "11");
    QVERIFY(awaitTask(untouched.submit()));
    QCOMPARE(stored("tea").price, 11.0);
    QVERIFY(movements("tea").isEmpty());

    ProductForm counted(inventory(), nullptr, stored("tea"));
    counted.setField("quantity", "7");
    QVERIFY(awaitTask(counted.submit()));
    QCOMPARE(stored("tea").stock, 7.0);
    const QList<ItemMovementModel> logged = movements("tea");
    QCOMPARE(logged.size(), 1);
    QCOMPARE(logged[0].quantity, -3.0);
    QCOMPARE(logged[0].type, QStringLiteral("adjustment"));
  }

  // Without the inventory permission the controller refuses the save.
  void aSaveWithoutThePermissionIsRefused() {
    InventoryController refusing(InventoryServices{.repository = *repo, .may = [](const QString&) { return false; }});
    awaitTask(refusing.fetchProducts());
    ProductForm form(refusing, nullptr, stored("tea"));
    form.setField("quantity", "1");
    QVERIFY(!awaitTask(form.submit()));
    QCOMPARE(stored("tea").stock, 10.0);
  }
};

QTEST_MAIN(ProductFormTest)
#include "tst_product_form.moc"
