/*
 * Passes plain text to and from the application's clipboard, fetched anew on each call.
 */
#include "platform/system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

QString SystemClipboard::text() const {
  return QGuiApplication::clipboard()->text();
}

void SystemClipboard::setText(const QString& text) {
  QGuiApplication::clipboard()->setText(text);
}
