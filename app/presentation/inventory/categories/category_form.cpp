/*
 * Turns a name typed in the sheet into at most one call to the category controller. save()
 * detaches submit(), which settles blank and unchanged names itself and hands the rest to
 * submitWrite() as a deferred write. A category given at construction makes that write a rename;
 * without one it adds a category of m_type.
 */
#include "presentation/inventory/categories/category_form.h"

#include "core/detach.h"
#include "core/logging.h"
#include "presentation/inventory/categories/category_controller.h"
#include "presentation/inventory/products/inventory_messages.h"

CategoryForm::CategoryForm(CategoryController* categories, Navigator* navigator, QString type,
                           std::optional<CategoryModel> category, QObject* parent)
    : DialogSubmission(parent),
      m_categories(categories),
      m_navigator(navigator),
      m_type(std::move(type)),
      m_category(std::move(category)) {}

void CategoryForm::save(const QString& name) {
  detach(submit(name), lcUi(), QStringLiteral("CategoryForm save"));
}

QCoro::Task<bool> CategoryForm::submit(QString name) {
  if (!m_categories || busy()) co_return false;
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) {
    if (!m_category)
      showInventoryMessage(m_navigator, QStringLiteral("تنبيه"), QStringLiteral("يرجى إدخال اسم التصنيف"),
                           SnackbarRequest::Tone::Warning);
    co_return false;
  }
  if (m_category && trimmed == m_category->name) {
    emit done();
    co_return true;
  }
  // Captures copies and the guarded pointer instead of this, and tests the pointer when it runs,
  // because the controller may be gone by then.
  Write write = [categories = m_categories, category = m_category, type = m_type, name] {
    if (!categories) return notWritten();
    return category ? categories->renameCategory(*category, name.trimmed()) : categories->addCategory(name, type);
  };
  // GCC 12: named first.
  QCoro::Task<bool> writing = submitWrite(std::move(write));
  co_return co_await std::move(writing);
}
