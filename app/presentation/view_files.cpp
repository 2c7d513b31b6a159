/*
 * Finds the QML file of a named view among the built-in resources and gives its URL, trying a
 * second folder or a placeholder screen when there is none.
 */
#include "presentation/view_files.h"

#include <QFile>

namespace {
QUrl fileIn(const char* folder, const QString& name) {
  const QString path = QStringLiteral(":/Zelmora/presentation/%1/%2.qml").arg(QLatin1String(folder), name);
  // QFile takes the ":/" form and QUrl the "qrc:/" form of the same path; a missing file gives the
  // empty URL on which both functions below fall back.
  return QFile::exists(path) ? QUrl(QStringLiteral("qrc") + path) : QUrl();
}
}  // namespace

QUrl moduleViewUrl(const QString& name) {
  const QUrl screen = fileIn("views", name);
  return screen.isEmpty() ? fileIn("widgets", name) : screen;
}

QUrl screenOrPlaceholderUrl(const QString& name) {
  const QUrl screen = fileIn("views", name);
  return screen.isEmpty() ? fileIn("views", QStringLiteral("ScreenPlaceholder")) : screen;
}
