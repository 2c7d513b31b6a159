#include "services/documents/document_file_name.h"

namespace {
// Characters, not bytes: Arabic titles take two bytes a character, and common file systems allow 255 bytes.
constexpr qsizetype kMaxNameLength = 100;

bool isForbidden(QChar c) {
  static const QString kForbidden = QStringLiteral("<>:\"/\\|?*");
  return c.unicode() < 0x20 || c.unicode() == 0x7F || kForbidden.contains(c);
}
}  // namespace

QString documentFileName(const QString& title, const QString& extension) {
  QString name;
  name.reserve(title.size());
  for (const QChar c : title) name += isForbidden(c) ? QLatin1Char('_') : c;
  name = name.trimmed();
  // Windows drops dots and blanks at a name's end, and a name of dots alone means a folder.
  while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))) name.chop(1);
  if (name.size() > kMaxNameLength) {
    name.truncate(kMaxNameLength);
    if (name.back().isHighSurrogate()) name.chop(1);
  }
  if (name.isEmpty()) name = QStringLiteral("document");
  return name + extension;
}
