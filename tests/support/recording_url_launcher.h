#pragma once

#include <QList>
#include <QUrl>

#include "platform/url_launcher.h"

// Keeps the addresses it was asked to open instead of starting a browser.
class RecordingUrlLauncher : public UrlLauncher {
 public:
  bool open(const QUrl& url) override {
    opened << url;
    return accepts;
  }

  QList<QUrl> opened;
  bool accepts = true;
};
