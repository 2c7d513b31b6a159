/*
 * Debounces typed text: change and clear both raise a run number, and a timer calls back only if
 * its own number is still current.
 */
#include "presentation/frame/settled_search.h"

#include "core/clock.h"

SettledSearch::SettledSearch(QObject* context, std::function<void()> settled)
    : m_context(context), m_settled(std::move(settled)) {}

bool SettledSearch::change(const QString& text) {
  if (text == m_text) return false;
  m_text = text;
  const int run = ++m_run;
  Clock::singleShot(kDelay, m_context, [this, run] {
    if (run == m_run) m_settled();
  });
  return true;
}

void SettledSearch::clear() {
  m_text.clear();
  ++m_run;
}
