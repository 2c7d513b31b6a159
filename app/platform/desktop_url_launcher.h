#pragma once

#include "app_export.h"
#include "platform/url_launcher.h"

// Opens addresses through QDesktopServices: the desktop's default browser, mail program or file manager.
class APP_EXPORT DesktopUrlLauncher : public UrlLauncher {
 public:
  bool open(const QUrl& url) override;
};
