#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>

#include "app_export.h"
#include "presentation/widgets/tools/calculator_engine.h"

class Navigator;
class SettingsService;

// The floating calculator over the chosen screen: shown while the setting is on, the round button or the open panel,
// and its place on the window. One lives with the window's frame, so the numbers, the place and an open panel
// survive a change of screen and the setting being switched off and on. The frame makes the calculator's items only
// once it is first shown (`made`), and keeps them from then on.
class APP_EXPORT FloatingCalculatorState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
  Q_PROPERTY(bool made READ made NOTIFY madeChanged)
  Q_PROPERTY(CalculatorEngine* engine READ engine CONSTANT)

 public:
  // Over the running application's settings and navigator (startup/compose_widgets.cpp); without settings the
  // calculator never shows.
  explicit FloatingCalculatorState(QObject* parent = nullptr);
  FloatingCalculatorState(SettingsService* settings, QObject* parent = nullptr, Navigator* navigator = nullptr);

  bool shown() const;
  // From the first time it is shown on.
  bool made() const { return m_made; }
  CalculatorEngine* engine() { return &m_engine; }

 signals:
  void shownChanged();
  void madeChanged();

 private:
  void followShown();

  QPointer<SettingsService> m_settings;
  bool m_made = false;
  CalculatorEngine m_engine;
};
