/*
 * Turns the staff controller's profiles into rows and texts for the settings screen, and the
 * sheets' input into controller calls. Data arrives by signal: a changed staff list rebuilds the
 * row model, while the owner texts are computed from the controller's profile each time they are
 * read. Input leaves through the add, edit and owner saves, which check the fields at once, hand
 * back the refusals and start a detached save when there are none. That save closes its sheet
 * after a successful write and leaves it open otherwise. Controller and navigator are guarded
 * pointers, tested before use because either may be null.
 */
#include "presentation/settings/staff/staff_management_state.h"

#include <QRegularExpression>

#include "core/detach.h"
#include "core/logging.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/navigator.h"
#include "presentation/settings/staff/staff_management_controller.h"
#include "services/auth/account_access.h"

namespace {
const QString kRequired = QStringLiteral("مطلوب");
// The 6 in this text must agree with the length tested in passwordError.
const QString kShortPassword = QStringLiteral("6 أحرف على الأقل");

// The one list of permission keys. The switches, the new member's defaults, the edit sheet's
// values and the map that is saved are all built by walking it, so a key added here appears in all
// four, and its position is its place on the screen.
const QList<std::pair<QString, QString>>& permissionLabels() {
  static const QList<std::pair<QString, QString>> labels{
      {QStringLiteral("sales"), QStringLiteral("إدارة المبيعات (نقاط البيع)")},
      {QStringLiteral("purchases"), QStringLiteral("إدارة المشتريات والموردين")},
      {QStringLiteral("inventory"), QStringLiteral("إدارة المخزون والمنتجات")},
      {QStringLiteral("vault"), QStringLiteral("الوصول للخزنة والعهد المالية")},
      {QStringLiteral("expenses"), QStringLiteral("إدارة وتسجيل المصروفات")},
      {QStringLiteral("reports"), QStringLiteral("عرض التقارير والإحصائيات")},
      {QStringLiteral("dashboard_stats"), QStringLiteral("عرض الإحصائيات العامة في الرئيسية")},
      {QStringLiteral("settings"), QStringLiteral("الوصول لإعدادات النظام")}};
  return labels;
}

QString emailError(const QString& email) {
  static const QRegularExpression basicForm(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
  return basicForm.match(email.trimmed()).hasMatch() ? QString() : QStringLiteral("بريد غير صالح");
}

// Passwords are sent as typed; blanks alone are no password.
QString passwordError(const QString& password) {
  // The length is taken untrimmed, so "abc" followed by three blanks passes both checks, while six
  // blanks pass this one and are caught by the next.
  if (password.size() < 6) return kShortPassword;
  if (password.trimmed().isEmpty()) return QStringLiteral("كلمة المرور لا يمكن أن تكون مسافات فقط");
  return {};
}

// Keeps just the fields that have an error text, so an empty map means that everything passed; the
// callers start their save on exactly that condition.
QVariantMap refusals(std::initializer_list<std::pair<const char*, QString>> checks) {
  QVariantMap found;
  for (const auto& [field, error] : checks)
    if (!error.isEmpty()) found.insert(QLatin1String(field), error);
  return found;
}

// Walks the known keys rather than the input: a key the sheet left out is written as false and an
// unknown one is dropped, so a save carries the complete set.
QJsonObject permissionMap(const QVariantMap& permissions) {
  QJsonObject map;
  for (const auto& [key, label] : permissionLabels()) map.insert(key, permissions.value(key).toBool());
  return map;
}

// Counts exact JSON true values: {"sales": true, "vault": false, "reports": 1} gives 1.
// permissionsOf compares in the same way, so the card's count and the edit sheet's switches read a
// stored value alike.
int grantedCount(const QJsonObject& permissions) {
  int count = 0;
  for (const QJsonValue& value : permissions)
    if (value == QJsonValue(true)) ++count;
  return count;
}

// An absent prefix and an empty one read the same; the caller supplies the wording for both, as it
// differs between the owner and the staff.
QString prefixText(const std::optional<QString>& prefix, const QString& none) {
  return QStringLiteral("بادئة: ") + (prefix && !prefix->isEmpty() ? *prefix : none);
}
}  // namespace

// The role names given to the row model must match the keys of the rows built in showStaff.
StaffManagementState::StaffManagementState(StaffManagementController* controller, Navigator* navigator, QObject* parent)
    : QObject(parent),
      m_controller(controller),
      m_navigator(navigator),
      m_rows({"staffId", "name", "initial", "email", "prefixText", "hasPrefix", "permissionsText"}) {
  // Connected before refresh below, so that no change announced by the read it starts is missed.
  if (m_controller) {
    connect(m_controller, &StaffManagementController::staffChanged, this, &StaffManagementState::showStaff);
    connect(m_controller, &StaffManagementController::ownerChanged, this, &StaffManagementState::ownerChanged);
    connect(m_controller, &StaffManagementController::busyChanged, this, &StaffManagementState::loadingChanged);
  }
  // The controller may already hold a list from before this object existed, and no signal will
  // come for that one.
  showStaff();
  refresh();
}

// Rebuilds all rows from the controller's list; without a controller the model is simply emptied.
void StaffManagementState::showStaff() {
  QList<QVariantMap> rows;
  if (m_controller) {
    for (const ProfileModel& member : m_controller->staffList()) {
      // Trimmed before the tests below, so a name of blanks gets the placeholder text and no
      // initial, and " sara" gets the initial "S".
      const QString name = member.fullName.value_or(QString()).trimmed();
      const bool hasPrefix = member.invoicePrefix && !member.invoicePrefix->isEmpty();
      rows.append(
          {{"staffId", member.id},
           {"name", name.isEmpty() ? QStringLiteral("موظف بدون اسم") : name},
           {"initial", name.isEmpty() ? QString() : name.left(1).toUpper()},
           {"email", member.email.value_or(QString())},
           {"prefixText", prefixText(member.invoicePrefix, QStringLiteral("غير محددة"))},
           {"hasPrefix", hasPrefix},
           {"permissionsText", QString::number(grantedCount(member.permissions)) + QStringLiteral(" صلاحيات نشطة")}});
    }
  }
  m_rows.setRows(rows);
  // Has to follow setRows, since the count and the heading are read from the model.
  emit staffChanged();
  // The placeholder depends on the row count as well as on loading, and loadingChanged is its
  // notify signal.
  emit loadingChanged();
}

bool StaffManagementState::isLoading() const {
  return m_controller && m_controller->isLoading();
}

// Rows already on screen, such as cached ones, stay visible during a reload; the placeholder is
// for a read with nothing to show yet.
bool StaffManagementState::showsPlaceholder() const {
  return isLoading() && m_rows.rowCount() == 0;
}

bool StaffManagementState::hasOwner() const {
  return m_controller && m_controller->ownerProfile().has_value();
}

// No owner, no name and a blank name all end in the same fallback text.
QString StaffManagementState::ownerName() const {
  const QString name = hasOwner() ? m_controller->ownerProfile()->fullName.value_or(QString()).trimmed() : QString();
  return name.isEmpty() ? QStringLiteral("المالك (بدون اسم)") : name;
}

bool StaffManagementState::ownerUsesPhone() const {
  return hasOwner() && m_controller->ownerProfile()->email.value_or(QString()).endsWith(
                           QLatin1String(AccountAccess::kPhoneAccountEmailDomain));
}

// An ordinary account shows its e-mail. A phone account is told by its e-mail domain and shows the
// phone, or without one the part before the @, so that "123@domain" reads "123".
QString StaffManagementState::ownerContact() const {
  if (!hasOwner()) return {};
  const ProfileModel& owner = *m_controller->ownerProfile();
  const QString email = owner.email.value_or(QString());
  if (!ownerUsesPhone()) return email;
  const QString phone = owner.phone.value_or(QString());
  return phone.isEmpty() ? email.section(QLatin1Char('@'), 0, 0) : phone;
}

QString StaffManagementState::ownerPrefixText() const {
  return prefixText(hasOwner() ? m_controller->ownerProfile()->invoicePrefix : std::nullopt,
                    QStringLiteral("غير معينة"));
}

QString StaffManagementState::staffHeading() const {
  return QStringLiteral("طاقم العمل والموظفين (%1)").arg(m_rows.rowCount());
}

QVariantList StaffManagementState::permissionSwitches() {
  QVariantList switches;
  for (const auto& [key, label] : permissionLabels())
    switches.append(QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), label}});
  return switches;
}

// Splitting on runs of blanks keeps a double space from yielding an empty second word: "omar  ali
// hassan" gives "OA", "sara" gives "SA" and the single letter "m" gives "M".
QString StaffManagementState::suggestedPrefix(const QString& name) {
  const QStringList words = name.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  if (words.isEmpty()) return {};
  const QString prefix = words.size() >= 2 ? words.at(0).left(1) + words.at(1).left(1) : words.at(0).left(2);
  return prefix.toUpper();
}

QVariantMap StaffManagementState::newPermissions() {
  QVariantMap map;
  for (const auto& [key, label] : permissionLabels()) map.insert(key, key == QLatin1String("sales"));
  return map;
}

// The pointer leads into the controller's own list and holds only until that list changes. Callers
// copy what they need from it before anything is awaited.
const ProfileModel* StaffManagementState::memberOf(const QString& staffId) const {
  if (!m_controller) return nullptr;
  for (const ProfileModel& member : m_controller->staffList())
    if (member.id == staffId) return &member;
  return nullptr;
}

// An unknown id gives the full set of keys, all off.
QVariantMap StaffManagementState::permissionsOf(const QString& staffId) const {
  const ProfileModel* member = memberOf(staffId);
  QVariantMap map;
  for (const auto& [key, label] : permissionLabels())
    map.insert(key, member && member->permissions.value(key) == QJsonValue(true));
  return map;
}

// Nothing is returned here; the rows and the loading state come back through the controller's
// signals.
void StaffManagementState::refresh() {
  if (m_controller) detach(m_controller->fetchStaff(), lcUi(), QStringLiteral("Loading the staff"));
}

// The sheet receives this object as screenState to call back into. It is wrapped as a plain
// QObject pointer, the type QML can take from a variant.
void StaffManagementState::openAdd() {
  if (m_navigator)
    m_navigator->showBottomSheet(QStringLiteral("StaffSheet"),
                                 {{QStringLiteral("screenState"), QVariant::fromValue<QObject*>(this)},
                                  {QStringLiteral("permissions"), newPermissions()}});
}

void StaffManagementState::openEdit(const QString& staffId) {
  const ProfileModel* member = memberOf(staffId);
  // The member may have left the list since its card was drawn; then no sheet opens.
  if (!m_navigator || !member) return;
  m_navigator->showBottomSheet(QStringLiteral("StaffSheet"),
                               {{QStringLiteral("screenState"), QVariant::fromValue<QObject*>(this)},
                                {QStringLiteral("staffId"), staffId},
                                {QStringLiteral("fullName"), member->fullName.value_or(QString())},
                                {QStringLiteral("prefix"), member->invoicePrefix.value_or(QString())},
                                {QStringLiteral("email"), member->email.value_or(QString())},
                                {QStringLiteral("permissions"), permissionsOf(staffId)}});
}

// Opens with empty fields while no owner profile has been read.
void StaffManagementState::openOwner() {
  if (!m_navigator || !m_controller) return;
  const std::optional<ProfileModel>& owner = m_controller->ownerProfile();
  m_navigator->showBottomSheet(
      QStringLiteral("OwnerSheet"),
      {{QStringLiteral("screenState"), QVariant::fromValue<QObject*>(this)},
       {QStringLiteral("fullName"), owner ? owner->fullName.value_or(QString()) : QString()},
       {QStringLiteral("prefix"), owner ? owner->invoicePrefix.value_or(QString()) : QString()}});
}

void StaffManagementState::confirmDelete(const QString& staffId) {
  const ProfileModel* member = memberOf(staffId);
  if (!m_navigator || !member) return;
  // The name is copied now, as the list may be replaced while the question is open.
  detach(deleteAfterConfirmation(staffId, member->fullName.value_or(QString())), lcUi(),
         QStringLiteral("Deleting a staff account"));
}

// Takes its arguments by value because the coroutine outlives the call that started it, and
// references would dangle during the dialog.
QCoro::Task<> StaffManagementState::deleteAfterConfirmation(QString staffId, QString name) {
  const AliveGuard self(this);
  const QVariantMap question{
      {QStringLiteral("title"), QStringLiteral("تأكيد الحذف")},
      {QStringLiteral("message"), QStringLiteral("هل أنت متأكد من حذف الموظف \"%1\"؟\nسيتم حذف حساب الدخول الخاص به "
                                                 "نهائياً ولا يمكن التراجع عن هذا الإجراء.")
                                      .arg(name)},
      {QStringLiteral("confirmText"), QStringLiteral("حذف نهائي")},
      {QStringLiteral("cancelText"), QStringLiteral("تراجع")},
      {QStringLiteral("destructive"), true}};
  // GCC 12: named first.
  QCoro::Task<QVariant> asking = m_navigator->openDialog(QStringLiteral("ConfirmDialog"), question);
  const QVariant answer = co_await std::move(asking);
  // The guard is tested first, since m_controller is a member of an object that may have gone
  // while the dialog was open. A dialog that gives no value counts as a no, because an invalid
  // variant converts to false.
  if (!self || !m_controller || !answer.toBool()) co_return;
  // The dialog is closed already; the outcome comes as the controller's message.
  detach(m_controller->deleteStaff(staffId), lcUi(), QStringLiteral("Deleting a staff account"));
}

// The save is already running when it is passed in, as QCoro tasks start at once; this awaits its
// result.
QCoro::Task<> StaffManagementState::closeWhenDone(QPointer<QQuickItem> sheet, QCoro::Task<bool> saving) {
  const AliveGuard self(this);
  const bool saved = co_await std::move(saving);
  // A failed save leaves the sheet open with its input. The sheet is a guarded pointer because the
  // user may have closed it meanwhile.
  if (self && saved && m_navigator && sheet) m_navigator->closeRoute(sheet);
}

// The refusals are returned at once, while the outcome of the write comes later through the
// controller. A password of "12345" answers with a "password" entry and sends nothing.
QVariantMap StaffManagementState::add(QQuickItem* sheet, const QString& name, const QString& prefix,
                                      const QString& email, const QString& password, const QVariantMap& permissions) {
  const QVariantMap refused = refusals({{"name", name.trimmed().isEmpty() ? kRequired : QString()},
                                        {"email", emailError(email)},
                                        {"password", passwordError(password)}});
  if (refused.isEmpty() && m_controller)
    detach(closeWhenDone(sheet, m_controller->addStaff(email, name, prefix, password, permissionMap(permissions))),
           lcUi(), QStringLiteral("Adding a staff account"));
  return refused;
}

QVariantMap StaffManagementState::update(QQuickItem* sheet, const QString& staffId, const QString& name,
                                         const QString& prefix, const QString& newPassword,
                                         const QVariantMap& permissions) {
  // An empty password field means no change and skips the check, but one holding just blanks is
  // checked and refused.
  const QVariantMap refused = refusals({{"name", name.trimmed().isEmpty() ? kRequired : QString()},
                                        {"password", newPassword.isEmpty() ? QString() : passwordError(newPassword)}});
  if (refused.isEmpty() && m_controller) {
    // Keeps "no change" apart from a password value: the controller leaves the current password
    // alone when it gets none.
    const std::optional<QString> password = newPassword.isEmpty() ? std::nullopt : std::optional(newPassword);
    detach(closeWhenDone(sheet, m_controller->updateStaff(name, prefix, password, permissionMap(permissions), staffId)),
           lcUi(), QStringLiteral("Changing a staff account"));
  }
  return refused;
}

// The name is the one field that can be refused here; the prefix may be empty, which the
// controller takes as no prefix.
QVariantMap StaffManagementState::saveOwner(QQuickItem* sheet, const QString& name, const QString& prefix) {
  const QVariantMap refused =
      refusals({{"name", name.trimmed().isEmpty() ? QStringLiteral("الاسم مطلوب") : QString()}});
  if (refused.isEmpty() && m_controller)
    detach(closeWhenDone(sheet, m_controller->updateOwnerData(name, prefix)), lcUi(),
           QStringLiteral("Changing the owner's data"));
  return refused;
}
