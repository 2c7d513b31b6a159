#pragma once

#include <QString>
#include <QVariantMap>

// Opens a screen or dialog of the application's QML module over what is on screen, with its initial properties.
// The component closes itself by emitting `closeRequested()`.
class ScreenPresenter {
 public:
  virtual ~ScreenPresenter() = default;
  virtual void push(const QString& view, const QVariantMap& properties) = 0;
};
