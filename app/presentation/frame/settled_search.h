#pragma once

#include <QString>
#include <chrono>
#include <functional>

#include "app_export.h"

class QObject;

// A search typed into a list: the list is narrowed once the typing settles, kDelay after the last change, rather
// than on every key.
class APP_EXPORT SettledSearch {
 public:
  static constexpr std::chrono::milliseconds kDelay{300};

  // Nothing runs once `context` is gone.
  SettledSearch(QObject* context, std::function<void()> settled);

  const QString& text() const { return m_text; }
  // False when `text` is the text kept already; else keeps it and waits again, so only the last change of a burst
  // runs `settled`.
  bool change(const QString& text);
  // Empties the text; a change still waiting is dropped.
  void clear();

 private:
  QObject* m_context;
  std::function<void()> m_settled;
  QString m_text;
  int m_run = 0;
};
