#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "app_export.h"
#include "presentation/frame/view_state.h"

class AuthService;
class FileChooser;
class StorageClient;

// The store profile screen: the shop's texts, its legal numbers behind their switches and its logo, loaded once from
// the account's profile and saved as nine columns, of which only those the screen changed are written; the owner's
// password change. Only the owner or an administrator
// edits (everyone else reads), which the save and the password change check again.
//
// The shop's name and contact phone are required (a store without them is sent to store setup), the phone checked
// by PhoneHelper. A picked logo is scaled to fit and re-encoded (StoreLogo), kept in the documents folder and shown
// at once; the save uploads it first, and when that fails saves the rest with the previous logo and says so. The
// password change asks for the current password first (a Google account has none to ask).
class APP_EXPORT CompanySettingsState : public ViewState {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString shopName MEMBER m_shopName NOTIFY formChanged)
  Q_PROPERTY(QString address MEMBER m_address NOTIFY formChanged)
  Q_PROPERTY(QString taxNumber MEMBER m_taxNumber NOTIFY formChanged)
  Q_PROPERTY(QString crNumber MEMBER m_crNumber NOTIFY formChanged)
  Q_PROPERTY(bool taxEnabled MEMBER m_taxEnabled NOTIFY formChanged)
  Q_PROPERTY(bool crEnabled MEMBER m_crEnabled NOTIFY formChanged)
  // The contact phone in international digits; the field shows and takes it without Egypt's dial code.
  Q_PROPERTY(QString phoneNumber READ phoneNumber NOTIFY formChanged)
  Q_PROPERTY(QString phoneText READ phoneText WRITE setPhoneText NOTIFY formChanged)
  // "Invalid Mobile Number" while the typed number is no phone; empty otherwise.
  Q_PROPERTY(QString phoneWarning READ phoneWarning NOTIFY formChanged)
  Q_PROPERTY(QString logoPath READ logoPath NOTIFY logoChanged)
  // What the logo box shows: the web address, the local file, or nothing (the placeholder).
  Q_PROPERTY(QUrl logoSource READ logoSource NOTIFY logoChanged)
  Q_PROPERTY(bool isSaving READ isSaving NOTIFY busyChanged)
  Q_PROPERTY(bool isUpdatingPassword READ isUpdatingPassword NOTIFY busyChanged)
  Q_PROPERTY(bool showPassword MEMBER m_showPassword NOTIFY formChanged)
  Q_PROPERTY(QString currentPassword MEMBER m_currentPassword NOTIFY passwordsChanged)
  Q_PROPERTY(QString newPassword MEMBER m_newPassword NOTIFY passwordsChanged)
  Q_PROPERTY(QString confirmPassword MEMBER m_confirmPassword NOTIFY passwordsChanged)
  Q_PROPERTY(bool canEdit READ canEdit CONSTANT)
  Q_PROPERTY(bool asksCurrentPassword READ asksCurrentPassword CONSTANT)
  Q_PROPERTY(QString accountIdentifier READ accountIdentifier CONSTANT)
  Q_PROPERTY(bool registeredWithWhatsApp READ registeredWithWhatsApp CONSTANT)

 public:
  // The columns the save writes, in this order.
  static inline const QStringList kColumns = {
      QStringLiteral("full_name"),   QStringLiteral("phone"),      QStringLiteral("shop_name"),
      QStringLiteral("address"),     QStringLiteral("tax_number"), QStringLiteral("cr_number"),
      QStringLiteral("tax_enabled"), QStringLiteral("cr_enabled"), QStringLiteral("logo_url")};
  static inline const QString kEgyptDialCode = QStringLiteral("20");

  struct Services {
    AuthService* auth = nullptr;
    StorageClient* storage = nullptr;  // the backend's file storage
    FileChooser* files = nullptr;      // the system's file-open dialog
    QString logoFolder;                // where picked logos are kept: the user's documents folder unless given
  };

  // With the registered services.
  explicit CompanySettingsState(QObject* parent = nullptr);
  CompanySettingsState(Services services, Navigator* navigator, QObject* parent = nullptr);

  QString phoneNumber() const { return m_phone; }
  QString phoneText() const;
  void setPhoneText(const QString& text);
  QString phoneWarning() const;
  QString logoPath() const { return m_logoPath; }
  QUrl logoSource() const;
  bool isSaving() const { return m_isSaving; }
  bool isUpdatingPassword() const { return m_isUpdatingPassword; }
  bool canEdit() const;
  bool asksCurrentPassword() const;
  QString accountIdentifier() const;
  bool registeredWithWhatsApp() const;

  // The nine columns as the save writes them, with `logoUrl` for the logo.
  QList<QPair<QString, QJsonValue>> columns(const QString& logoUrl) const;

  Q_INVOKABLE void pickLogo();
  Q_INVOKABLE void save();
  Q_INVOKABLE void updatePassword();

  QCoro::Task<void> runPickLogo();
  QCoro::Task<void> runSave();
  QCoro::Task<void> runUpdatePassword();

 signals:
  void formChanged();
  void logoChanged();
  void busyChanged();
  void passwordsChanged();

 private:
  void load();
  void setLogoPath(const QString& path);
  void setSaving(bool saving);
  void setUpdatingPassword(bool updating);
  void warn(const QString& message);
  // The uploaded logo's public address; none when the upload failed (logged).
  QCoro::Task<std::optional<QString>> upload(QString localPath);

  Services m_services;
  QString m_fullName;
  QString m_shopName;
  QString m_address;
  QString m_phone;
  QString m_taxNumber;
  QString m_crNumber;
  bool m_taxEnabled = false;
  bool m_crEnabled = false;
  QString m_logoPath;
  // The nine columns as the screen read them, then as it last saved them.
  QJsonObject m_saved;
  bool m_isSaving = false;
  bool m_isUpdatingPassword = false;
  bool m_showPassword = false;
  QString m_currentPassword;
  QString m_newPassword;
  QString m_confirmPassword;
};
