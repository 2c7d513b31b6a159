/*
 * Holds the store profile form, fills it from the signed-in account's profile and writes it back,
 * along with the logo and the account's password. m_saved is a snapshot of the columns as last
 * read or written, and a save sends the differences from it. A picked logo is at first a local PNG
 * whose path sits in m_logoPath; saving uploads it and puts its public address there instead. The
 * button methods start detached coroutines, which check the right to edit themselves and test an
 * alive guard after their awaits, because the screen may close meanwhile. Two busy flags keep a
 * second save or password change from starting during the first.
 */
#include "presentation/settings/store/company_settings_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonObject>
#include <QStandardPaths>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/utils/phone_helper.h"
#include "platform/file_chooser.h"
#include "presentation/frame/navigator.h"
#include "presentation/settings/store/store_logo.h"
#include "services/auth/auth_service.h"
#include "services/backend/backend_client.h"

namespace {
// A missing column, a null or a value that is not a string all read as empty text.
QString textOf(const QJsonObject& profile, const char* key) {
  return profile.value(QLatin1String(key)).toString();
}

QJsonObject asObject(const QList<QPair<QString, QJsonValue>>& columns) {
  QJsonObject object;
  for (const auto& [column, value] : columns) object.insert(column, value);
  return object;
}

const QString kWarningTitle = QStringLiteral("تنبيه");
const QString kErrorTitle = QStringLiteral("خطأ");
}  // namespace

CompanySettingsState::CompanySettingsState(Services services, Navigator* navigator, QObject* parent)
    : ViewState(navigator, parent), m_services(std::move(services)) {
  // The documents folder is just the fallback for a caller that names no folder.
  if (m_services.logoFolder.isEmpty())
    m_services.logoFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  load();
  // Must follow load. The snapshot goes through the same trimming and normalizing as a save, so a
  // stored " Nour " is "Nour" on both sides and does not count as a change.
  m_saved = asObject(columns(m_logoPath));
}

// Without the auth service the form keeps its initial values.
void CompanySettingsState::load() {
  if (!m_services.auth) return;
  const QJsonObject& profile = m_services.auth->profile();
  m_fullName = textOf(profile, "full_name");
  m_phone = PhoneHelper::normalize(textOf(profile, "phone"));
  m_shopName = textOf(profile, "shop_name");
  m_address = textOf(profile, "address");
  m_taxNumber = textOf(profile, "tax_number");
  m_crNumber = textOf(profile, "cr_number");
  m_taxEnabled = profile.value(QStringLiteral("tax_enabled")).toBool();
  m_crEnabled = profile.value(QStringLiteral("cr_enabled")).toBool();
  m_logoPath = textOf(profile, "logo_url");
}

// m_phone is held with its dial code but without a plus. An Egyptian number is shown without the
// code and any other in full with a plus, which is what lets setPhoneText tell the two apart when
// the text comes back.
QString CompanySettingsState::phoneText() const {
  if (m_phone.isEmpty()) return {};
  return m_phone.startsWith(kEgyptDialCode) ? m_phone.mid(kEgyptDialCode.size()) : QString(QLatin1Char('+') + m_phone);
}

// Text with a leading plus is taken as a full international number; other text is taken as an
// Egyptian number and gets the dial code in front. Blank text clears the phone.
void CompanySettingsState::setPhoneText(const QString& text) {
  const QString typed = text.trimmed();
  const QString phone = typed.isEmpty() ? QString()
                        : typed.startsWith(QLatin1Char('+'))
                            ? PhoneHelper::normalize(typed)
                            : PhoneHelper::normalize(QLatin1Char('+') + kEgyptDialCode + typed);
  // Compared after normalizing, so text that stands for the number already held emits nothing.
  if (phone == m_phone) return;
  m_phone = phone;
  emit formChanged();
}

// An empty phone gives no warning while typing; runSave refuses it with a message of its own.
QString CompanySettingsState::phoneWarning() const {
  return m_phone.isEmpty() || PhoneHelper::isValid(m_phone) ? QString() : QStringLiteral("Invalid Mobile Number");
}

// A local path counts only while its file exists; otherwise the URL is empty, as it is without a
// logo.
QUrl CompanySettingsState::logoSource() const {
  if (StoreLogo::isWebAddress(m_logoPath)) return QUrl(m_logoPath);
  if (!m_logoPath.isEmpty() && QFileInfo::exists(m_logoPath)) return QUrl::fromLocalFile(m_logoPath);
  return {};
}

bool CompanySettingsState::canEdit() const {
  return m_services.auth && (m_services.auth->isOwner() || m_services.auth->isAdmin());
}

// Google accounts are not asked for a current password, and runUpdatePassword then skips its
// verification as well.
bool CompanySettingsState::asksCurrentPassword() const {
  return m_services.auth && !m_services.auth->access().isGoogleAccount();
}

QString CompanySettingsState::accountIdentifier() const {
  return m_services.auth ? m_services.auth->displayAccountIdentifier() : QString();
}

bool CompanySettingsState::registeredWithWhatsApp() const {
  return m_services.auth && m_services.auth->isRegisteredWithWhatsApp();
}

// The logo address is a parameter because m_logoPath may hold a local path that is not yet
// uploaded. A number whose switch is off is given as empty, while the form field keeps what was
// typed, so switching it on again brings the number back.
QList<QPair<QString, QJsonValue>> CompanySettingsState::columns(const QString& logoUrl) const {
  // Values are matched to columns by position, so this order and that of kColumns have to change
  // together.
  return {{kColumns.at(0), m_fullName.trimmed()},
          {kColumns.at(1), PhoneHelper::normalize(m_phone)},
          {kColumns.at(2), m_shopName.trimmed()},
          {kColumns.at(3), m_address.trimmed()},
          {kColumns.at(4), m_taxEnabled ? m_taxNumber.trimmed() : QString()},
          {kColumns.at(5), m_crEnabled ? m_crNumber.trimmed() : QString()},
          {kColumns.at(6), m_taxEnabled},
          {kColumns.at(7), m_crEnabled},
          {kColumns.at(8), logoUrl}};
}

void CompanySettingsState::setLogoPath(const QString& path) {
  if (path == m_logoPath) return;
  m_logoPath = path;
  emit logoChanged();
}

// Both busy flags announce themselves through the same signal.
void CompanySettingsState::setSaving(bool saving) {
  m_isSaving = saving;
  emit busyChanged();
}

void CompanySettingsState::setUpdatingPassword(bool updating) {
  m_isUpdatingPassword = updating;
  emit busyChanged();
}

void CompanySettingsState::warn(const QString& message) {
  ViewState::show({kWarningTitle, message, SnackbarRequest::Tone::Warning});
}

// Returns at once, like the two methods below; the outcome reaches the user through the form's
// signals and messages.
void CompanySettingsState::pickLogo() {
  detach(runPickLogo(), lcUi(), QStringLiteral("[CompanySettingsView] Picking a logo"));
}

void CompanySettingsState::save() {
  detach(runSave(), lcUi(), QStringLiteral("[CompanySettingsView] Saving the store profile"));
}

void CompanySettingsState::updatePassword() {
  detach(runUpdatePassword(), lcUi(), QStringLiteral("[CompanySettingsView] Changing the password"));
}

QCoro::Task<void> CompanySettingsState::runPickLogo() {
  if (!canEdit() || !m_services.files) co_return;
  const AliveGuard self = alive();
  try {
    QCoro::Task<std::optional<QString>> choosing = m_services.files->chooseFile(
        QStringLiteral("اختيار شعار الشركة"), QStringLiteral("الصور (*.png *.jpg *.jpeg *.webp *.bmp)"));
    const std::optional<QString> chosen = co_await std::move(choosing);
    // No chosen file means the user cancelled, which is not an error.
    if (!self || !chosen) co_return;
    QImageReader reader(*chosen);
    // Has to be set before read: it applies the orientation stored in a photo, which would
    // otherwise be lost in the PNG.
    reader.setAutoTransform(true);
    const QByteArray png = StoreLogo::encode(reader.read());
    // The file is judged by whether it decodes, not by its extension.
    if (png.isEmpty()) throw AppError(QStringLiteral("الملف المختار ليس صورة"));
    // Creates missing parent folders too. If that fails, opening the file below fails and is
    // reported there.
    QDir().mkpath(m_services.logoFolder);
    const QString copy =
        QDir(m_services.logoFolder).filePath(StoreLogo::localFileName(Clock::nowUtc().toMSecsSinceEpoch()));
    QFile file(copy);
    // A short write, as on a full disk, counts as a failure like a file that cannot be opened.
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
      throw AppError(QStringLiteral("تعذر حفظ نسخة الشعار: ") + file.errorString());
    file.close();
    // The former copy is removed only now that the new one is written, so an earlier failure
    // leaves the current logo in place. A web address is not a file and is skipped, and a failed
    // removal is merely logged.
    const QString previous = m_logoPath;
    if (!previous.isEmpty() && !StoreLogo::isWebAddress(previous) && QFileInfo::exists(previous) &&
        !QFile::remove(previous))
      qCDebug(lcUi).noquote() << "Could not delete old logo:" << previous;
    // Changes the form alone; the profile gets the logo with the next save.
    setLogoPath(copy);
  } catch (const std::exception& error) {
    qCDebug(lcUi).noquote() << "File Picker Error:" << error.what();
    // The error may come after the wait for the chooser, when the screen is already gone; then it
    // is just logged.
    if (self)
      showError(QStringLiteral("خطأ في النظام"),
                QStringLiteral("تعذر الوصول لمستعرض الملفات: ") + QString::fromUtf8(error.what()), true);
  }
}

// Gives the public address, or nothing on failure: exceptions are logged and end here, so that
// runSave can still write the other columns.
QCoro::Task<std::optional<QString>> CompanySettingsState::upload(QString localPath) {
  try {
    if (!m_services.storage || !m_services.auth || !m_services.auth->currentUserId())
      throw AppError(QStringLiteral("no file storage or no signed-in account"));
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly)) throw AppError(file.errorString());
    const QString name = StoreLogo::objectName(*m_services.auth->currentUserId(), Clock::nowUtc().toMSecsSinceEpoch());
    // Copied into the coroutine because this object may be gone after the upload; from there on no
    // member is read.
    StorageClient* storage = m_services.storage;
    co_await storage->upload(StoreLogo::kBucket, name, file.readAll(), QStringLiteral("image/png"),
                             StoreLogo::kCacheControlSeconds, true);
    co_return std::optional<QString>(storage->publicUrl(StoreLogo::kBucket, name));
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[CompanySettingsView] Error uploading logo:" << error.what();
  }
  co_return std::nullopt;
}

// The checks run in order and the first that fails gives the only message. Nothing is awaited
// between the busy test and setSaving, so a second press cannot slip in between.
QCoro::Task<void> CompanySettingsState::runSave() {
  if (!m_services.auth || m_isSaving) co_return;
  if (!canEdit()) {
    showError(kErrorTitle, QStringLiteral("تعديل بيانات المتجر متاح لمالك المتجر فقط"), true);
    co_return;
  }
  if (m_shopName.trimmed().isEmpty()) {
    warn(QStringLiteral("اسم الشركة مطلوب"));
    co_return;
  }
  if (m_phone.isEmpty()) {
    warn(QStringLiteral("رقم هاتف التواصل مطلوب"));
    co_return;
  }
  if (!PhoneHelper::isValid(m_phone)) {
    warn(QStringLiteral("رقم هاتف التواصل غير صالح"));
    co_return;
  }
  const AliveGuard self = alive();
  QPointer<AuthService> auth = m_services.auth;
  setSaving(true);
  // Starts from the stored address, so without a new upload the logo column equals the snapshot
  // and is not written.
  QString logoUrl = m_saved.value(QStringLiteral("logo_url")).toString();
  bool logoKept = false;
  // Only a local path needs an upload; a web address is already stored.
  if (!m_logoPath.isEmpty() && !StoreLogo::isWebAddress(m_logoPath)) {
    QCoro::Task<std::optional<QString>> uploading = upload(m_logoPath);
    const std::optional<QString> address = co_await std::move(uploading);
    if (!self || !auth) co_return;
    if (address) {
      logoUrl = *address;
      setLogoPath(*address);
    } else {
      // The other columns are still saved. m_logoPath keeps the local path, so the next save tries
      // the upload again.
      logoKept = true;
    }
  }
  // Only the columns changed since the screen read them are written: a column another screen or device changed
  // meanwhile keeps its stored value.
  QJsonObject changes;
  // Editing just the address sends one column. Switching the tax off when a number is stored sends
  // two: the number, now empty, and the switch.
  for (const auto& [column, value] : columns(logoUrl))
    if (m_saved.value(column) != value) changes.insert(column, value);
  std::optional<QString> failure;
  // With nothing changed no request is made, and the save still ends in a message.
  if (!changes.isEmpty()) {
    QCoro::Task<std::optional<QString>> saving = auth->updateProfile(changes);
    failure = co_await std::move(saving);
    if (!self) co_return;
    // The snapshot takes over the values that were sent, not the current fields, so text typed
    // during the write still differs and goes with the next save. After a failure it stays as it
    // was.
    if (!failure)
      for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) m_saved.insert(it.key(), it.value());
  }
  setSaving(false);
  // A failed write outranks the logo warning, whose text says that the data was saved.
  if (failure)
    showError(kErrorTitle, QStringLiteral("فشل في الحفظ: ") + *failure, true);
  else if (logoKept)
    warn(QStringLiteral("تم حفظ بيانات المؤسسة، لكن تعذر رفع الشعار الجديد فبقي الشعار السابق"));
  else
    ViewState::show(
        {QStringLiteral("نجاح"), QStringLiteral("تم حفظ بيانات المؤسسة بنجاح"), SnackbarRequest::Tone::Success});
}

QCoro::Task<void> CompanySettingsState::runUpdatePassword() {
  if (!m_services.auth || m_isUpdatingPassword || !canEdit()) co_return;
  // The new password is used trimmed: "abc" with blanks around it counts as three characters and
  // is refused.
  const QString password = m_newPassword.trimmed();
  if (password.size() < 6) {
    warn(QStringLiteral("كلمة المرور يجب أن تكون 6 أحرف على الأقل"));
    co_return;
  }
  if (password != m_confirmPassword.trimmed()) {
    showError(kErrorTitle, QStringLiteral("كلمة المرور غير متطابقة"), true);
    co_return;
  }
  const bool asksCurrent = asksCurrentPassword();
  // The current password is neither trimmed nor measured; it goes to verification as typed.
  if (asksCurrent && m_currentPassword.isEmpty()) {
    warn(QStringLiteral("يرجى إدخال كلمة المرور الحالية"));
    co_return;
  }
  const AliveGuard self = alive();
  QPointer<AuthService> auth = m_services.auth;
  setUpdatingPassword(true);
  // Verified before anything is changed, so a wrong current password ends here with the old one
  // still in force.
  if (asksCurrent) {
    QCoro::Task<bool> verifying = auth->verifyPassword(m_currentPassword);
    const bool verified = co_await std::move(verifying);
    if (!self || !auth) co_return;
    if (!verified) {
      setUpdatingPassword(false);
      showError(kErrorTitle, QStringLiteral("كلمة المرور الحالية غير صحيحة"), true);
      co_return;
    }
  }
  QCoro::Task<std::optional<QString>> changing = auth->changePassword(password);
  const std::optional<QString> failure = co_await std::move(changing);
  // The auth service is not used after this point, so the guard alone is tested.
  if (!self) co_return;
  setUpdatingPassword(false);
  // The typed passwords stay in the form after a failure, so the user can try again.
  if (failure) {
    showError(kErrorTitle, QStringLiteral("فشل التحديث: ") + *failure, true);
    co_return;
  }
  // Cleared only after success; the signal below lets the screen's fields follow.
  m_currentPassword.clear();
  m_newPassword.clear();
  m_confirmPassword.clear();
  emit passwordsChanged();
  ViewState::show({QStringLiteral("نجاح"), QStringLiteral("تم تحديث كلمة المرور على السيرفر بنجاح"),
                   SnackbarRequest::Tone::Success});
}
