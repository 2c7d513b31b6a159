/*
 * Finds the module's QML files by bare name, through a table built on first use.
 */
#include "presentation/frame/view_files.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QHash>

namespace {
const char* const kScreensRoot = ":/Zelmora/presentation";

// The module's files do not change while the program runs: they are found once, by name.
const QHash<QString, QUrl>& moduleFiles() {
  static const QHash<QString, QUrl> files = [] {
    QHash<QString, QUrl> found;
    // The walk covers subfolders but the key drops the folder, so names must be unique across
    // features: a later file replaces an earlier one.
    QDirIterator it(QString::fromLatin1(kScreensRoot), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      // Prefixing "qrc" turns the path ":/Zelmora/..." into the address "qrc:/Zelmora/...".
      found.insert(QFileInfo(path).completeBaseName(), QUrl(QStringLiteral("qrc") + path));
    }
    return found;
  }();
  return files;
}
}  // namespace

QUrl moduleViewUrl(const QString& name) {
  return moduleFiles().value(name);
}

QUrl screenOrPlaceholderUrl(const QString& name) {
  const QUrl screen = moduleViewUrl(name);
  return screen.isEmpty() ? moduleViewUrl(QStringLiteral("ScreenPlaceholder")) : screen;
}
