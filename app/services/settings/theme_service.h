#pragma once

#include <QObject>

#include "app_export.h"

class KeyValueStore;

// The light or dark look this device shows, kept on the device only ("isDarkMode", stored as a flag). The root
// window binds its theme to `isDarkMode`, so a switch applies at once.
class APP_EXPORT ThemeService : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isDarkMode READ isDarkMode NOTIFY isDarkModeChanged)

 public:
  // Takes the stored choice; light when none is stored.
  explicit ThemeService(KeyValueStore& store, QObject* parent = nullptr);

  bool isDarkMode() const { return m_isDarkMode; }
  Q_INVOKABLE void switchTheme();

 signals:
  void isDarkModeChanged();

 private:
  KeyValueStore& m_store;
  bool m_isDarkMode = false;
};
