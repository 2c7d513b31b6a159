/*
 * Drives a CategoryController over a real repository and reads the outcome from its lists, the
 * cached tables and the messages it emits. Before each test init() empties the store, seeds two
 * categories and five products, and start() builds the controller and waits for its first load,
 * which already adds a category. Tests change m_rights to grant or take rights. The controller is
 * dropped in cleanup() before the store is reset again.
 */
#include "data/database/sqlite_connection.h"
#include "presentation/inventory/categories/category_controller.h"
#include "repository_fixture.h"

namespace {

QJsonObject category(const QString& id, const QString& name, const QString& type = "product") {
  return {{"id", id}, {"name", name}, {"type", type}};
}

// The id doubles as the name; price and stock are fillers, since these tests look at the category
// alone.
QJsonObject product(const QString& id, const QString& category) {
  return {{"id", id}, {"name", id}, {"price", 1}, {"stock", 1}, {"category", category}};
}

}  // namespace

// The category controller on a real store: names it refuses, the categories it makes for products, renames that
// relink exact matches, deletes refused while in use, and the rights.
class CategoryControllerTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  std::unique_ptr<CategoryController> m_controller;
  // Read through the `may` callback when a right is asked for, so a test can change it after
  // start() without building a new controller.
  QSet<QString> m_rights;
  QStringList m_messages;

  CategoryController& categories() { return *m_controller; }
  void start() {
    m_controller = std::make_unique<CategoryController>(CategoryServices{
        .repository = *repo, .may = [this](const QString& right) { return m_rights.contains(right); }});
    connect(m_controller.get(), &CategoryController::messageShown, this,
            [this](const QString& title, const QString& message) { m_messages << title + ": " + message; });
    awaitTask(m_controller->fetchCategories());
  }
  // Skips rows flagged as deleted. It returns a count and not a yes or no, so that a category made
  // twice shows up as 2.
  int liveCategories(const QString& name) {
    int count = 0;
    for (const QJsonObject& each : cachedTable("categories"))
      if (!each.value("is_deleted").toBool() && each.value("name").toString() == name) ++count;
    return count;
  }

 private slots:
  void initTestCase() { setUpRepository(); }

  void init() {
    resetRepository();
    m_rights = {"inventory"};
    m_messages.clear();
    seed("categories", {category("c1", "مشروبات"), category("c2", "إيجار", "expense")});
    seed("products", {product("tea", "مشروبات"), product("rice", " مشروبات "), product("x", ""), product("y", "الكل"),
                      product("oil", "زيوت")});
    start();
  }

  // The controller goes first, so it cannot begin new work; then an empty database job is awaited
  // before the next init() resets the store.
  void cleanup() {
    m_controller.reset();
    awaitTask(db->database().run([](SqliteConnection&) { return 0; }));
  }

  // Only "زيوت" is missing: names with blanks around a known one, blank names and "الكل" make nothing, and two loads
  // that overlap make it once.
  void loadsMakeEachMissingProductCategoryOnce() {
    // "زيوت" was made by the load in start(). "مشروبات" stands at index 1 here, and the tests
    // below that take productCategories().at(1) depend on it.
    QCOMPARE(categories().productCategoryNames(), (QStringList{"زيوت", "مشروبات"}));
    seed("products", {product("ghee", "سمن")});
    // A QCoro task starts running when it is called, so the second load begins before the first
    // has been awaited. If both found "سمن" missing and added it, the count below would be 2.
    QCoro::Task<> first = categories().fetchCategories();
    QCoro::Task<> second = categories().fetchCategories();
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    QCOMPARE(liveCategories("سمن"), 1);
    QCOMPARE(liveCategories("زيوت"), 1);
    QCOMPARE(categories().expenseCategoryNames(), QStringList{"إيجار"});
  }

  void namesAreRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("the all chip") << "الكل"
                                  << "product" << false;
    QTest::newRow("blank") << "   "
                           << "product" << false;
    QTest::newRow("same type, blanks around") << " مشروبات "
                                              << "product" << false;
    // Nothing seeded is spelled "Oils", so it is accepted; two spellings that differ in case meet
    // in duplicatesDifferingOnlyInCaseAreRefused().
    QTest::newRow("same type, other case") << "Oils"
                                           << "product" << true;
    // Names have to be unique within their type, not across types.
    QTest::newRow("an expense category's name") << "إيجار"
                                                << "product" << true;
    QTest::newRow("a product category's name as an expense") << "مشروبات"
                                                             << "expense" << true;
    QTest::newRow("same expense name") << "إيجار "
                                       << "expense" << false;
  }

  void namesAreRefused() {
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(bool, accepted);
    // Both rights are granted, so a refusal can only come from the name.
    m_rights = {"inventory", "expenses"};
    QCOMPARE(awaitTask(categories().addCategory(name, type)), accepted);
    // A refusal tells the user why, while a successful add stays silent.
    QCOMPARE(m_messages.isEmpty(), accepted);
  }

  void duplicatesDifferingOnlyInCaseAreRefused() {
    QVERIFY(awaitTask(categories().addCategory("Oils", "product")));
    QVERIFY(!awaitTask(categories().addCategory(" oils", "product")));
    QCOMPARE(liveCategories("Oils"), 1);
  }

  // Only the products whose category is the old name exactly follow it.
  void aRenameRelinksExactMatchesOnly() {
    const CategoryModel drinks = categories().productCategories().at(1);
    QCOMPARE(drinks.name, QStringLiteral("مشروبات"));
    // The blanks around the new name are dropped: the tea ends up under "عصائر". The rice, whose
    // category has blanks around the old name, keeps it.
    QVERIFY(awaitTask(categories().renameCategory(drinks, " عصائر ")));
    QCOMPARE(cached("products", "tea")->value("category").toString(), QStringLiteral("عصائر"));
    QCOMPARE(cached("products", "rice")->value("category").toString(), QStringLiteral(" مشروبات "));
    QVERIFY(!awaitTask(categories().renameCategory(categories().productCategories().at(0), "عصائر")));
  }

  // A rename from a copy the screen held before another device renamed the category moves the products under the
  // stored name; one deleted meanwhile is refused and stays deleted.
  void aRenameFromAStaleCopy() {
    // A copy taken before the seed below gives "c1" another name, so `drinks` still carries
    // "مشروبات" while the store says "مشروبات باردة".
    const CategoryModel drinks = categories().productCategories().at(1);
    seed("categories", {category("c1", "مشروبات باردة")});
    seed("products", {product("cola", "مشروبات باردة")});
    QVERIFY(awaitTask(categories().renameCategory(drinks, "عصائر")));
    QCOMPARE(cached("products", "cola")->value("category").toString(), QStringLiteral("عصائر"));
    QCOMPARE(liveCategories("عصائر"), 1);

    // The rename has changed the positions, so the name is checked before this entry is used.
    const CategoryModel oils = categories().productCategories().at(1);
    QCOMPARE(oils.name, QStringLiteral("زيوت"));
    // Deleted through the repository, past the controller, as a change from elsewhere would be.
    awaitTask(repo->deleteCategory(*oils.id));
    QVERIFY(!awaitTask(categories().renameCategory(oils, "سمن")));
    QCOMPARE(m_messages.last(), QStringLiteral("خطأ: فشل في تعديل التصنيف: هذا التصنيف محذوف، فلا يمكن تعديله"));
    QCOMPARE(liveCategories("سمن"), 0);
    QCOMPARE(cached("products", "oil")->value("category").toString(), QStringLiteral("زيوت"));
  }

  void aCategoryInUseIsNotDeleted() {
    const CategoryModel drinks = categories().productCategories().at(1);
    QVERIFY(!awaitTask(categories().deleteCategory(drinks)));
    // The 2 are the tea and the rice. The rice's category has blanks around it, so this count
    // ignores blanks, whereas a rename relinks exact matches.
    QCOMPARE(m_messages.last(), QStringLiteral("تنبيه: لا يمكن حذف التصنيف لأنه مستخدم في 2 منتج"));
    QCOMPARE(liveCategories("مشروبات"), 1);
    QVERIFY(awaitTask(categories().addCategory("فارغ", "product")));
    const auto empty = std::find_if(categories().productCategories().begin(), categories().productCategories().end(),
                                    [](const CategoryModel& each) { return each.name == u"فارغ"; });
    QVERIFY(awaitTask(categories().deleteCategory(*empty)));
    QCOMPARE(m_messages.last(), QStringLiteral("نجاح: تم حذف التصنيف بنجاح"));
    QVERIFY(!categories().productCategoryNames().contains("فارغ"));
  }

  void eachTypeNeedsItsRight_data() {
    QTest::addColumn<QSet<QString>>("rights");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("permission");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("inventory adds products'") << QSet<QString>{"inventory"} << "product"
                                              << "inventory" << true;
    QTest::newRow("sales does not") << QSet<QString>{"sales"} << "product"
                                    << "inventory" << false;
    QTest::newRow("a purchase adds with purchases") << QSet<QString>{"purchases"} << "product"
                                                    << "purchases" << true;
    // The permission passed in is held, yet the add is refused: an expense category asks for the
    // expenses right whatever permission the caller names.
    QTest::newRow("expenses need expenses") << QSet<QString>{"inventory"} << "expense"
                                            << "inventory" << false;
    QTest::newRow("expenses with expenses") << QSet<QString>{"expenses"} << "expense"
                                            << "inventory" << true;
  }

  void eachTypeNeedsItsRight() {
    QFETCH(QSet<QString>, rights);
    QFETCH(QString, type);
    QFETCH(QString, permission);
    QFETCH(bool, accepted);
    m_rights = rights;
    QCOMPARE(awaitTask(categories().addCategory("جديد", type, permission)), accepted);
    // Looks in the store as well, so a refusal that still wrote the category would be caught.
    QCOMPARE(liveCategories("جديد"), accepted ? 1 : 0);
  }
};

QTEST_GUILESS_MAIN(CategoryControllerTest)
#include "tst_category_controller.moc"
