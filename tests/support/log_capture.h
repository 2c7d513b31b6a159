#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

// Collects every log line written while it lives, from any thread (the database writes its opening lines on the
// worker thread).
class LogCapture {
 public:
  LogCapture() { s_previous = qInstallMessageHandler(&LogCapture::handle); }
  ~LogCapture() {
    qInstallMessageHandler(s_previous);
    QMutexLocker lock(&s_mutex);
    s_lines.clear();
  }

  QStringList lines() const {
    QMutexLocker lock(&s_mutex);
    return s_lines;
  }
  QStringList linesStartingWith(const QString& prefix) const {
    QStringList found;
    for (const QString& line : lines()) {
      if (line.startsWith(prefix)) found << line;
    }
    return found;
  }

 private:
  static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
    QMutexLocker lock(&s_mutex);
    s_lines << message;
  }

  static inline QtMessageHandler s_previous = nullptr;
  static inline QMutex s_mutex;
  static inline QStringList s_lines;
};
