#pragma once

#include <QDeadlineTimer>
#include <QImage>
#include <QQuickWindow>
#include <QTest>
#include <utility>

// The window's picture once it stands still (two grabs a moment apart alike), so that no colour, slide or fade that
// is still running shows half-way; null when it never stands still within five seconds.
inline QImage stillPicture(QQuickWindow* window) {
  QImage image = window->grabWindow();
  const QDeadlineTimer deadline(5000);
  for (QImage before; image != before;) {
    if (deadline.hasExpired()) {
      qWarning("The window never stood still for its picture");
      return {};
    }
    QTest::qWait(50);
    before = std::exchange(image, window->grabWindow());
  }
  return image;
}
