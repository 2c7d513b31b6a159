#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/async_mutex.h"
#include "data/models/catalogue/category_model.h"
#include "presentation/frame/screen_controller.h"

class LocalRepository;
class Navigator;

// What the category controller works with. Only the repository is required; without `may` every write is refused.
struct CategoryServices {
  LocalRepository& repository;
  // Whether the signed-in account holds a permission ("inventory", "purchases", "expenses"); owners and
  // administrators always do.
  std::function<bool(const QString&)> may;
  Navigator* navigator = nullptr;
};

// The store's product and expense categories: loaded from the repository, a product category made for every name
// that products carry without a record, and the add, rename and delete operations with their rules. One for the
// application (a screen controller, registered lazily and re-creatable); it reloads when "categories" change.
class APP_EXPORT CategoryController : public ScreenController {
  Q_OBJECT
  Q_PROPERTY(QStringList productCategoryNames READ productCategoryNames NOTIFY categoriesChanged)
  Q_PROPERTY(QStringList expenseCategoryNames READ expenseCategoryNames NOTIFY categoriesChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY busyChanged)

 public:
  // The "all" chip of the product filters, never a category of its own.
  static inline const QString kAll = QStringLiteral("الكل");

  explicit CategoryController(CategoryServices services, QObject* parent = nullptr);
  // Composed from the registered services (startup/compose_inventory.cpp), as the screen controllers are registered.
  explicit CategoryController(QObject* parent);

  const QList<CategoryModel>& productCategories() const { return m_productCategories; }
  const QList<CategoryModel>& expenseCategories() const { return m_expenseCategories; }
  QStringList productCategoryNames() const;
  QStringList expenseCategoryNames() const;
  bool isLoading() const { return isBusyWith(Work::Reading); }

  // Reloads both lists and makes the missing product categories. Loads run one at a time, so two that overlap make
  // a missing category once. Never fails: an error is logged and the lists keep what they had.
  QCoro::Task<> fetchCategories();
  // Each gives whether it wrote; a refusal or a failure is shown. `permission` is the right the caller's operation
  // needs: "inventory" for the inventory screens, "purchases" when a purchase adds the category; an expense
  // category always needs "expenses".
  QCoro::Task<bool> addCategory(QString name, QString type, QString permission = QStringLiteral("inventory"));
  QCoro::Task<bool> renameCategory(CategoryModel category, QString newName);
  QCoro::Task<bool> deleteCategory(CategoryModel category);
  // How many live products (expenses, for an expense category) carry the category's name, blanks and case aside:
  // a category in use is not deleted.
  QCoro::Task<qsizetype> usesOf(CategoryModel category);

  // Why a name cannot be taken by a category of `type` (none when it can). `ownId` is the category being renamed.
  std::optional<QString> refusalOf(const QString& name, const QString& type,
                                   const std::optional<QString>& ownId = std::nullopt) const;

 signals:
  void categoriesChanged();

 private:
  QCoro::Task<> load();
  QCoro::Task<> deleteUnused(CategoryModel category);
  bool mayWrite(const QString& type, const QString& permission);
  void show(const QString& title, const QString& message, bool isError);
  const QList<CategoryModel>& listOf(const QString& type) const;

  LocalRepository& m_repository;
  std::function<bool(const QString&)> m_may;
  QPointer<Navigator> m_navigator;
  QList<CategoryModel> m_productCategories;
  QList<CategoryModel> m_expenseCategories;
  AsyncMutex m_loads;
};
