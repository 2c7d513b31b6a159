#pragma once

#include <QPointer>

#include "app_export.h"

class AnalyticsController;
class CurrencyService;
class LocalRepository;
class Navigator;
class SettingsService;

// What a report screen reads and shows through, beside its lease.
struct ReportScreenServices {
  Navigator* navigator = nullptr;
  SettingsService* settings = nullptr;
  CurrencyService* currency = nullptr;
  LocalRepository* repository = nullptr;
};

// A report screen's hold on the one analytics controller: it uses the one that is built, or builds it (registering
// one when none is) and then, when `endsWithScreen`, removes it again when the screen goes, so the next opening
// starts with fresh figures and switches. Null without a local store to read. Composed in
// startup/compose_dashboard.cpp, where the controller is registered.
class APP_EXPORT AnalyticsLease {
 public:
  explicit AnalyticsLease(bool endsWithScreen);
  ~AnalyticsLease();
  AnalyticsLease(const AnalyticsLease&) = delete;
  AnalyticsLease& operator=(const AnalyticsLease&) = delete;

  AnalyticsController* get() const;

 private:
  QPointer<AnalyticsController> m_controller;
  bool m_owned = false;
};
