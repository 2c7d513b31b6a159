#pragma once

#include <QString>

// The mails the auth service would send (confirmation and recovery links), one JSON object per line in a file of
// the data folder, for tests and developers to read. Nothing leaves the machine.
class MailOutbox {
 public:
  explicit MailOutbox(QString path);
  void send(const QString& type, const QString& email, const QString& link) const;

 private:
  QString m_path;
};
