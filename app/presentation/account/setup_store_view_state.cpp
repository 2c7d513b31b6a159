/*
 * Fills the store setup form from the signed-in account, checks the entries and turns them into a
 * store: first a default warehouse, then the owner's profile. submit() and signOut() start
 * handleSubmit() and handleSignOut() as detached coroutines. The steps report failure as an
 * optional text, where no value means success. This object may be destroyed during an await, so
 * the code after one uses locals and QPointer copies and touches the object itself only behind an
 * AliveGuard.
 */
#include "presentation/account/setup_store_view_state.h"

#include <QJsonObject>
#include <QVariant>

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/phone_helper.h"
#include "presentation/shell/logout_confirmation.h"
#include "services/auth/auth_service.h"
#include "services/documents/blocks/branding.h"
#include "services/localdb/local_db_service.h"
#include "services/remote/warehouse_service.h"

namespace {
// A profile or metadata value as text: a number counts by its digits, null and absence as empty.
QString textOf(const QJsonValue& value) {
  return value.toVariant().toString();
}
}  // namespace

SetupStoreViewState::SetupStoreViewState(AuthService* auth, WarehouseService* warehouses, LocalDbService* localDb,
                                         Navigator* navigator, QObject* parent)
    : ViewState(navigator, parent), m_auth(auth), m_warehouses(warehouses), m_localDb(localDb) {
  prefill();
}

WarehouseModel SetupStoreViewState::firstWarehouse() {
  WarehouseModel warehouse;
  warehouse.name = QStringLiteral("المستودع الرئيسي");
  warehouse.address = QStringLiteral("المقر الرئيسي");
  warehouse.isDefault = true;
  return warehouse;
}

// Writes the members without emitting their change signals, which is enough only because the
// constructor calls it before anything can be bound to them. Without an auth service the fields
// stay empty.
void SetupStoreViewState::prefill() {
  if (!m_auth) return;
  const QJsonObject profile = m_auth->profile();
  const QJsonObject metadata = m_auth->currentUser() ? m_auth->currentUser()->userMetadata : QJsonObject();

  QString name = textOf(profile.value(QStringLiteral("full_name"))).trimmed();
  // The profile's name wins unless it is blank or the placeholder; only then is the metadata
  // consulted. There the presence of full_name decides, not its content: name is read just when
  // full_name is absent.
  if (name.isEmpty() || name == kPlaceholderName) {
    const QJsonValue given = metadata.contains(QStringLiteral("full_name"))
                                 ? metadata.value(QStringLiteral("full_name"))
                                 : metadata.value(QStringLiteral("name"));
    if (const QString taken = textOf(given).trimmed(); !taken.isEmpty()) name = taken;
  }
  // The placeholder gets this far when the metadata offered nothing better. The field then stays
  // empty, so the owner has to type a name before submitting can succeed.
  if (name != kPlaceholderName) m_fullName = name;

  m_shopName = textOf(profile.value(QStringLiteral("shop_name"))).trimmed();

  const QJsonValue profilePhone = profile.value(QStringLiteral("phone"));
  // Only an absent or null profile phone falls back to the metadata; an empty string in the
  // profile counts as an answer.
  const QString phone =
      textOf(profilePhone.isUndefined() || profilePhone.isNull() ? metadata.value(QStringLiteral("phone"))
                                                                 : profilePhone)
          .trimmed();
  if (!phone.isEmpty()) m_phone = PhoneHelper::formatDisplay(phone);
}

void SetupStoreViewState::showError(const QString& message) {
  ViewState::showError(QStringLiteral("تنبيه"), message);
}

QCoro::Task<void> SetupStoreViewState::handleSubmit() {
  if (!m_auth) co_return;
  // Trimmed copies are taken before the first await, so edits made while the requests run do not
  // change what is saved, and an entry of spaces counts as empty.
  const QString fullName = m_fullName.trimmed();
  const QString shopName = m_shopName.trimmed();
  const QString phone = m_phone.trimmed();
  if (fullName.isEmpty()) {
    showError(QStringLiteral("يرجى إدخال اسمك أو اسم المالك"));
    co_return;
  }
  if (shopName.isEmpty()) {
    showError(QStringLiteral("يرجى إدخال اسم المتجر أو النشاط التجاري"));
    co_return;
  }
  if (shopName.size() > kMaxShopNameLength) {
    showError(QStringLiteral("اسم المتجر أطول من أن يُطبع كاملاً في الفواتير، اختصره إلى %1 حرفاً على الأكثر")
                  .arg(kMaxShopNameLength));
    co_return;
  }
  if (phone.isEmpty()) {
    showError(QStringLiteral("يرجى إدخال رقم هاتف الواتساب للمتجر للتواصل"));
    co_return;
  }
  if (!PhoneHelper::isValid(phone)) {
    showError(QStringLiteral("يرجى إدخال رقم هاتف واتساب صحيح (مثال: 01012345678)"));
    co_return;
  }

  const AliveGuard self = alive();
  QPointer<AuthService> auth = m_auth;
  QPointer<Navigator> navigator = m_navigator;
  setLoading(true);
  std::optional<QString> failure = co_await provisionWarehouse();
  if (!self) co_return;
  const QString normalized = PhoneHelper::normalize(phone);
  // Runs only if the warehouse step gave no failure, and its result lands in the same variable, so
  // the code below handles the failures of both steps.
  if (!failure) failure = co_await auth->updateStoreProfile(fullName, normalized, shopName);
  // With the profile complete the root view has already put the main view in place of this screen.
  if (self) setLoading(false);
  if (failure) {
    if (self) showError(*failure);
    co_return;
  }
  SnackbarRequest welcome{QStringLiteral("مرحباً بك! 🎉"), QStringLiteral("تم إعداد متجرك بنجاح، نتمنى لك تجارة رابحة!"),
                          SnackbarRequest::Tone::Success, 4000};
  if (self) emit messageShown(welcome.title, welcome.message);
  // Goes through the copied navigator, so the welcome still appears when this object has gone with
  // its screen; only messageShown needs it alive.
  if (navigator) navigator->showSnackbar(welcome);
}

// Gives no value when the store already has a warehouse, when one was made, and when no service
// was given; a text stops handleSubmit() before the profile is written. No member is used after
// the first await, so no AliveGuard is needed.
QCoro::Task<std::optional<QString>> SetupStoreViewState::provisionWarehouse() {
  if (!m_warehouses) co_return std::nullopt;
  QPointer<WarehouseService> warehouses = m_warehouses;
  std::optional<WarehouseModel> existing;
  try {
    existing = co_await warehouses->findDefaultWarehouse();
  } catch (const std::exception& error) {
    qCWarning(lcUi()).noquote() << "[SetupStoreView]"
                                << "Reading the store's warehouses failed:" << error.what();
    co_return QStringLiteral("تعذر التحقق من مخزن المتجر الرئيسي. تحقق من الاتصال بالإنترنت وحاول مرة أخرى.");
  }
  if (existing || !warehouses) co_return std::nullopt;
  const WarehouseModel warehouse = firstWarehouse();
  const std::optional<QString> failure = co_await warehouses->upsertWarehouse(warehouse);
  if (failure) co_return QStringLiteral("تعذر إنشاء مخزن المتجر الرئيسي: ") + *failure;
  co_return std::nullopt;
}

QCoro::Task<void> SetupStoreViewState::handleSignOut() {
  if (!m_navigator) co_return;
  const AliveGuard self = alive();
  // Copied before the question is shown, because the answer may come after this object is gone;
  // the logout then still runs as long as the service exists.
  QPointer<AuthService> auth = m_auth;
  const LogoutConfirmation::Question plain{
      QStringLiteral("ConfirmDialog"),
      {{QStringLiteral("title"), QStringLiteral("تسجيل الخروج")},
       {QStringLiteral("message"), QStringLiteral("هل ترغب في تسجيل الخروج والعودة لشاشة الدخول؟")},
       {QStringLiteral("confirmText"), QStringLiteral("تسجيل خروج")},
       {QStringLiteral("destructive"), true}}};
  QCoro::Task<bool> asking = LogoutConfirmation::confirm(m_localDb, m_navigator, nullptr, plain);
  const bool confirmed = co_await asking;
  if (confirmed && auth) co_await auth->logout();
}

void SetupStoreViewState::submit() {
  detach(handleSubmit(), lcUi(), QStringLiteral("Setting up the store"));
}

void SetupStoreViewState::signOut() {
  detach(handleSignOut(), lcUi(), QStringLiteral("Signing out from the store setup"));
}
