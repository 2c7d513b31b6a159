#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <memory>

#include "app_export.h"
#include "data/models/catalogue/person_model.h"

class AuthService;
class CurrencyService;
class Navigator;
class PeopleController;
class RowListModel;
class SettingsService;

// The customer list and the supplier list as one screen told apart by `kind` ("customer" or "supplier"): the
// texts and accent of each, the two statistics over the whole list (the balances' sum, masked in privacy mode, and
// the count), the search and sort that the people controller keeps, the persons shown, and the actions (the sort
// sheet, the balances report, the add sheet, which only an account allowed to add such a person is offered).
class APP_EXPORT PeopleListState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
  Q_PROPERTY(bool isCustomers READ isCustomers NOTIFY kindChanged)
  Q_PROPERTY(QString title READ title NOTIFY kindChanged)
  Q_PROPERTY(QString accent READ accent NOTIFY kindChanged)
  Q_PROPERTY(QString totalTitle READ totalTitle NOTIFY kindChanged)
  Q_PROPERTY(QString countTitle READ countTitle NOTIFY kindChanged)
  Q_PROPERTY(QString searchHint READ searchHint NOTIFY kindChanged)
  Q_PROPERTY(QString printTip READ printTip NOTIFY kindChanged)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY kindChanged)
  Q_PROPERTY(QString addText READ addText NOTIFY kindChanged)
  Q_PROPERTY(QString totalText READ totalText NOTIFY listChanged)
  Q_PROPERTY(QString countText READ countText NOTIFY listChanged)
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY listChanged)
  Q_PROPERTY(QString sortOption READ sortOption WRITE setSortOption NOTIFY listChanged)
  // The sort sheet's options in order: maps of "key", "label" and "icon".
  Q_PROPERTY(QVariantList sortOptions READ sortOptions CONSTANT)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY listChanged)
  Q_PROPERTY(bool canAdd READ canAdd NOTIFY accessChanged)
  // Rows with "person" (the record's map) and "personId", in the order shown.
  Q_PROPERTY(QAbstractItemModel* persons READ persons CONSTANT)

 public:
  // Takes the registered services.
  explicit PeopleListState(QObject* parent = nullptr);
  PeopleListState(PeopleController* people, AuthService* auth, SettingsService* settings, CurrencyService* currency,
                  Navigator* navigator, QObject* parent = nullptr);
  ~PeopleListState() override;

  QString kind() const { return m_kind; }
  void setKind(const QString& kind);
  bool isCustomers() const;
  QString title() const;
  QString accent() const;
  QString totalTitle() const;
  QString countTitle() const;
  QString searchHint() const;
  QString printTip() const;
  QString emptyText() const;
  QString addText() const;
  QString totalText() const;
  QString countText() const;
  QString search() const;
  void setSearch(const QString& text);
  QString sortOption() const;
  void setSortOption(const QString& key);
  static QVariantList sortOptions();
  bool isLoading() const;
  bool canAdd() const;
  QAbstractItemModel* persons() const;

  Q_INVOKABLE void openSort();
  Q_INVOKABLE void printReport();
  Q_INVOKABLE void openAdd();

 signals:
  void kindChanged();
  void listChanged();
  void accessChanged();

 private:
  const QList<PersonModel>& everyone() const;
  void refresh();

  QPointer<PeopleController> m_people;
  QPointer<AuthService> m_auth;
  QPointer<SettingsService> m_settings;
  QPointer<CurrencyService> m_currency;
  QPointer<Navigator> m_navigator;
  std::unique_ptr<RowListModel> m_persons;
  QString m_kind;
};
