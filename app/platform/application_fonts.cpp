/*
 * Registers a font file on its first request and answers later ones from a static table, which has
 * no lock and so relies on the UI thread asserted on entry.
 */
#include "platform/application_fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QHash>
#include <QThread>

QStringList registerApplicationFont(const QString& path) {
  Q_ASSERT_X(QThread::currentThread() == QCoreApplication::instance()->thread(), "registerApplicationFont",
             "the font database is the UI thread's");
  static QHash<QString, QStringList> registered;
  // Cleaning lets spellings such as fonts/./a.ttf and fonts/a.ttf share one entry; a relative and
  // an absolute path still count as two.
  const QString file = QDir::cleanPath(path);
  if (const auto found = registered.constFind(file); found != registered.constEnd()) return *found;
  const int id = QFontDatabase::addApplicationFont(file);
  const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
  if (!families.isEmpty()) registered.insert(file, families);
  return families;
}
