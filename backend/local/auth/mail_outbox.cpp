/*
 * Appends every mail to the outbox file as one line of JSON. The file is opened and closed again
 * within each send, under the mutex, and a send throws when it cannot be opened.
 */
#include "auth/mail_outbox.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

MailOutbox::MailOutbox(QString path) : m_path(std::move(path)) {}

void MailOutbox::send(const QString& type, const QString& email, const QString& link) const {
  const std::lock_guard lock(m_mutex);
  QFile file(m_path);
  if (!file.open(QIODevice::Append)) throw std::runtime_error("cannot write the mail outbox " + m_path.toStdString());
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const QJsonObject mail{{QStringLiteral("type"), type},
                         {QStringLiteral("email"), email},
                         {QStringLiteral("link"), link},
                         {QStringLiteral("sent_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
  // Compact JSON escapes line breaks inside strings, so a mail cannot spill over its line.
  file.write(QJsonDocument(mail).toJson(QJsonDocument::Compact) + '\n');
}
