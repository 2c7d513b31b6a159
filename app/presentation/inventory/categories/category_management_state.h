#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractItemModel>
#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include "app_export.h"
#include "data/models/catalogue/category_model.h"
#include "presentation/frame/row_list_model.h"

class AuthService;
class CategoryController;
class Navigator;

// The category management screen's rules: the two tabs (products, expenses) over the category controller's lists,
// who may write in each, the add and edit sheets (CategoryForm) and the delete confirmation, which names how many
// records use the category, since the controller refuses to delete one in use.
class APP_EXPORT CategoryManagementState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
  Q_PROPERTY(QAbstractItemModel* products READ products CONSTANT)
  Q_PROPERTY(QAbstractItemModel* expenses READ expenses CONSTANT)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
  Q_PROPERTY(bool canWrite READ canWrite NOTIFY canWriteChanged)

 public:
  enum Tab { ProductsTab = 0, ExpensesTab = 1 };
  Q_ENUM(Tab)

  // Takes the registered services.
  explicit CategoryManagementState(QObject* parent = nullptr);
  CategoryManagementState(CategoryController* categories, AuthService* auth, Navigator* navigator,
                          QObject* parent = nullptr);

  int tab() const { return m_tab; }
  void setTab(int tab);
  QAbstractItemModel* products() { return &m_products; }
  QAbstractItemModel* expenses() { return &m_expenses; }
  bool isLoading() const;
  // Product categories need the "inventory" right, expense categories "expenses".
  bool canWrite() const;

  // The add sheet, for the selected tab's type.
  Q_INVOKABLE void openAdd();
  // The edit sheet of the selected tab's category at `row`.
  Q_INVOKABLE void openEdit(int row);
  Q_INVOKABLE void confirmDelete(int row);

  static QString typeOf(int tab);

 signals:
  void tabChanged();
  void loadingChanged();
  void canWriteChanged();

 private:
  void show();
  std::optional<CategoryModel> categoryAt(int row) const;
  QCoro::Task<> deleteAfterConfirmation(CategoryModel category);

  QPointer<CategoryController> m_categories;
  QPointer<AuthService> m_auth;
  QPointer<Navigator> m_navigator;
  int m_tab = ProductsTab;
  RowListModel m_products;
  RowListModel m_expenses;
};
