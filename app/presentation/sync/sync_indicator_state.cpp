/*
 * Keeps the indicator's look in step with the sync engine and answers its two gestures. The
 * engine's signals lead to redraw(), which stores the look together with the counts it was made
 * from, and the gestures decide on those stored values. Before starting a cycle both gestures go
 * through online(); after it they report completion only if the engine's live counts are zero. The
 * coroutines check AliveGuard after each wait before using members.
 */
#include "presentation/sync/sync_indicator_state.h"

#include "core/detach.h"
#include "core/logging.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/navigator.h"
#include "services/network/network_service.h"
#include "services/sync/sync_service.h"

namespace {
const QColor kAmber(0xF5, 0x9E, 0x0B);
const QColor kSkyBlue(0x0E, 0xA5, 0xE9);
const QColor kBrand(0x63, 0x66, 0xF1);
const QColor kGreen(0x10, 0xB9, 0x81);
const QString kComplete = QStringLiteral("مكتمل");
}  // namespace

SyncIndicatorState::SyncIndicatorState(SyncService* sync, NetworkService* network, Navigator* navigator,
                                       QObject* parent)
    : QObject(parent), m_sync(sync), m_network(network), m_navigator(navigator) {
  if (m_sync) {
    connect(m_sync, &SyncService::pendingCountChanged, this, &SyncIndicatorState::redraw);
    connect(m_sync, &SyncService::failedCountChanged, this, &SyncIndicatorState::redraw);
    connect(m_sync, &SyncService::isSyncingChanged, this, &SyncIndicatorState::redraw);
    connect(m_sync, &SyncService::syncStatusChanged, this, &SyncIndicatorState::redraw);
  }
  // Needed for the first look, as the signals only tell of later changes. Without an engine both
  // counts are 0 and nothing spins, which gives the synced look.
  redraw();
}

void SyncIndicatorState::redraw() {
  m_pending = m_sync ? m_sync->pendingCount() : 0;
  m_failed = m_sync ? m_sync->failedCount() : 0;
  m_look = SyncIndicatorLook::of(m_pending, m_failed, m_sync && m_sync->isSyncing(),
                                 m_sync ? m_sync->syncStatus() : SyncService::kReadyStatus);
  emit lookChanged();
}

QCoro::Task<void> SyncIndicatorState::tapped() {
  const AliveGuard self(this);
  // Decided before the network is asked, so the failed operations can be opened offline as well.
  if (m_failed > 0) {
    if (m_navigator) m_navigator->showBottomSheet(kSheet);
    co_return;
  }
  // Copied before the wait: a redraw() while online() is pending may change the members, and the
  // messages below should match what was on screen at the tap.
  const int pending = m_pending;
  const bool wasSyncing = m_look.spinning;
  const bool inReach = co_await online();
  if (!self) co_return;
  if (!inReach) {
    say(QStringLiteral("بدون إنترنت"),
        pending < 1 ? QStringLiteral("أنت الآن في وضع عدم الاتصال.")
                    : QStringLiteral("لا يمكن المزامنة الآن. يوجد %1 عملية بانتظار الاتصال بالإنترنت.").arg(pending),
        kAmber);
    co_return;
  }
  // A tap during a cycle only gets this message and starts no second one. It comes after the
  // network check, so being offline is reported first.
  if (wasSyncing) {
    say(QStringLiteral("جاري المزامنة"), QStringLiteral("جاري مزامنة وتحديث البيانات مع السيرفر بالفعل..."), kSkyBlue,
        2000);
    co_return;
  }
  say(QStringLiteral("بدء المزامنة"),
      pending < 1 ? QStringLiteral("جاري تحديث البيانات والتحقق من السيرفر...")
                  : QStringLiteral("جاري رفع %1 عملية وتحديث البيانات...").arg(pending),
      kBrand, 2000);
  // The start message has already been shown at this point; without an engine the tap ends there.
  if (!m_sync) co_return;
  co_await m_sync->syncNow();
  if (self && nothingLeft()) say(kComplete, QStringLiteral("تمت المزامنة بنجاح — كافة بياناتك محدثة ✅"), kGreen, 2000);
}

QCoro::Task<void> SyncIndicatorState::longPressed() {
  const AliveGuard self(this);
  // These two cases end without a message. longPressEnabled() covers only the spinning one, so the
  // failed case has to be caught here.
  if (m_look.spinning || m_failed > 0) co_return;
  const bool inReach = co_await online();
  // Unlike a tap, a long press that finds the backend out of reach says nothing.
  if (!self || !inReach) co_return;
  say(QStringLiteral("مزامنة شاملة 🔄"), QStringLiteral("جاري سحب وتحديث كافة الجداول والمخازن بالكامل من السيرفر..."),
      kSkyBlue);
  if (!m_sync) co_return;
  co_await m_sync->syncNow(true);
  if (self && nothingLeft())
    say(kComplete, QStringLiteral("تمت المزامنة الشاملة بنجاح — كافة البيانات مطابقة للسيرفر 100% ✅"), kGreen, 2000);
}

QCoro::Task<bool> SyncIndicatorState::online() {
  // A network service that reports a connection is believed at once; the awaited check runs only
  // when it reports none.
  if (!m_network || m_network->isConnected()) co_return true;
  co_return co_await m_network->checkRealConnection(true);
}

void SyncIndicatorState::say(const QString& title, const QString& message, QColor colour, int durationMs) {
  if (m_navigator)
    m_navigator->showSnackbar(
        SnackbarRequest{title, message, SnackbarRequest::Tone::Info, durationMs, false, false, colour});
}

bool SyncIndicatorState::nothingLeft() const {
  // Reads the engine rather than m_pending and m_failed, so it judges the state after the cycle.
  // With the engine gone it is false, and no success is announced.
  return m_sync && m_sync->failedCount() == 0 && m_sync->pendingCount() == 0;
}

void SyncIndicatorState::tap() {
  detach(tapped(), lcUi(), QStringLiteral("The sync indicator's tap"));
}

void SyncIndicatorState::longPress() {
  detach(longPressed(), lcUi(), QStringLiteral("The sync indicator's long press"));
}
