/*
 * Keeps the stack of open routes and the queue of snackbars, and builds their QML views in the
 * layers handed over by attach; before that call, routes are refused and snackbars wait. A route
 * comes in through open, which creates its item, appends it to m_routes and gives it the keyboard,
 * and leaves through closeRoute, which passes its result on. An awaited route also carries a
 * RouteClosing whose signal resumes the coroutine. Items are held by QPointer because a view can
 * be destroyed without closeRoute, so an entry may be null until dropClosedRoutes removes it.
 */
#include "presentation/frame/navigator.h"

#include <QCoroSignal>
#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

#include "core/clock.h"
#include "core/logging.h"
#include "presentation/frame/keyboard_focus.h"
#include "presentation/frame/view_files.h"

namespace {
// A name of the module's views, or a file's address.
QUrl viewUrl(const QString& view) {
  // A colon marks an address: "Snackbar" is looked up among the module's views, while
  // "qrc:/a/B.qml" is taken as it stands.
  return view.contains(QLatin1Char(':')) ? QUrl(view) : moduleViewUrl(view);
}

QColor toneColour(SnackbarRequest::Tone tone) {
  switch (tone) {
    case SnackbarRequest::Tone::Success:
      return QColor(0x10, 0xB9, 0x81);
    case SnackbarRequest::Tone::Error:
      return QColor(0xE5, 0x39, 0x35);
    case SnackbarRequest::Tone::Warning:
      return QColor(0xFB, 0x8C, 0x00);
    case SnackbarRequest::Tone::Info:
      return QColor(0x63, 0x66, 0xF1);
  }
  return {};
}

// Material icon code points, one per tone.
QString toneIcon(SnackbarRequest::Tone tone) {
  switch (tone) {
    case SnackbarRequest::Tone::Success:
      return QStringLiteral("\ue86c");
    case SnackbarRequest::Tone::Error:
      return QStringLiteral("\ue000");
    case SnackbarRequest::Tone::Warning:
      return QStringLiteral("\ue002");
    case SnackbarRequest::Tone::Info:
      return QStringLiteral("\ue88e");
  }
  return {};
}

// An unknown name falls through to Info, so a misspelt tone from QML still shows its message.
SnackbarRequest::Tone toneNamed(const QString& name) {
  if (name == QLatin1String("success")) return SnackbarRequest::Tone::Success;
  if (name == QLatin1String("error")) return SnackbarRequest::Tone::Error;
  if (name == QLatin1String("warning")) return SnackbarRequest::Tone::Warning;
  return SnackbarRequest::Tone::Info;
}

// Makes the item cover its layer and follow its size. The item is the context of both connections,
// so they end with it and never touch a destroyed view.
void fill(QQuickItem* item, QQuickItem* layer) {
  item->setParentItem(layer);
  item->setSize(layer->size());
  QObject::connect(layer, &QQuickItem::widthChanged, item, [item, layer] { item->setWidth(layer->width()); });
  QObject::connect(layer, &QQuickItem::heightChanged, item, [item, layer] { item->setHeight(layer->height()); });
}
}  // namespace

// One awaited route's closing. Each awaited route has its own, which answers once: a coroutine never hears another
// route's closing, and when several routes close at once (a pop to the root) no answer is queued for an awaiter
// that has already finished.
class RouteClosing : public QObject {
  Q_OBJECT

 signals:
  void closed(const QVariant& result);
};

Navigator::Navigator(QObject* parent)
    : QObject(parent), m_keys(new KeyboardFocus([this] { return topRoute(); }, this)) {}

Navigator::~Navigator() = default;

// Can be called again for a new frame. The route list is emptied before anyone is answered, so
// whatever an answer sets off finds no former route in it.
void Navigator::attach(QQuickItem* homeLayer, QQuickItem* routeLayer, QQuickItem* snackbarLayer) {
  m_homeLayer = homeLayer;
  m_routeLayer = routeLayer;
  m_snackbarLayer = snackbarLayer;
  m_keys->watch(routeLayer);
  // Routes of a former frame are gone with it; whoever awaits one hears that it closed.
  for (const Route& route : std::exchange(m_routes, {})) answer(route, {});
  // Messages still waiting, also those queued before the first attach, are dropped rather than
  // shown in the new frame.
  m_waiting.clear();
  m_snackbar = nullptr;
  emit attached();
  emit routesChanged();
  emit snackbarChanged();
}

void Navigator::push(const QString& view, const QVariantMap& properties) {
  open(RouteKind::Screen, view, properties);
}

void Navigator::pushScreen(const QString& view, const QVariantMap& properties) {
  open(RouteKind::Screen, view, properties);
}

void Navigator::pushScreenOrPlaceholder(const QString& view, const QString& title) {
  if (moduleViewUrl(view).isEmpty())
    pushScreen(QStringLiteral("ScreenPlaceholder"),
               {{QStringLiteral("name"), title}, {QStringLiteral("closable"), true}});
  else
    pushScreen(view);
}

void Navigator::showDialog(const QString& view, const QVariantMap& properties) {
  open(RouteKind::Dialog, view, properties);
}

void Navigator::showBottomSheet(const QString& view, const QVariantMap& properties) {
  open(RouteKind::Sheet, view, properties);
}

QCoro::Task<QVariant> Navigator::openDialog(QString view, QVariantMap properties) {
  return openForResult(RouteKind::Dialog, std::move(view), std::move(properties));
}

QCoro::Task<QVariant> Navigator::openBottomSheet(QString view, QVariantMap properties) {
  return openForResult(RouteKind::Sheet, std::move(view), std::move(properties));
}

// The view and properties are taken by value so that they live in the coroutine's frame. The task
// starts at once: the route is up when the call returns, awaited or not. A view that cannot be
// shown gives the same invalid value as a route closed without a result.
QCoro::Task<QVariant> Navigator::openForResult(RouteKind kind, QString view, QVariantMap properties) {
  if (!open(kind, view, properties)) co_return QVariant();
  // Owned by this frame, so an answer never reaches a finished awaiter; the route only points at it.
  const auto closing = std::make_unique<RouteClosing>();
  // open appended the route last and nothing suspends in between, so last() is this route as long
  // as no handler of routesChanged opens or closes one.
  m_routes.last().closing = closing.get();
  const QVariant result = co_await qCoro(closing.get(), &RouteClosing::closed);
  co_return result;
}

bool Navigator::open(RouteKind kind, const QString& view, const QVariantMap& properties) {
  if (!m_routeLayer) {
    qCWarning(lcUi()).noquote() << "[Navigator]"
                                << "Cannot show" << view << "before the root frame is attached";
    return false;
  }
  QQuickItem* item = create(viewUrl(view), properties, m_routeLayer);
  if (!item) return false;
  takeHover(item);
  // closeRequested is optional, so it is looked up before connecting. It is declared in QML and
  // has no C++ member to point at, hence the connection by signature; a signal with arguments does
  // not match.
  if (item->metaObject()->indexOfSignal("closeRequested()") >= 0)
    connect(item, SIGNAL(closeRequested()), this, SLOT(closeSender()));
  // Appended before the keyboard moves and routesChanged goes out, so that topRoute and depth
  // already count the new route.
  m_routes.append({kind, item});
  m_keys->enter(item);
  emit routesChanged();
  return true;
}

// A route takes the mouse's hover from what lies under it: a button of the screen below is no longer hovered, so its
// tooltip does not come up over the route. The tooltip it shows already goes at once, rather than fading out over the
// route for half a second (or staying, when the window hands out no new hover until the mouse moves).
void Navigator::takeHover(QQuickItem* route) {
  // Qt has no public C++ class for HoverHandler, so a one-line QML component makes it; appending
  // it to the route's data list attaches it as if the view had declared it.
  QQmlComponent component(qmlEngine(route));
  component.setData("import QtQuick\nHoverHandler { blocking: true }", QUrl());
  if (QObject* handler = component.create(qmlContext(route))) QQmlListReference(route, "data").append(handler);
  if (!route->window()) return;
  for (QQuickItem* layer : route->window()->contentItem()->childItems()) {
    // An open popup's visible item lies in the window's overlay, and the popup object is that
    // item's QObject parent. Both are recognised by class name.
    if (!layer->inherits("QQuickOverlay")) continue;
    for (QQuickItem* shown : layer->childItems()) {
      QObject* popup = shown->parent();
      if (!shown->isVisible() || !popup || !popup->inherits("QQuickToolTip")) continue;
      // Closed without its exit transition, which is put back for the next tooltip; one already fading is hidden.
      const QVariant exit = popup->property("exit");
      // A null value of the property's own type: without an exit transition, close takes effect at
      // once.
      popup->setProperty("exit", QVariant(exit.metaType()));
      QMetaObject::invokeMethod(popup, "close");
      popup->setProperty("exit", exit);
      shown->setVisible(false);
    }
  }
}

// Returns null and logs when the view cannot be made. The component must be ready right after
// construction, so an address that loads asynchronously counts as a failure. The properties are
// set before the view completes, so its completion handlers can read them.
QQuickItem* Navigator::create(const QUrl& url, const QVariantMap& properties, QQuickItem* layer) {
  QQmlEngine* engine = qmlEngine(layer);
  QQmlComponent component(engine, url);
  QObject* created =
      component.isReady() ? component.createWithInitialProperties(properties, qmlContext(layer)) : nullptr;
  auto* item = qobject_cast<QQuickItem*>(created);
  if (!item) {
    qCWarning(lcUi()).noquote() << "[Navigator]"
                                << "Cannot show" << url.toString() << component.errorString();
    delete created;
    return nullptr;
  }
  // The QObject parent, apart from the visual one set in fill: a view that nobody closes is
  // deleted with its layer.
  item->setParent(layer);
  // Adopted only once the view exists; after a failure, objects without a parent still belong to
  // the caller.
  for (const QVariant& value : properties) {
    if (QObject* object = value.value<QObject*>(); object && !object->parent()) object->setParent(item);
  }
  fill(item, layer);
  return item;
}

// Searches from the top down. With screen A, dialog B and dialog C open, C is found first, B is
// passed over as a dialog, and A is returned.
QQuickItem* Navigator::backdropOf(QQuickItem* route) const {
  // Below the route when it is among the routes; over all of them while it is being made.
  auto below =
      std::find_if(m_routes.crbegin(), m_routes.crend(), [route](const Route& open) { return open.item == route; });
  for (auto it = below == m_routes.crend() ? m_routes.crbegin() : std::next(below); it != m_routes.crend(); ++it)
    if (it->item && it->kind == RouteKind::Screen) return it->item;
  return m_homeLayer;
}

// sender() is set only while a signal is being delivered, so this works only as a slot. The route
// closes without a result.
void Navigator::closeSender() {
  closeRoute(qobject_cast<QQuickItem*>(sender()));
}

// With a snackbar up, the route stays open and the result is not used; a view that must deliver
// its result closes through closeRoute.
void Navigator::closeTopRoute(const QVariant& result) {
  if (m_snackbar) {
    dismissSnackbar();
    return;
  }
  dropClosedRoutes();
  if (!m_routes.isEmpty()) closeRoute(m_routes.last().item, result);
}

// Closes a route at any depth and leaves those above it open. A null item, or one no longer in the
// list, is ignored, so closing the same view twice answers once.
void Navigator::closeRoute(QQuickItem* route, const QVariant& result) {
  if (!route) return;
  for (qsizetype i = 0; i < m_routes.size(); ++i) {
    if (m_routes[i].item != route) continue;
    // Taken out first, so that topRoute, the listeners and the awaiter all see the list without
    // it.
    const Route closed = m_routes.takeAt(i);
    route->setVisible(false);
    // The call often comes from a handler of the view itself, which must not be destroyed while
    // its code runs; hiding it covers the time until then.
    route->deleteLater();
    m_keys->enter(topRoute());
    emit routesChanged();
    answer(closed, result);
    emit routeClosed(result);
    return;
  }
}

void Navigator::popToRoot() {
  // closeRoute ignores a null item, so without this sweep the entry of a destroyed view would keep
  // the loop below running for ever.
  dropClosedRoutes();
  while (!m_routes.isEmpty()) closeRoute(m_routes.last().item);
}

// Entries whose view was destroyed do not count here, though depth includes them until they are
// swept.
bool Navigator::isDialogOpen() const {
  return std::any_of(m_routes.begin(), m_routes.end(),
                     [](const Route& route) { return route.item && route.kind == RouteKind::Dialog; });
}

bool Navigator::isBottomSheetOpen() const {
  return std::any_of(m_routes.begin(), m_routes.end(),
                     [](const Route& route) { return route.item && route.kind == RouteKind::Sheet; });
}

QQuickItem* Navigator::topRoute() const {
  for (auto it = m_routes.crbegin(); it != m_routes.crend(); ++it) {
    if (it->item) return it->item;
  }
  return nullptr;
}

void Navigator::answer(const Route& route, const QVariant& result) {
  if (route.closing) emit route.closing->closed(result);
}

void Navigator::dropClosedRoutes() {
  // Backwards, since taking an entry out shifts only those after it.
  for (qsizetype i = m_routes.size() - 1; i >= 0; --i)
    if (m_routes[i].item.isNull()) answer(m_routes.takeAt(i), {});
}

void Navigator::showSnackbar(SnackbarRequest request) {
  m_waiting.append(std::move(request));
  if (!m_snackbar) showNextSnackbar();
  emit snackbarChanged();
}

void Navigator::showSnackbar(const QString& title, const QString& message, const QString& tone, int durationMs) {
  showSnackbar(SnackbarRequest{title, message, toneNamed(tone), durationMs});
}

void Navigator::showNextSnackbar() {
  if (m_waiting.isEmpty() || !m_snackbarLayer) return;
  const SnackbarRequest request = m_waiting.takeFirst();
  const QColor colour = request.colour.isValid() ? request.colour : toneColour(request.tone);
  // If the view cannot be made, m_snackbar stays null but the timer below still runs, so the queue
  // moves on after durationMs.
  m_snackbar = create(viewUrl(QStringLiteral("Snackbar")),
                      {{"title", request.title},
                       {"message", request.message},
                       {"accent", colour},
                       {"icon", toneIcon(request.tone)},
                       {"tinted", request.tinted},
                       {"atBottom", request.atBottom}},
                      m_snackbarLayer);
  // Ties the timer to this message. The first one shown gets 1; dismissing it early makes the
  // count 2 and showing the next makes it 3, so the first timer, still holding 1, leaves the new
  // message alone.
  const quint64 generation = ++m_snackbarGeneration;
  Clock::singleShot(std::chrono::milliseconds(request.durationMs), this, [this, generation] {
    if (generation == m_snackbarGeneration) dismissSnackbar();
  });
}

void Navigator::dismissSnackbar() {
  ++m_snackbarGeneration;
  if (m_snackbar) {
    m_snackbar->setVisible(false);
    m_snackbar->deleteLater();
    // deleteLater leaves the pointer set until the event loop runs; cleared now, hasSnackbar and
    // closeTopRoute do not take the leaving message for a shown one.
    m_snackbar = nullptr;
  }
  showNextSnackbar();
  emit snackbarChanged();
}

void Navigator::closeAllSnackbars() {
  // Cleared first, or dismissSnackbar would bring up the next waiting message.
  m_waiting.clear();
  dismissSnackbar();
}

#include "navigator.moc"
