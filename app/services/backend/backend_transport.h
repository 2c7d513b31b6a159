#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/errors.h"
#include "services/backend/supabase_config.h"

// One HTTP request to the backend. `path` and `query` are already encoded (RestEncoding); `bearer` empty sends the
// project key as the bearer, as an anonymous caller does.
struct BackendCall {
  QByteArray method = "GET";
  QString path;
  QString query;
  QByteArray body;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray bearer;
  // Milliseconds without any progress after which the request gives up (as unanswered); 0 keeps the transport's.
  int timeoutMs = 0;

  void addHeader(const QByteArray& name, const QByteArray& value) { headers.append(qMakePair(name, value)); }
};

struct APP_EXPORT BackendReply {
  int status = 0;
  QByteArray body;
  QHash<QByteArray, QByteArray> headers;  // names in lower case

  // The body as JSON; null for an empty body.
  QJsonValue json() const;
};

// Sends requests to the project with its key and turns every refusal into a BackendError: the status and the
// answer's code, message, details and hint, whichever of the REST, authentication or storage shapes it has. A
// request that got no answer fails with status 0 and an Arabic message. With an invalid configuration nothing is
// sent and every request fails with BackendConfigurationError.
class APP_EXPORT BackendTransport : public QObject {
  Q_OBJECT

 public:
  static constexpr int kTimeoutMs = 30000;

  explicit BackendTransport(SupabaseConfig config, QObject* parent = nullptr);

  const SupabaseConfig& config() const { return m_config; }
  // Every request goes through this manager; diagnostics and tests may watch its `finished` signal.
  QNetworkAccessManager* network() { return &m_network; }

  QCoro::Task<BackendReply> send(BackendCall call);
  // Throws the configuration error when the configuration is invalid.
  void requireConfiguration() const;

  // The error an answer with a status outside 2xx stands for.
  static BackendError errorFrom(const BackendReply& reply);

  // How far the backend's clock is ahead of this device's (Clock), in milliseconds, from the `Date` header of the
  // last answer that had one (to the second); none before such an answer.
  std::optional<qint64> serverClockOffsetMs() const { return m_serverClockOffsetMs; }

 private:
  void noteServerDate(const QByteArray& date);

  SupabaseConfig m_config;
  QNetworkAccessManager m_network;
  std::optional<qint64> m_serverClockOffsetMs;
};
