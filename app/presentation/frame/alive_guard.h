#pragma once

#include <QObject>
#include <QPointer>

// What a coroutine of a screen's object (a controller, a view state, a sheet's form) holds across its awaits: whether
// that object still exists. A screen, sheet or dialog may be closed, and its objects deleted, while one of their
// coroutines waits on a write, a read or a question; after each await the coroutine asks its guard before it touches
// a member, and ends without touching any when the object is gone. What the coroutine needs of its object after the
// object may be gone (a service it hands the result to) it copies before the await.
class AliveGuard {
 public:
  explicit AliveGuard(const QObject* object) : m_object(object) {}

  explicit operator bool() const { return !m_object.isNull(); }

 private:
  QPointer<const QObject> m_object;
};
