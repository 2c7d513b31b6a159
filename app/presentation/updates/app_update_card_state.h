#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include "app_export.h"

class AppUpdateService;
class KeyValueStore;

// The what's-new card of this build: shown until it is dismissed, then never again for this build (another build
// shows it once more). It shows the backend's release notes when the newest release is this build's version and has
// notes, else the build's own highlights (written in the card).
class APP_EXPORT AppUpdateCardState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool dismissed READ dismissed NOTIFY dismissedChanged)
  Q_PROPERTY(QString versionLabel READ versionLabel NOTIFY contentChanged)
  Q_PROPERTY(bool showsReleaseNotes READ showsReleaseNotes NOTIFY contentChanged)
  // The release's title above its notes; empty when it has none of its own.
  Q_PROPERTY(QString notesTitle READ notesTitle NOTIFY contentChanged)
  Q_PROPERTY(QString releaseNotes READ releaseNotes NOTIFY contentChanged)

 public:
  static inline const QString kDismissedVersionKey = QStringLiteral("dismissed_update_version");

  // Reads the preferences and the update service from the registry, each when registered.
  explicit AppUpdateCardState(QObject* parent = nullptr);
  AppUpdateCardState(KeyValueStore* store, AppUpdateService* updates, QObject* parent = nullptr);

  bool dismissed() const { return m_dismissed; }
  QString versionLabel() const;
  bool showsReleaseNotes() const;
  QString notesTitle() const;
  QString releaseNotes() const;

  // Keeps this build as dismissed, then hides the card.
  Q_INVOKABLE void dismiss();

  // Keeps this build as seen without showing the card: a brand-new install has no earlier build to tell news of, and
  // the introduction it just went through says what the program does.
  static void dismissForThisBuild(KeyValueStore* store);

 signals:
  void dismissedChanged();
  void contentChanged();

 private:
  QPointer<KeyValueStore> m_store;
  QPointer<AppUpdateService> m_updates;
  bool m_dismissed = false;
};
