#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <functional>

#include "app_export.h"

// The keyboard's rules over the navigator's routes, so that every screen, sheet and dialog can be worked without a
// pointer: a route that opens takes the focus into its first text field, its text selected (into itself when it has
// none), and a route
// that is on top again takes it back where it was; Tab and Shift+Tab go round the top route's controls in reading
// order and never leave it; Enter on a focused button presses it as Space does; and the focused control is scrolled
// into view.
class APP_EXPORT KeyboardFocus : public QObject {
  Q_OBJECT

 public:
  // `topRoute` names the route the keys belong to (none: the home screen's own chain applies).
  explicit KeyboardFocus(std::function<QQuickItem*()> topRoute, QObject* parent = nullptr);

  // The keys of the window that shows `layer` (the routes' layer), also once it is put into one.
  void watch(QQuickItem* layer);
  // The route just shown, or on top again: the focus goes in (where it last was in it) unless something inside it
  // has taken it already.
  void enter(QQuickItem* route);

  // The next (or, backwards, the previous) control of the chain inside `route` after `from`, going round; none
  // when the route has no control that takes the focus by Tab.
  static QQuickItem* nextInside(QQuickItem* route, QQuickItem* from, bool forward);
  static QQuickItem* firstField(QQuickItem* route);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watchWindow(QQuickWindow* window);
  void focusChanged();
  void scrollIntoView(QQuickItem* item);

  std::function<QQuickItem*()> m_topRoute;
  QPointer<QQuickItem> m_layer;
  QPointer<QQuickWindow> m_window;
  // The last control focused in each route, so that closing a route above it gives the focus back there.
  QList<std::pair<QPointer<QQuickItem>, QPointer<QQuickItem>>> m_lastFocus;
};
