#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

#include "app_export.h"
#include "data/database/live_tables.h"
#include "services/sync/operation_sender.h"
#include "services/sync/push_failure.h"

class AuthService;
class BackendClient;
class EchoMemory;
class LocalDbService;

// One push of the sync queue to the backend: every unsynced operation, one request at a time, the master tables'
// operations first (with the warehouse rows' stock deltas, each after its product's), each group in queue order. See
// SyncService::pushPendingOperations for what it promises.
class APP_EXPORT QueuePush : public QObject {
  Q_OBJECT

 public:
  // After every kPauseEvery-th position of the walk that sent something, the push waits `pause` (kPause unless
  // set), so that a long queue leaves the backend room for other devices.
  static constexpr int kPauseEvery = 50;
  static constexpr std::chrono::milliseconds kPause{300};

  QueuePush(LocalDbService& localDb, BackendClient& client, AuthService& auth, EchoMemory& echoes,
            QObject* parent = nullptr);

  QCoro::Task<QStringList> run();
  void setPause(std::chrono::milliseconds pause) { m_pause = pause; }

  // The operations of a queue in the order they are sent.
  static QList<SyncQueueData> inSendingOrder(QList<SyncQueueData> operations);

 private:
  // One operation sent, with at most one renewal of the session when the token is refused as expired.
  struct Attempt {
    std::optional<QString> backendId;  // delivered, under this id
    std::optional<PushFailure> failure;
    bool stopWalk = false;  // the session ended or could not be renewed: the rest waits for a later push
  };
  QCoro::Task<Attempt> attempt(OperationSender sender, SyncQueueData operation);
  QCoro::Task<bool> renewSession();

  LocalDbService& m_localDb;
  BackendClient& m_client;
  AuthService& m_auth;
  EchoMemory& m_echoes;
  std::chrono::milliseconds m_pause = kPause;
  bool m_running = false;
};
