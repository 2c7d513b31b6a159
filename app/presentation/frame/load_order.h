#pragma once

// The one rule for overlapping loads of a controller (realtime news, writers and the sync engine each start one): a
// load takes a ticket when it starts and lays out its result only when no load started after it has done so already,
// so an older result never overwrites a newer one.
class LoadOrder {
 public:
  int begin() { return ++m_started; }
  // Whether the load of `ticket` may lay out its result; the ones older than it may not any more.
  bool accept(int ticket) {
    if (ticket <= m_shown) return false;
    m_shown = ticket;
    return true;
  }

 private:
  int m_started = 0;
  int m_shown = 0;
};
