/*
 * Mirrors the category controller's two lists into row models and gates the add, edit and delete
 * actions by the selected tab and the account's rights. The controller's categoriesChanged refills
 * both models through show(), while actions take a row number and look it up again in the
 * controller's list for the selected tab. Deleting runs as a detached coroutine that counts the
 * uses, asks, and then leaves the decision to the controller.
 */
#include "presentation/inventory/categories/category_management_state.h"

#include "core/detach.h"
#include "core/logging.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/navigator.h"
#include "presentation/inventory/categories/category_controller.h"
#include "presentation/inventory/categories/category_form.h"
#include "services/auth/auth_service.h"
#include "services/repository/local_repository.h"

namespace {
const QString kProduct = QStringLiteral("product");
const QString kExpense = QStringLiteral("expense");

// Keeps the order of the list, because categoryAt() uses a model row as an index into the same
// list. A category without an id gets an empty one here.
QList<QVariantMap> rowsOf(const QList<CategoryModel>& categories) {
  QList<QVariantMap> rows;
  for (const CategoryModel& category : categories)
    rows.append({{"id", category.id.value_or(QString())}, {"name", category.name}});
  return rows;
}
}  // namespace

CategoryManagementState::CategoryManagementState(CategoryController* categories, AuthService* auth,
                                                 Navigator* navigator, QObject* parent)
    : QObject(parent),
      m_categories(categories),
      m_auth(auth),
      m_navigator(navigator),
      m_products({"id", "name"}),
      m_expenses({"id", "name"}) {
  if (m_categories) {
    connect(m_categories, &CategoryController::categoriesChanged, this, &CategoryManagementState::show);
    connect(m_categories, &CategoryController::busyChanged, this, &CategoryManagementState::loadingChanged);
  }
  if (m_auth) connect(m_auth, &AuthService::accessChanged, this, &CategoryManagementState::canWriteChanged);
  // Fills the models from what the controller already holds; waiting for the next
  // categoriesChanged would leave them empty until then.
  show();
}

QString CategoryManagementState::typeOf(int tab) {
  return tab == ExpensesTab ? kExpense : kProduct;
}

void CategoryManagementState::setTab(int tab) {
  if (tab == m_tab || (tab != ProductsTab && tab != ExpensesTab)) return;
  m_tab = tab;
  emit tabChanged();
  // canWrite() asks for a different right on each tab, so its answer can change with the tab
  // alone.
  emit canWriteChanged();
}

void CategoryManagementState::show() {
  m_products.setRows(m_categories ? rowsOf(m_categories->productCategories()) : QList<QVariantMap>{});
  m_expenses.setRows(m_categories ? rowsOf(m_categories->expenseCategories()) : QList<QVariantMap>{});
}

bool CategoryManagementState::isLoading() const {
  return m_categories && m_categories->isLoading();
}

bool CategoryManagementState::canWrite() const {
  return m_auth &&
         m_auth->hasPermission(m_tab == ExpensesTab ? QStringLiteral("expenses") : QStringLiteral("inventory"));
}

// Gives a copy, so the caller's category stays valid when a reload replaces the controller's list.
// A row outside the list, such as one tapped just before it shrank, gives none.
std::optional<CategoryModel> CategoryManagementState::categoryAt(int row) const {
  if (!m_categories) return std::nullopt;
  const QList<CategoryModel>& list =
      m_tab == ExpensesTab ? m_categories->expenseCategories() : m_categories->productCategories();
  if (row < 0 || row >= list.size()) return std::nullopt;
  return list.at(row);
}

void CategoryManagementState::openAdd() {
  if (m_navigator && canWrite())
    m_navigator->showBottomSheet(
        QStringLiteral("CategorySheet"),
        {{QStringLiteral("form"),
          QVariant::fromValue(new CategoryForm(m_categories, m_navigator, typeOf(m_tab), std::nullopt))}});
}

void CategoryManagementState::openEdit(int row) {
  const std::optional<CategoryModel> category = categoryAt(row);
  // A category without an id has no record to rename, so no sheet opens for it.
  if (!m_navigator || !canWrite() || !category || !category->id) return;
  m_navigator->showBottomSheet(QStringLiteral("CategorySheet"),
                               {{QStringLiteral("form"), QVariant::fromValue(new CategoryForm(
                                                             m_categories, m_navigator, category->type, category))}});
}

void CategoryManagementState::confirmDelete(int row) {
  const std::optional<CategoryModel> category = categoryAt(row);
  if (!m_navigator || !canWrite() || !category) return;
  detach(deleteAfterConfirmation(*category), lcUi(), QStringLiteral("CategoryManagementState delete"));
}

// Takes the category by value so the coroutine keeps its own copy while it is suspended.
QCoro::Task<> CategoryManagementState::deleteAfterConfirmation(CategoryModel category) {
  const AliveGuard self(this);
  QCoro::Task<qsizetype> counting = m_categories->usesOf(category);
  const qsizetype uses = co_await std::move(counting);
  // The screen, the navigator or the controller can be destroyed while the count is awaited, so
  // they are tested again before use.
  if (!self || !m_navigator || !m_categories) co_return;
  const QString records = category.type == kExpense ? QStringLiteral("مصروف") : QStringLiteral("منتج");
  // The count only words the note; the dialog opens even when the category is in use, and
  // deleteCategory() is what refuses.
  const QString note =
      uses > 0 ? QStringLiteral("ملاحظة: هذا التصنيف مستخدم في %1 %2، ولا يُحذف ما دام مستخدماً.").arg(uses).arg(records)
               : QStringLiteral("ملاحظة: لا يستخدم هذا التصنيف أي %1.").arg(records);
  // GCC 12: named first.
  QVariantMap properties;
  properties.insert(QStringLiteral("title"), QStringLiteral("حذف التصنيف"));
  properties.insert(QStringLiteral("message"),
                    QStringLiteral("هل أنت متأكد من حذف تصنيف \"%1\"؟\n\n%2").arg(category.name, note));
  properties.insert(QStringLiteral("confirmText"), QStringLiteral("حذف نهائياً"));
  properties.insert(QStringLiteral("destructive"), true);
  QCoro::Task<QVariant> asked = m_navigator->openDialog(QStringLiteral("ConfirmDialog"), properties);
  const QVariant answer = co_await std::move(asked);
  // An invalid QVariant converts to false, so a dialog that ends without an answer deletes
  // nothing.
  if (!self || !m_categories || !answer.toBool()) co_return;
  QCoro::Task<bool> deleting = m_categories->deleteCategory(category);
  co_await std::move(deleting);
}
