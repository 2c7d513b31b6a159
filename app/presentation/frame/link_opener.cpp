/*
 * Hands each address to the platform's launcher and returns its answer unchanged.
 */
#include "presentation/frame/link_opener.h"

#include "platform/url_launcher.h"

LinkOpener::LinkOpener(UrlLauncher& launcher, QObject* parent) : QObject(parent), m_launcher(launcher) {}

bool LinkOpener::open(const QUrl& url) {
  return m_launcher.open(url);
}
