#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "app_export.h"

class KeyValueStore;
class SettingsService;

// One page of the introduction.
struct OnboardingData {
  QString title;
  QString description;
  QString icon;  // a code point of the icon font
  QColor color;
  bool isLoginMethods = false;  // drawn as the page of the ways to sign in
};

// The introduction shown on the first run: four pages paged through by swipe or by the main button, "تخطي" to the
// last page, and the last page's button ending the first run for good (the root view then moves on) and keeping the
// what's-new card of this build away.
class APP_EXPORT OnboardingViewState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // Each page as a map of the fields of OnboardingData.
  Q_PROPERTY(QVariantList pages READ pageMaps CONSTANT)
  Q_PROPERTY(int currentPage READ currentPage WRITE setCurrentPage NOTIFY currentPageChanged)
  Q_PROPERTY(bool isLastPage READ isLastPage NOTIFY currentPageChanged)
  Q_PROPERTY(QColor currentColor READ currentColor NOTIFY currentPageChanged)

 public:
  static const QList<OnboardingData>& pages();

  explicit OnboardingViewState(QObject* parent = nullptr);
  OnboardingViewState(SettingsService* settings, KeyValueStore* preferences, QObject* parent = nullptr);

  int currentPage() const { return m_currentPage; }
  void setCurrentPage(int page);
  bool isLastPage() const { return m_currentPage == int(pages().size()) - 1; }
  QColor currentColor() const { return pages().at(m_currentPage).color; }

  // The main button: the next page, or on the last one the end of the first run.
  Q_INVOKABLE void next();
  Q_INVOKABLE void skip();

 signals:
  void currentPageChanged();

 private:
  QVariantList pageMaps() const;

  QPointer<SettingsService> m_settings;
  QPointer<KeyValueStore> m_preferences;
  int m_currentPage = 0;
};
