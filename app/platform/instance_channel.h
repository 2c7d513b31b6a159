#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include "app_export.h"

class QLocalServer;
class QLocalSocket;

// One running program per data folder. Two programs on one store would each keep their own memory copies of its
// tables and write over each other's changes, so the first start holds a lock file in the folder and listens on a
// local socket named after the folder; a later start hands its command-line arguments over that socket and ends
// before it opens anything. The running program hears of them through argumentsReceived (its window comes forward,
// and a link the later start was given reaches it there).
//
// The socket lives in the user's private runtime folder (a named pipe on Windows) and accepts only the same user.
// A lock left by a program that crashed is taken over: a lock counts only while its process lives.
class APP_EXPORT InstanceChannel : public QObject {
  Q_OBJECT

 public:
  enum class Claim {
    First,       // this process is the program for the folder: go on starting
    HandedOver,  // another one runs there and took the arguments: end now
    NoAnswer,    // another one holds the folder but did not answer: end now, without touching the store
  };
  // A message is one line: the arguments as a compact JSON array of texts. The answer is the line "ok".
  static constexpr qsizetype kMaxMessageBytes = 64 * 1024;
  static constexpr int kAnswerTimeoutMs = 5000;

  explicit InstanceChannel(const QString& dataFolder, QObject* parent = nullptr);
  ~InstanceChannel() override;

  // Becomes the program for the folder, or hands `arguments` (without the program path) to the one running there.
  Claim claim(const QStringList& arguments);

  // The local socket's name: the same for every start on the same folder by the same user.
  const QString& serverName() const { return m_serverName; }

 signals:
  // A later start on the same folder ended and handed over its arguments.
  void argumentsReceived(const QStringList& arguments);

 private:
  void listen();
  void readHandOver(QLocalSocket* socket);
  bool handOver(const QStringList& arguments) const;

  QString m_dataFolder;
  QString m_serverName;
  QLockFile m_lock;
  QLocalServer* m_server = nullptr;
};
