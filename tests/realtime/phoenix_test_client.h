#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <QWebSocket>
#include <functional>

// A websocket client that speaks the channel protocol frame by frame and keeps every frame it receives, so a test
// can wait for one or check that none came.
class PhoenixTestClient {
 public:
  using Match = std::function<bool(const QJsonObject& frame)>;

  // Opens /realtime/v1/websocket with the project key; false when the socket did not connect.
  bool open(const QUrl& serverBase, const QByteArray& apiKey);
  QString send(const QString& topic, const QString& event, const QJsonObject& payload, const QString& joinRef = {});
  // Joins with the given change feeds; returns the join's ref.
  QString join(const QString& topic, const QByteArray& accessToken, const QJsonArray& postgresChanges = {});
  QString broadcast(const QString& topic, const QString& joinRef, const QString& event, const QJsonObject& payload);

  // Waits up to timeoutMs for a frame that matches; returns it, or an empty object.
  QJsonObject waitFor(const Match& match, int timeoutMs = 2000);
  QJsonObject waitForReply(const QString& ref, int timeoutMs = 2000);
  bool received(const Match& match) const;
  qsizetype count(const Match& match) const;
  void clear() { m_frames.clear(); }

  static Match event(const QString& topic, const QString& event);

 private:
  QWebSocket m_socket;
  QList<QJsonObject> m_frames;
  int m_ref = 0;
};
