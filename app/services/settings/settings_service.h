#pragma once

#include <QObject>

#include "app_export.h"

// The user's preferences. For now it holds the 12/24-hour clock preference that the date formatters read.
class APP_EXPORT SettingsService : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool is24Hour READ is24Hour NOTIFY is24HourChanged)

 public:
  explicit SettingsService(QObject* parent = nullptr);

  bool is24Hour() const { return m_is24Hour; }
  Q_INVOKABLE void toggleTimeFormat(bool is24Hour);

 signals:
  void is24HourChanged();

 private:
  bool m_is24Hour = false;
};
