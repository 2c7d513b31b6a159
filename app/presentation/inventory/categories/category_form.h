#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QPointer>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/category_model.h"
#include "presentation/widgets/dialogs/dialog_submission.h"

class CategoryController;
class Navigator;

// The add or rename sheet of a category under the one rule of writing dialogs: a blank name is refused (with a
// warning when adding, silently when renaming), an unchanged name closes the sheet without writing, a second tap
// while the save runs writes nothing, and the sheet closes once the category controller has written.
class APP_EXPORT CategoryForm : public DialogSubmission {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened by the category screen")
  Q_PROPERTY(bool isEdit READ isEdit CONSTANT)
  Q_PROPERTY(QString currentName READ currentName CONSTANT)

 public:
  // `category` is the one renamed; none adds one of `type` ("product" or "expense").
  CategoryForm(CategoryController* categories, Navigator* navigator, QString type,
               std::optional<CategoryModel> category, QObject* parent = nullptr);

  bool isEdit() const { return m_category.has_value(); }
  QString currentName() const { return m_category ? m_category->name : QString(); }

  Q_INVOKABLE void save(const QString& name);
  // True when written, or when there was nothing to write.
  QCoro::Task<bool> submit(QString name);

 private:
  QPointer<CategoryController> m_categories;
  QPointer<Navigator> m_navigator;
  QString m_type;
  std::optional<CategoryModel> m_category;
};
