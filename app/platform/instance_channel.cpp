#include "platform/instance_channel.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include "core/logging.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

constexpr auto kLockFileName = "zelmora.instance.lock";
constexpr QByteArrayView kAnswer = "ok";

QString serverNameFor(const QString& dataFolder) {
  QDir().mkpath(dataFolder);  // a folder has a canonical path only once it exists
  QString folder = QFileInfo(dataFolder).canonicalFilePath();
  if (folder.isEmpty()) folder = QDir(dataFolder).absolutePath();
#ifdef Q_OS_WIN
  folder = folder.toLower();  // one folder, however its letters are written
#endif
  const QByteArray digest = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
  const QString name = QStringLiteral("zelmora-pro-") + QString::fromLatin1(digest);
#ifdef Q_OS_WIN
  return name;
#else
  // In the user's private runtime folder, where no other user can put a socket of the same name first.
  return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).filePath(name);
#endif
}

QByteArray compactJson(const QStringList& arguments) {
  return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
}

}  // namespace

InstanceChannel::InstanceChannel(const QString& dataFolder, QObject* parent)
    : QObject(parent),
      m_dataFolder(dataFolder),
      m_serverName(serverNameFor(dataFolder)),
      m_lock(QDir(dataFolder).filePath(QString::fromLatin1(kLockFileName))) {
  m_lock.setStaleLockTime(0);  // stale only when the process that took it is gone, however long it has run
}

InstanceChannel::~InstanceChannel() = default;

InstanceChannel::Claim InstanceChannel::claim(const QStringList& arguments) {
  if (m_lock.tryLock(0)) {
    listen();
    return Claim::First;
  }
  if (m_lock.error() != QLockFile::LockFailedError) {
    // A folder that cannot hold the lock cannot hold the store either; the store's own errors say so to the user.
    qCWarning(lcHost()).noquote() << "[InstanceChannel]"
                                  << "The data folder cannot hold the instance lock; starting anyway:"
                                  << m_lock.fileName();
    return Claim::First;
  }
  if (handOver(arguments)) {
    qCInfo(lcHost()).noquote() << "[InstanceChannel]"
                               << "The program already runs on" << m_dataFolder << "and took this start's arguments";
    return Claim::HandedOver;
  }
  qCWarning(lcHost()).noquote() << "[InstanceChannel]"
                                << "Another start holds" << m_dataFolder << "but did not answer";
  return Claim::NoAnswer;
}

void InstanceChannel::listen() {
  // A socket left by a start that crashed; holding the lock, this process is the only one that may use the name.
  QLocalServer::removeServer(m_serverName);
  m_server = new QLocalServer(this);
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  connect(m_server, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) readHandOver(socket);
  });
  if (!m_server->listen(m_serverName))
    qCWarning(lcHost()).noquote() << "[InstanceChannel]"
                                  << "Later starts cannot reach this one:" << m_server->errorString();
}

void InstanceChannel::readHandOver(QLocalSocket* socket) {
  connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  // A start that stalls halfway, or a peer that sends something else, is dropped.
  const auto drop = [socket] {
    socket->abort();
    socket->deleteLater();
  };
  QTimer::singleShot(kAnswerTimeoutMs, socket, drop);
  connect(socket, &QLocalSocket::readyRead, this, [this, socket, drop] {
    if (!socket->canReadLine()) {
      if (socket->bytesAvailable() > kMaxMessageBytes) drop();
      return;
    }
    const QJsonDocument message = QJsonDocument::fromJson(socket->readLine(kMaxMessageBytes + 1));
    if (!message.isArray()) return drop();
    QStringList arguments;
    for (const QJsonValue& value : message.array()) {
      if (!value.isString()) return drop();
      arguments << value.toString();
    }
    socket->write(kAnswer.toByteArray() + '\n');
    socket->disconnectFromServer();
    // Debug only: the arguments can carry a sign-in link.
    qCDebug(lcHost()).noquote() << "[InstanceChannel]"
                                << "A later start handed over its arguments"
                                << QString::fromUtf8(compactJson(arguments));
    emit argumentsReceived(arguments);
  });
}

bool InstanceChannel::handOver(const QStringList& arguments) const {
#ifdef Q_OS_WIN
  AllowSetForegroundWindow(ASFW_ANY);  // lets the running program put its window in front of this start's
#endif
  const QDeadlineTimer deadline(kAnswerTimeoutMs);
  QLocalSocket socket;
  // The running program may have taken the lock a moment before it listens.
  for (;;) {
    socket.connectToServer(m_serverName);
    if (socket.waitForConnected(int(deadline.remainingTime()))) break;
    if (deadline.hasExpired()) return false;
    QThread::msleep(50);
  }
  socket.write(compactJson(arguments) + '\n');
  socket.flush();
  if (socket.bytesToWrite() > 0 && !socket.waitForBytesWritten(int(deadline.remainingTime()))) return false;
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(int(deadline.remainingTime()))) return false;
  }
  return socket.readLine().trimmed() == kAnswer;
}
