/*
 * Runs the data reset from the typed choices to the final message. run() is the spine: it checks
 * the input, has accountConfirmed() check the role and password, erases on the backend, clears the
 * same groups on this device, acknowledges the reset to the sync engine and starts a full sync.
 * That order matters, because nothing local is touched until the backend has agreed. The object
 * may be destroyed during a wait, so the alive guard is tested after each await before a member is
 * used.
 */
#include "presentation/settings/privacy/data_reset_state.h"

#include "core/detach.h"
#include "core/logging.h"
#include "services/auth/auth_service.h"
#include "services/localdb/local_db_service.h"
#include "services/remote/store_reset_service.h"
#include "services/repository/local_repository.h"
#include "services/sync/sync_service.h"

namespace {
// None when the work succeeded; else the error's text.
// GCC 12: no result assigned inside a try block.
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<void> work) {
  // Turns a throwing task into a value, so run() can go on awaiting after a failure; C++ forbids
  // co_await inside a catch handler. Only errors derived from std::exception are converted, others
  // still propagate.
  try {
    co_await std::move(work);
  } catch (const std::exception& error) {
    co_return QString::fromUtf8(error.what());
  }
  co_return std::nullopt;
}
}  // namespace

// Whether a password is asked for is settled once, here, which fits the CONSTANT property. Without
// an auth service it is asked for.
DataResetState::DataResetState(AuthService* auth, StoreResetService* reset, LocalRepository* repository,
                               LocalDbService* localDb, SyncService* sync, Navigator* navigator, QObject* parent)
    : ViewState(navigator, parent),
      m_auth(auth),
      m_reset(reset),
      m_repository(repository),
      m_localDb(localDb),
      m_sync(sync),
      m_asksPassword(!auth || !auth->access().isGoogleAccount()) {
  if (m_localDb) {
    // The warning depends on the sum of both counts, so a change in either must refresh it.
    connect(m_localDb, &LocalDbService::pendingCountChanged, this, &DataResetState::unsentWarningChanged);
    connect(m_localDb, &LocalDbService::failedCountChanged, this, &DataResetState::unsentWarningChanged);
  }
}

// The shared setter body. One signal serves all the choices, so typing in the phrase field also
// makes QML read phraseMatches again.
template <typename Field, typename Value>
void DataResetState::change(Field& field, const Value& value) {
  if (field == value) return;
  field = value;
  emit choiceChanged();
}

void DataResetState::setTransactions(bool value) {
  change(m_transactions, value);
}

void DataResetState::setProducts(bool value) {
  change(m_products, value);
}

void DataResetState::setPersons(bool value) {
  change(m_persons, value);
}

void DataResetState::setConfirmation(const QString& value) {
  change(m_confirmation, value);
}

void DataResetState::setPassword(const QString& value) {
  change(m_password, value);
}

void DataResetState::setPasswordHidden(bool value) {
  change(m_passwordHidden, value);
}

bool DataResetState::phraseMatches() const {
  // Only the outer blanks are forgiven; the inner space and the letters must match exactly.
  return m_confirmation.trimmed() == kPhrase;
}

QString DataResetState::unsentWarning() const {
  // Failed operations count as unsent too: 0 pending and 2 failed still give the warning.
  if (!m_localDb || m_localDb->pendingCount() + m_localDb->failedCount() == 0) return {};
  return QStringLiteral("توجد عمليات على هذا الجهاز لم تُرفع بعد، وسيتم حذف ما يخص البيانات المحددة منها نهائياً.");
}

void DataResetState::confirm() {
  detach(run(), lcUi(), QStringLiteral("[SecurityPrivacyView] The data reset"));
}

QCoro::Task<bool> DataResetState::accountConfirmed() {
  // The role is tested before the password, so an account without the right never starts a
  // password check.
  if (!m_auth || !(m_auth->isOwner() || m_auth->isAdmin())) {
    showError(QStringLiteral("خطأ"), QStringLiteral("حذف بيانات المتجر متاح لصاحب المتجر فقط"), true);
    co_return false;
  }
  if (!m_asksPassword) co_return true;
  if (m_password.isEmpty()) {
    showError(QStringLiteral("خطأ"), QStringLiteral("يرجى إدخال كلمة المرور"), true);
    co_return false;
  }
  // Taken before the await, because afterwards `this` may no longer exist to ask.
  const AliveGuard self = alive();
  setLoading(true);
  // GCC 12: the task named before its await.
  QCoro::Task<bool> verifying = m_auth->verifyPassword(m_password);
  const bool verified = co_await std::move(verifying);
  if (!self) co_return false;
  // Lowered whether the password matched or not, so a wrong one leaves the dialog usable; run()
  // raises it again for the erasure.
  setLoading(false);
  if (!verified) showError(QStringLiteral("خطأ"), QStringLiteral("كلمة المرور غير صحيحة"), true);
  co_return verified;
}

QCoro::Task<bool> DataResetState::run() {
  // The loading flag doubles as the lock against a second press while a reset runs. The phrase is
  // tested again because run() can be called without the button.
  if (isLoading() || !phraseMatches()) co_return false;
  if (!m_transactions && !m_products && !m_persons) {
    SnackbarRequest request{QStringLiteral("تنبيه"), QStringLiteral("يرجى اختيار نوع واحد على الأقل للحذف"),
                            SnackbarRequest::Tone::Warning};
    request.colour = QColor(QStringLiteral("#F59E0B"));
    show(request);
    co_return false;
  }
  const AliveGuard self = alive();
  const bool confirmed = co_await accountConfirmed();
  // `self` has to come first: the short circuit keeps the members from being read once the object
  // is gone.
  if (!self || !confirmed || !m_reset || !m_repository) co_return false;

  // Copied before the wait, so the backend and this device get the same groups even if a switch is
  // changed meanwhile.
  const bool persons = m_persons;
  const bool products = m_products;
  const bool transactions = m_transactions;
  setLoading(true);
  QCoro::Task<std::optional<QString>> resetting = m_reset->resetAllData(persons, products, transactions);
  const std::optional<QString> failure = co_await std::move(resetting);
  if (!self) co_return false;
  // An empty optional means success; a value is the error text, shown to the user as it stands.
  if (failure) {
    setLoading(false);
    qCWarning(lcUi).noquote() << "[SecurityPrivacyView]"
                              << "The backend refused the data reset:" << *failure;
    showError(QStringLiteral("فشل التصفير"), *failure, true);
    co_return false;
  }

  QCoro::Task<std::optional<QString>> clearing =
      failureOf(m_repository->clearLocalData(persons, products, transactions));
  const std::optional<QString> localFailure = co_await std::move(clearing);
  // True although the local outcome is unreported: the backend's erasure has already happened and
  // can't be taken back.
  if (!self) co_return true;
  // Cleared here: the sync engine must not empty the rest of the cache and the other groups' unsent operations
  // again for this reset. After a failed clear it does, and the full pull brings the whole store back.
  if (!localFailure && m_sync) {
    QCoro::Task<std::optional<QString>> acknowledging = failureOf(m_sync->acknowledgeDataReset());
    const std::optional<QString> unacknowledged = co_await std::move(acknowledging);
    if (!self) co_return true;
    // Only logged, since the data is gone in both places and the sync below still runs.
    if (unacknowledged)
      qCWarning(lcUi).noquote() << "[SecurityPrivacyView]"
                                << "The reset's time could not be read; the next cycle empties the cache:"
                                << *unacknowledged;
  }
  setLoading(false);
  // Emitted for a failed local clear as well, because repeating the reset from the dialog would
  // not be the remedy.
  emit finished();
  if (localFailure) {
    qCWarning(lcUi).noquote() << "[SecurityPrivacyView]"
                              << "The backend was reset but this device's data was not cleared:" << *localFailure;
    showError(
        QStringLiteral("خطأ"),
        QStringLiteral("تم التصفير على الخادم وتعذر مسح البيانات على هذا الجهاز، وسيتم تحميل البيانات من جديد: ") +
            *localFailure,
        true);
  } else {
    show(SnackbarRequest{QStringLiteral("تم التصفير"), QStringLiteral("تم مسح البيانات المحددة بنجاح"),
                         SnackbarRequest::Tone::Success});
  }
  // A full cycle: the reset's stamp is acted on, every table comes back from the backend, and the screens that
  // exist reload on what it pulled (a controller that was never created is not created by it).
  if (m_sync) detach(m_sync->syncNow(true), lcSync(), QStringLiteral("[SecurityPrivacyView] The sync after a reset"));
  co_return true;
}
