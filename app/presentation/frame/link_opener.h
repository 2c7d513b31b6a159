#pragma once

#include <QObject>
#include <QUrl>

#include "app_export.h"

class UrlLauncher;

// The platform's URL opening as the composition root hands it to the screens (the launcher itself is no QObject).
class APP_EXPORT LinkOpener : public QObject {
  Q_OBJECT

 public:
  LinkOpener(UrlLauncher& launcher, QObject* parent = nullptr);
  // False when no program took the address.
  bool open(const QUrl& url);

 private:
  UrlLauncher& m_launcher;
};
