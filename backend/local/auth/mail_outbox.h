#pragma once

#include <QString>
#include <mutex>

// The mails the auth service would send (confirmation and recovery links), one JSON object per line in a file of
// the data folder, for tests and developers to read. Nothing leaves the machine. Requests served at once write
// their lines one after the other.
class MailOutbox {
 public:
  explicit MailOutbox(QString path);
  void send(const QString& type, const QString& email, const QString& link) const;

 private:
  QString m_path;
  mutable std::mutex m_mutex;
};
