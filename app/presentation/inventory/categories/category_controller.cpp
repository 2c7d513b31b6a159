/*
 * Keeps the product and expense category lists in step with the local store and carries out
 * adding, renaming and deleting. Each operation passes mayWrite first, then refusalOf for a new
 * name or usesOf for a deletion, and only then writes to the repository. The writes do not edit
 * the lists: the store's announcement starts fetchCategories, whose load replaces them, and the
 * operation waits in reloadsSettled before it reports success. The controller may be gone after an
 * await, so an AliveGuard is asked before the lists, busy state or messages are touched again.
 */
#include "presentation/inventory/categories/category_controller.h"

#include <QSet>
#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "core/detach.h"
#include "core/errors.h"
#include "core/logging.h"
#include "presentation/inventory/products/inventory_messages.h"
#include "services/localdb/cache_tables.h"
#include "services/repository/local_repository.h"

namespace {

const QString kProduct = QStringLiteral("product");
const QString kExpense = QStringLiteral("expense");
const QString kError = QStringLiteral("خطأ");
const QString kAlert = QStringLiteral("تنبيه");

// Names compare without their surrounding blanks and letter case, so "Tea " and "tea" are one category.
QString keyOf(const QString& name) {
  return name.trimmed().toCaseFolded();
}

QString failureText(const std::exception& error) {
  return QString::fromUtf8(error.what());
}

// Ordered by name. The records are moved as a whole: GCC 12 takes the swaps of std::sort over records with optional
// texts for reads of uninitialised memory (-Wmaybe-uninitialized).
QList<CategoryModel> sortedByName(const QList<CategoryModel>& categories) {
  // Positions are sorted instead of records: the names C, A, B give the order 1, 2, 0, and the
  // records are then appended once each in that order.
  QList<qsizetype> order(categories.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](qsizetype a, qsizetype b) { return categories.at(a).name < categories.at(b).name; });
  QList<CategoryModel> sorted;
  sorted.reserve(categories.size());
  for (const qsizetype at : order) sorted.append(categories.at(at));
  return sorted;
}

}  // namespace

// Both tables are followed because load derives categories from products. Its own upserts write a
// followed table and so cause another reload, which ends there because those names are then known.
CategoryController::CategoryController(CategoryServices services, QObject* parent)
    : ScreenController(&services.repository.changes(), services.navigator, parent),
      m_repository(services.repository),
      m_may(std::move(services.may)),
      m_navigator(services.navigator) {
  // Products bring the categories they name.
  reloadOn({CacheTable::kCategories, CacheTable::kProducts}, [this] { return fetchCategories(); });
}

QStringList CategoryController::productCategoryNames() const {
  QStringList names;
  for (const CategoryModel& category : m_productCategories) names << category.name;
  return names;
}

QStringList CategoryController::expenseCategoryNames() const {
  QStringList names;
  for (const CategoryModel& category : m_expenseCategories) names << category.name;
  return names;
}

const QList<CategoryModel>& CategoryController::listOf(const QString& type) const {
  // Any type other than kExpense is treated as a product category.
  return type == kExpense ? m_expenseCategories : m_productCategories;
}

// Gives the text to show when the name cannot be used, or nullopt when it can. Duplicates are
// looked for in the lists last loaded, and only within the same type, so a product and an expense
// category may share a name.
std::optional<QString> CategoryController::refusalOf(const QString& name, const QString& type,
                                                     const std::optional<QString>& ownId) const {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("يرجى إدخال اسم التصنيف");
  if (trimmed == kAll) return QStringLiteral("لا يمكن استخدام الاسم \"الكل\" لتصنيف");
  const QString key = keyOf(trimmed);
  for (const CategoryModel& category : listOf(type)) {
    // A category being renamed does not clash with itself, so "Tea" can become "TEA" although both
    // have the same key.
    if (ownId && category.id == ownId) continue;
    if (keyOf(category.name) == key) return QStringLiteral("يوجد تصنيف بهذا الاسم بالفعل");
  }
  return std::nullopt;
}

QCoro::Task<> CategoryController::fetchCategories() {
  const AliveGuard self = alive();
  // Loads run one at a time; two interleaved ones could both miss a category and add it twice.
  AsyncMutex::Guard guard = co_await m_loads.lock();
  if (!self) co_return;
  // Only a load that starts with nothing to show marks the screen busy; later reloads replace the
  // lists quietly.
  if (m_productCategories.isEmpty() && m_expenseCategories.isEmpty()) setBusy(Work::Reading, true);
  try {
    co_await load();
  } catch (const std::exception& error) {
    // A failed load is only logged, and whatever lists were already set stay on screen.
    qCWarning(lcUi).noquote() << "[CategoryController] Error fetching categories:" << error.what();
  }
  if (self) setBusy(Work::Reading, false);
}

// Reads both lists and shows them, then adds a category for each product category name that has
// none. The signal goes out before the product pass, so the screen does not wait for it.
QCoro::Task<> CategoryController::load() {
  const AliveGuard self = alive();
  QList<CategoryModel> products = co_await m_repository.getCategories(kProduct);
  if (!self) co_return;
  m_productCategories = products;
  QList<CategoryModel> expenses = co_await m_repository.getCategories(kExpense);
  if (!self) co_return;
  m_expenseCategories = expenses;
  emit categoriesChanged();

  const QList<ProductModel> stored = co_await m_repository.getProducts();
  if (!self) co_return;
  QSet<QString> known;
  for (const CategoryModel& category : std::as_const(m_productCategories)) known.insert(keyOf(category.name));
  bool added = false;
  for (const ProductModel& product : stored) {
    const QString name = product.category.trimmed();
    // kAll is refused as a category name by refusalOf, so a product carrying it must not create
    // one here.
    if (name.isEmpty() || name == kAll || known.contains(keyOf(name))) continue;
    // Recorded at once so that later products match: with no categories stored, products in "Tea "
    // and "tea" add the single category "Tea".
    known.insert(keyOf(name));
    CategoryModel category;
    category.name = name;
    category.type = kProduct;
    co_await m_repository.upsertCategory(category);
    if (!self) co_return;
    added = true;
  }
  if (!added) co_return;
  // The new records have their ids from the store; the list is read again and shown by name.
  QList<CategoryModel> reread = co_await m_repository.getCategories(kProduct);
  if (!self) co_return;
  m_productCategories = sortedByName(reread);
  emit categoriesChanged();
}

QCoro::Task<bool> CategoryController::addCategory(QString name, QString type, QString permission) {
  // mayWrite has already shown the refusal, so the caller only returns.
  if (!mayWrite(type, permission)) co_return false;
  if (const std::optional<QString> refusal = refusalOf(name, type)) {
    show(kAlert, *refusal, true);
    co_return false;
  }
  const AliveGuard self = alive();
  CategoryModel category;
  category.name = name.trimmed();
  category.type = type;
  try {
    co_await m_repository.upsertCategory(category);
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[CategoryController] Error adding category:" << error.what();
    if (self) show(kError, QStringLiteral("فشل في إضافة التصنيف: ") + failureText(error), true);
    co_return false;
  }
  // The write has succeeded by now, so the result is true even if the controller is gone.
  if (!self) co_return true;
  co_await reloadsSettled();
  co_return true;
}

QCoro::Task<bool> CategoryController::renameCategory(CategoryModel category, QString newName) {
  const QString trimmed = newName.trimmed();
  // An empty or unchanged name ends quietly with false and no message.
  if (trimmed.isEmpty() || trimmed == category.name) co_return false;
  if (!mayWrite(category.type, QStringLiteral("inventory"))) co_return false;
  if (const std::optional<QString> refusal = refusalOf(trimmed, category.type, category.id)) {
    show(kAlert, *refusal, true);
    co_return false;
  }
  const AliveGuard self = alive();
  // Kept before the name is overwritten, because the repository needs the old name as well as the
  // new one.
  const QString oldName = category.name;
  category.name = trimmed;
  try {
    co_await m_repository.renameCategory(category, oldName);
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[CategoryController] Error renaming category:" << error.what();
    if (self) show(kError, QStringLiteral("فشل في تعديل التصنيف: ") + failureText(error), true);
    co_return false;
  }
  if (!self) co_return true;
  co_await reloadsSettled();
  co_return true;
}

namespace {
// A category that records still use: its message is the refusal shown.
class CategoryInUseError : public AppError {
 public:
  using AppError::AppError;
};
}  // namespace

QCoro::Task<bool> CategoryController::deleteCategory(CategoryModel category) {
  if (!mayWrite(category.type, QStringLiteral("inventory"))) co_return false;
  const AliveGuard self = alive();
  try {
    // The use check and the deletion share one task, so a refusal and a failure both arrive here
    // as exceptions.
    co_await deleteUnused(category);
  } catch (const CategoryInUseError& refusal) {
    // Caught ahead of the general handler, so a refusal appears as an alert with its own text and
    // is not logged as an error.
    if (self) show(kAlert, refusal.message(), true);
    co_return false;
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[CategoryController] Error deleting category:" << error.what();
    if (self) show(kError, QStringLiteral("فشل في حذف التصنيف: ") + failureText(error), true);
    co_return false;
  }
  if (!self) co_return true;
  co_await reloadsSettled();
  if (self) show(QStringLiteral("نجاح"), QStringLiteral("تم حذف التصنيف بنجاح"), false);
  co_return true;
}

// A category still in use would come back with the next load (products) or leave records pointing nowhere.
// GCC 12: no awaited result assigned in a try.
QCoro::Task<> CategoryController::deleteUnused(CategoryModel category) {
  // The deletion goes by id and dereferences it below; a category without one ends as a failure
  // message in deleteCategory.
  if (!category.id) throw std::runtime_error("the category has no id");
  const qsizetype inUse = co_await usesOf(category);
  if (inUse > 0)
    throw CategoryInUseError(QStringLiteral("لا يمكن حذف التصنيف لأنه مستخدم في %1 %2")
                                 .arg(inUse)
                                 .arg(category.type == kExpense ? QStringLiteral("مصروف") : QStringLiteral("منتج")));
  co_await m_repository.deleteCategory(*category.id);
}

// Counts by name key, since products and expenses hold the category's name: for "Tea", products in
// "tea", "Tea " and "Coffee" give 2.
QCoro::Task<qsizetype> CategoryController::usesOf(CategoryModel category) {
  const QString key = keyOf(category.name);
  if (category.type == kExpense) {
    const QList<ExpenseModel> expenses = co_await m_repository.getExpenses();
    co_return std::count_if(expenses.begin(), expenses.end(),
                            [&key](const ExpenseModel& expense) { return keyOf(expense.category) == key; });
  }
  const QList<ProductModel> products = co_await m_repository.getProducts();
  co_return std::count_if(products.begin(), products.end(),
                          [&key](const ProductModel& product) { return keyOf(product.category) == key; });
}

bool CategoryController::mayWrite(const QString& type, const QString& permission) {
  // Expense categories need "expenses" whatever permission the caller passed; the argument counts
  // only for the other types.
  const QString needed = type == kExpense ? QStringLiteral("expenses") : permission;
  // Without a permission callback every write is refused.
  if (m_may && m_may(needed)) return true;
  show(kAlert, QStringLiteral("ليس لديك صلاحية إدارة التصنيفات"), true);
  return false;
}

// Hides the base class's show, which takes a Tone: here true means Error and false Success.
void CategoryController::show(const QString& title, const QString& message, bool isError) {
  emit messageShown(title, message);
  showInventoryMessage(m_navigator, title, message,
                       isError ? SnackbarRequest::Tone::Error : SnackbarRequest::Tone::Success);
}
