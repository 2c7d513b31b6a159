/*
 * Passes the address to the desktop and returns Qt's answer unchanged.
 */
#include "platform/desktop_url_launcher.h"

#include <QDesktopServices>

bool DesktopUrlLauncher::open(const QUrl& url) {
  return QDesktopServices::openUrl(url);
}
