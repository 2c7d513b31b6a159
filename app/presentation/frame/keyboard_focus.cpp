/*
 * Keeps the keyboard focus within the top route by filtering its window's key presses and
 * following its focus changes. watch leads from a layer to its window, and watchWindow attaches
 * the event filter and the focus signal there; until then enter does nothing. Each focus change
 * inside the top route is noted in m_lastFocus, which enter reads to give the focus back. Tab
 * moves through nextInside, and the resulting focus change then scrolls the control into view.
 */
#include "presentation/frame/keyboard_focus.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <algorithm>

namespace {
// The chain runs through the whole window; a window holds far fewer controls than this.
constexpr int kMaxSteps = 10000;
constexpr double kScrollMargin = 12;

bool inside(QQuickItem* route, QQuickItem* item) {
  return item && (item == route || route->isAncestorOf(item));
}

// A popup's items (a combo box's list, a menu) live in the window's overlay and keep their own keys.
bool inPopup(QQuickItem* item) {
  // The Qt Quick classes behind these items are private, so they are recognised by class name.
  for (QQuickItem* up = item; up; up = up->parentItem())
    if (up->inherits("QQuickOverlay") || up->inherits("QQuickPopupItem")) return true;
  return false;
}

bool isField(QQuickItem* item) {
  return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}
}  // namespace

KeyboardFocus::KeyboardFocus(std::function<QQuickItem*()> topRoute, QObject* parent)
    : QObject(parent), m_topRoute(std::move(topRoute)) {}

void KeyboardFocus::watch(QQuickItem* layer) {
  // Without this a former layer that changes its window would still switch the watched one.
  if (m_layer) disconnect(m_layer, nullptr, this, nullptr);
  m_layer = layer;
  if (m_layer) connect(m_layer, &QQuickItem::windowChanged, this, &KeyboardFocus::watchWindow);
  // A layer already in a window sends no windowChanged for it, so the present window is taken
  // here.
  watchWindow(m_layer ? m_layer->window() : nullptr);
}

void KeyboardFocus::watchWindow(QQuickWindow* window) {
  // Connecting the same window twice would run focusChanged twice for each change.
  if (m_window == window) return;
  if (m_window) {
    m_window->removeEventFilter(this);
    disconnect(m_window, nullptr, this, nullptr);
  }
  m_window = window;
  if (!m_window) return;
  m_window->installEventFilter(this);
  connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &KeyboardFocus::focusChanged);
}

QQuickItem* KeyboardFocus::nextInside(QQuickItem* route, QQuickItem* from, bool forward) {
  // With the focus outside the route, or nowhere, the walk starts from the route itself.
  QQuickItem* const start = inside(route, from) ? from : route;
  QQuickItem* item = start;
  for (int step = 0; step < kMaxSteps; ++step) {
    item = item->nextItemInFocusChain(forward);
    if (!item) return nullptr;
    // The walk has come full circle: a sole control keeps the focus, while a start from the bare
    // route found none.
    if (item == start) return start != route && start->activeFocusOnTab() ? start : nullptr;
    // Items outside are stepped over: in a chain X, A, B with only A and B in the route, forward
    // from B passes X and gives A.
    if (item != route && route->isAncestorOf(item)) return item;
  }
  return nullptr;
}

// In tree order, into lists and other focus scopes too (a list's header may hold the search).
QQuickItem* KeyboardFocus::firstField(QQuickItem* route) {
  for (QQuickItem* child : route->childItems()) {
    // Hiding or disabling an item does the same to its children, so the whole branch is skipped.
    if (!child->isVisible() || !child->isEnabled()) continue;
    if (isField(child) && child->activeFocusOnTab()) return child;
    if (QQuickItem* found = firstField(child)) return found;
  }
  return nullptr;
}

void KeyboardFocus::enter(QQuickItem* route) {
  if (!route || !m_window || inside(route, m_window->activeFocusItem())) return;
  // A remembered control counts only while it still exists, is usable and lies in the route;
  // otherwise the first field is taken.
  for (const auto& [shown, last] : std::as_const(m_lastFocus)) {
    if (shown == route && last && last->isVisible() && last->isEnabled() && inside(route, last)) {
      last->forceActiveFocus(Qt::OtherFocusReason);
      return;
    }
  }
  QQuickItem* field = firstField(route);
  (field ? field : route)->forceActiveFocus(Qt::OtherFocusReason);
  // What the field holds already is selected, so that typing replaces it.
  if (field) QMetaObject::invokeMethod(field, "selectAll");
}

void KeyboardFocus::focusChanged() {
  QQuickItem* item = m_window ? m_window->activeFocusItem() : nullptr;
  if (!item) return;
  // Entries of destroyed routes have a null pointer by now and are dropped, so the list does not
  // grow with each closed route.
  m_lastFocus.removeIf([](const auto& entry) { return entry.first.isNull(); });
  // Focus outside the top route is not noted, so it cannot replace a route's remembered control.
  if (QQuickItem* route = m_topRoute(); route && inside(route, item)) {
    const auto known = std::find_if(m_lastFocus.begin(), m_lastFocus.end(),
                                    [route](const auto& entry) { return entry.first == route; });
    if (known != m_lastFocus.end())
      known->second = item;
    else
      m_lastFocus.emplaceBack(route, item);
  }
  scrollIntoView(item);
}

bool KeyboardFocus::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_window || event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  QQuickItem* focused = m_window->activeFocusItem();
  // The keypad's Enter carries KeypadModifier and backward Tab carries Shift, so neither may count
  // as a modifier here. Shift+Enter therefore presses a button too.
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);

  const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
  if (tab && modifiers == Qt::NoModifier) {
    QQuickItem* route = m_topRoute();
    if (!route || (focused && !inside(route, focused) && inPopup(focused))) return false;
    const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
    if (QQuickItem* next = nextInside(route, focused, forward))
      next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Consumed even when no control was found, or Qt's own Tab handling could carry the focus out
    // of the route.
    return true;
  }

  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  // Repeats of a held Enter are left out, so holding it does not click again and again.
  if (enter && modifiers == Qt::NoModifier && !key->isAutoRepeat() && focused &&
      focused->inherits("QQuickAbstractButton") && focused->activeFocusOnTab() && focused->isEnabled()) {
    // A button takes Space as its key; Enter presses it the same way, so it is pressed, released and clicked.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // Sent to the button itself, not to the window, so these events do not pass through this
    // filter again.
    QCoreApplication::sendEvent(focused, &press);
    QCoreApplication::sendEvent(focused, &release);
    return true;
  }
  return false;
}

void KeyboardFocus::scrollIntoView(QQuickItem* item) {
  // Goes on past the first flickable, so nested ones are each scrolled, the innermost first.
  for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
    if (!up->inherits("QQuickFlickable")) continue;
    auto* content = up->property("contentItem").value<QQuickItem*>();
    if (!content) continue;
    const double top = item->mapToItem(content, QPointF(0, 0)).y();
    const double bottom = top + item->height();
    const double shown = up->property("contentY").toDouble();
    const double height = up->height();
    // In a view 400 high at contentY 100, a control from 480 to 520 ends below 500, so contentY
    // becomes 520 - 400 + 12 = 132.
    double wanted = shown;
    if (top < shown)
      wanted = top - kScrollMargin;
    else if (bottom > shown + height)
      wanted = bottom - height + kScrollMargin;
    if (wanted == shown) continue;
    // Content shorter than the view gives 0 here, which keeps the clamp's bounds in order and the
    // view at its start.
    const double most = std::max(0.0, up->property("contentHeight").toDouble() - height);
    up->setProperty("contentY", std::clamp(wanted, 0.0, most));
  }
}
