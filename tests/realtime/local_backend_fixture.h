#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

class QNetworkReply;

// A throwaway local backend for one test program: its own database cluster and server on a free loopback port,
// started through scripts/backend and stopped with the fixture.
class LocalBackendFixture {
 public:
  struct Reply {
    int status = 0;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QJsonObject json() const;
  };
  struct Session {
    QString userId;
    QByteArray accessToken;
  };

  LocalBackendFixture() = default;
  ~LocalBackendFixture();

  // Returns an empty text when running, else what went wrong.
  QString start();
  QUrl url(const QString& pathAndQuery) const;
  const QByteArray& anonKey() const { return m_anonKey; }
  const QByteArray& serviceKey() const { return m_serviceKey; }

  Reply request(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {},
                const QList<QPair<QByteArray, QByteArray>>& headers = {}, const QByteArray& bearer = {});
  // A plain GET with no key and no token, as an image loader sends it.
  Reply fetch(const QString& pathAndQuery);
  // Signs up (the server confirms at once) and returns the new account's session.
  Session signUp(const QString& email, const QString& password);
  Session signIn(const QString& email, const QString& password);

 private:
  QString runScript(const QString& command);
  Reply finish(QNetworkReply* reply);

  QTemporaryDir m_dir{QStringLiteral("/tmp/zelmora-rt-XXXXXX")};
  quint16 m_port = 0;
  bool m_started = false;
  QByteArray m_anonKey;
  QByteArray m_serviceKey;
  QNetworkAccessManager m_network;
};
