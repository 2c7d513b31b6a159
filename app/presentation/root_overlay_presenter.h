#pragma once

#include <QObject>
#include <QPointer>

#include "app_export.h"
#include "core/screen_presenter.h"

class QQmlEngine;
class QQuickItem;

// Shows screens and dialogs of the QML module over the root window's content, each filling it, until the component
// asks to close. It stands in for the application's navigator.
class APP_EXPORT RootOverlayPresenter : public QObject, public ScreenPresenter {
  Q_OBJECT

 public:
  RootOverlayPresenter(QQmlEngine* engine, QQuickItem* host, QObject* parent = nullptr);

  void push(const QString& view, const QVariantMap& properties) override;
  QQuickItem* top() const;

 private:
  QQmlEngine* m_engine;
  QPointer<QQuickItem> m_host;
  QList<QPointer<QQuickItem>> m_stack;
};
