#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>

#include "app_export.h"
#include "core/screen_presenter.h"

class KeyboardFocus;
class QJSEngine;
class QQmlEngine;
class RouteClosing;

// A short message over the screen. Solid messages are white text on the tone's colour; tinted ones the tone's
// colour on a faint background of it. `colour` replaces the tone's colour when valid.
struct SnackbarRequest {
  enum class Tone { Success, Error, Warning, Info };
  QString title;
  QString message;
  Tone tone = Tone::Info;
  int durationMs = 3000;
  bool tinted = false;
  bool atBottom = false;
  QColor colour;
};

// The one navigation of the application: screens pushed over the root screen, dialogs and bottom sheets over them,
// and snackbars above everything, one at a time (the others wait their turn). Views are the QML files of the module
// by name, whatever their feature's folder, or a file's address; their initial properties are given, and an object
// among them without a parent then belongs to the view.
//
// A view closes itself through closeRoute(this) (or by emitting closeRequested()); the plain close, cancel and OK
// buttons use closeTopRoute(), which dismisses the snackbar when one shows and otherwise closes the topmost route
// above the root. The result a route closes with reaches whoever awaits it (openDialog, openBottomSheet).
class APP_EXPORT Navigator : public QObject, public ScreenPresenter {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int depth READ depth NOTIFY routesChanged)
  Q_PROPERTY(bool isDialogOpen READ isDialogOpen NOTIFY routesChanged)
  Q_PROPERTY(bool isBottomSheetOpen READ isBottomSheetOpen NOTIFY routesChanged)
  Q_PROPERTY(bool hasSnackbar READ hasSnackbar NOTIFY snackbarChanged)
  Q_PROPERTY(QQuickItem* homeLayer READ homeLayer NOTIFY attached)

 public:
  enum class RouteKind { Screen, Dialog, Sheet };
  Q_ENUM(RouteKind)

  // No default constructor: QML then takes the registered navigator through create() rather than making its own.
  explicit Navigator(QObject* parent);
  ~Navigator() override;
  // The registered navigator (registered now when none is).
  static Navigator* create(QQmlEngine*, QJSEngine*);

  // The root frame's layers: routes over `homeLayer`, snackbars over the routes.
  Q_INVOKABLE void attach(QQuickItem* homeLayer, QQuickItem* routeLayer, QQuickItem* snackbarLayer);

  void push(const QString& view, const QVariantMap& properties) override;
  Q_INVOKABLE void pushScreen(const QString& view, const QVariantMap& properties = {});
  // The module's screen by name; while that screen is not built, the placeholder titled `title`, with a way back.
  Q_INVOKABLE void pushScreenOrPlaceholder(const QString& view, const QString& title);
  Q_INVOKABLE void showDialog(const QString& view, const QVariantMap& properties = {});
  Q_INVOKABLE void showBottomSheet(const QString& view, const QVariantMap& properties = {});
  // Opens the route and completes with the result it closes with (undefined when closed without one).
  QCoro::Task<QVariant> openDialog(QString view, QVariantMap properties = {});
  QCoro::Task<QVariant> openBottomSheet(QString view, QVariantMap properties = {});

  void showSnackbar(SnackbarRequest request);
  // tone: "success", "error", "warning" or "info".
  Q_INVOKABLE void showSnackbar(const QString& title, const QString& message, const QString& tone = "info",
                                int durationMs = 3000);

  // What a dialog shows blurred behind it: the topmost screen route under `route`, or the home layer when there is
  // none.
  Q_INVOKABLE QQuickItem* backdropOf(QQuickItem* route) const;

  Q_INVOKABLE void closeTopRoute(const QVariant& result = {});
  Q_INVOKABLE void closeRoute(QQuickItem* route, const QVariant& result = {});
  Q_INVOKABLE void closeAllSnackbars();
  // Closes every route above the root screen.
  Q_INVOKABLE void popToRoot();

  int depth() const { return int(m_routes.size()); }
  bool isDialogOpen() const;
  bool isBottomSheetOpen() const;
  bool hasSnackbar() const { return !m_snackbar.isNull() || !m_waiting.isEmpty(); }
  QQuickItem* homeLayer() const { return m_homeLayer; }
  QQuickItem* topRoute() const;
  QQuickItem* snackbar() const { return m_snackbar; }

 signals:
  void attached();
  void routesChanged();
  void snackbarChanged();
  // A route closed by closeRoute, with its result (none when dismissed).
  void routeClosed(const QVariant& result);

 private slots:
  void closeSender();

 private:
  struct Route {
    RouteKind kind;
    QPointer<QQuickItem> item;
    // What the coroutine awaiting the route's result waits on; none when nobody awaits it.
    QPointer<RouteClosing> closing;
  };

  // False when the view could not be shown.
  bool open(RouteKind kind, const QString& view, const QVariantMap& properties);
  QCoro::Task<QVariant> openForResult(RouteKind kind, QString view, QVariantMap properties);
  QQuickItem* create(const QUrl& url, const QVariantMap& properties, QQuickItem* layer);
  static void takeHover(QQuickItem* route);
  void showNextSnackbar();
  void dismissSnackbar();
  void dropClosedRoutes();
  static void answer(const Route& route, const QVariant& result);

  KeyboardFocus* m_keys;
  QPointer<QQuickItem> m_homeLayer;
  QPointer<QQuickItem> m_routeLayer;
  QPointer<QQuickItem> m_snackbarLayer;
  QList<Route> m_routes;
  QList<SnackbarRequest> m_waiting;
  QPointer<QQuickItem> m_snackbar;
  quint64 m_snackbarGeneration = 0;
};
