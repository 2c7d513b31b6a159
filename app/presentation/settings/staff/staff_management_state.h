#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractItemModel>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>
#include <QVariantMap>

#include "app_export.h"
#include "presentation/frame/row_list_model.h"

class Navigator;
class StaffManagementController;
struct ProfileModel;

// The staff screen's rules over the staff controller: the owner's card and one card per member as they read, the
// sheets' checks and the suggested prefix, and the sheets' saves, which close their sheet once the controller has
// written. Input is checked after trimming: a blank name, an e-mail without the basic form and a password shorter
// than six characters or of blanks only are refused under their fields, and nothing is sent.
class APP_EXPORT StaffManagementState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QAbstractItemModel* staff READ staff CONSTANT)
  Q_PROPERTY(int staffCount READ staffCount NOTIFY staffChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
  Q_PROPERTY(bool showsPlaceholder READ showsPlaceholder NOTIFY loadingChanged)
  Q_PROPERTY(bool hasOwner READ hasOwner NOTIFY ownerChanged)
  Q_PROPERTY(QString ownerName READ ownerName NOTIFY ownerChanged)
  Q_PROPERTY(QString ownerContact READ ownerContact NOTIFY ownerChanged)
  Q_PROPERTY(bool ownerUsesPhone READ ownerUsesPhone NOTIFY ownerChanged)
  Q_PROPERTY(QString ownerPrefixText READ ownerPrefixText NOTIFY ownerChanged)
  Q_PROPERTY(QString staffHeading READ staffHeading NOTIFY staffChanged)
  // The permission switches in their order: {"key", "label"}.
  Q_PROPERTY(QVariantList permissionSwitches READ permissionSwitches CONSTANT)

 public:
  // Takes the registered controller and navigator.
  explicit StaffManagementState(QObject* parent = nullptr);
  StaffManagementState(StaffManagementController* controller, Navigator* navigator, QObject* parent = nullptr);

  QAbstractItemModel* staff() { return &m_rows; }
  int staffCount() const { return m_rows.rowCount(); }
  bool isLoading() const;
  bool showsPlaceholder() const;
  bool hasOwner() const;
  QString ownerName() const;
  QString ownerContact() const;
  bool ownerUsesPhone() const;
  QString ownerPrefixText() const;
  QString staffHeading() const;
  static QVariantList permissionSwitches();

  // The prefix the add sheet suggests for a name: the first letters of its first two words, or the first two letters
  // of a single word, upper-cased; empty for a blank name.
  Q_INVOKABLE static QString suggestedPrefix(const QString& name);
  // The add sheet's permissions: "sales" on, the seven others off.
  Q_INVOKABLE static QVariantMap newPermissions();
  // The edit sheet's permissions: the eight keys, each exactly as the member holds it (absent is off).
  Q_INVOKABLE QVariantMap permissionsOf(const QString& staffId) const;

  Q_INVOKABLE void refresh();
  Q_INVOKABLE void openAdd();
  Q_INVOKABLE void openEdit(const QString& staffId);
  Q_INVOKABLE void openOwner();
  Q_INVOKABLE void confirmDelete(const QString& staffId);

  // The sheets' buttons. Each answers the refusal of each field by its name ("name", "email", "password"), empty
  // when everything passed and the save was started.
  Q_INVOKABLE QVariantMap add(QQuickItem* sheet, const QString& name, const QString& prefix, const QString& email,
                              const QString& password, const QVariantMap& permissions);
  Q_INVOKABLE QVariantMap update(QQuickItem* sheet, const QString& staffId, const QString& name, const QString& prefix,
                                 const QString& newPassword, const QVariantMap& permissions);
  Q_INVOKABLE QVariantMap saveOwner(QQuickItem* sheet, const QString& name, const QString& prefix);

 signals:
  void staffChanged();
  void ownerChanged();
  void loadingChanged();

 private:
  void showStaff();
  const ProfileModel* memberOf(const QString& staffId) const;
  QCoro::Task<> closeWhenDone(QPointer<QQuickItem> sheet, QCoro::Task<bool> saving);
  QCoro::Task<> deleteAfterConfirmation(QString staffId, QString name);

  QPointer<StaffManagementController> m_controller;
  QPointer<Navigator> m_navigator;
  RowListModel m_rows;
};
