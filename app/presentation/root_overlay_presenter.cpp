/*
 * Creates a QML component by name and lays it over the host item. A pushed item is owned by the
 * host, follows its size and deletes itself when it asks to close. The stack holds guarded
 * pointers, so a closed item leaves a null entry behind, which the search for the top one passes
 * over.
 */
#include "presentation/root_overlay_presenter.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include "core/logging.h"

namespace {
// Screens live in views/, dialogs and sheets in widgets/.
QUrl componentUrl(const QString& view) {
  // A name present in both folders resolves to the one in views/; one found in neither gives an
  // empty URL, which ends in push's warning.
  for (const char* folder : {"views", "widgets"}) {
    const QString path = QStringLiteral(":/Zelmora/presentation/%1/%2.qml").arg(QLatin1String(folder), view);
    if (QFile::exists(path)) return QUrl(QStringLiteral("qrc") + path);
  }
  return {};
}
}  // namespace

RootOverlayPresenter::RootOverlayPresenter(QQmlEngine* engine, QQuickItem* host, QObject* parent)
    : QObject(parent), m_engine(engine), m_host(host) {}

void RootOverlayPresenter::push(const QString& view, const QVariantMap& properties) {
  const QUrl url = componentUrl(view);
  QQmlComponent component(m_engine, url);
  QObject* created =
      component.isReady() ? component.createWithInitialProperties(properties, qmlContext(m_host)) : nullptr;
  auto* item = qobject_cast<QQuickItem*>(created);
  if (!item) {
    qCWarning(lcUi()).noquote() << "[RootOverlayPresenter]"
                                << "Cannot show" << view << component.errorString();
    // The component may have made an object that is not a visual item; when nothing was made,
    // deleting null does nothing.
    delete created;
    return;
  }
  item->setParent(m_host);
  // Objects handed to a screen belong to it.
  for (const QVariant& value : properties) {
    if (QObject* object = value.value<QObject*>(); object && !object->parent()) object->setParent(item);
  }
  item->setParentItem(m_host);
  item->setSize(m_host->size());
  // The item is the connection's context, so the resizing stops when the item is deleted.
  connect(m_host, &QQuickItem::widthChanged, item, [item, host = m_host] { item->setWidth(host->width()); });
  connect(m_host, &QQuickItem::heightChanged, item, [item, host = m_host] { item->setHeight(host->height()); });
  // Connected by signature because closeRequested is not a signal of QQuickItem: the component has
  // to declare it.
  connect(item, SIGNAL(closeRequested()), item, SLOT(deleteLater()));
  m_stack.append(item);
}

QQuickItem* RootOverlayPresenter::top() const {
  for (auto it = m_stack.crbegin(); it != m_stack.crend(); ++it) {
    if (*it) return *it;
  }
  return nullptr;
}
