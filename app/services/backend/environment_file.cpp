/*
 * Turns `.env` text into a hash of names and values: read() loads the whole file and passes the
 * bytes to parse(), which handles each line on its own.
 */
#include "services/backend/environment_file.h"

#include <QFile>

namespace EnvironmentFile {

std::optional<QHash<QString, QString>> read(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return parse(file.readAll());
}

QHash<QString, QString> parse(const QByteArray& content) {
  QHash<QString, QString> variables;
  for (const QString& raw : QString::fromUtf8(content).split(QLatin1Char('\n'))) {
    QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    if (line.startsWith(QLatin1String("export "))) line = line.mid(7).trimmed();
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // Skips a line without '=' (-1) and one with an empty name (0), such as "=x".
    if (equals <= 0) continue;
    QString value = line.mid(equals + 1).trimmed();
    // The size check keeps a lone quote from counting as both opening and closing quote.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
      value = value.mid(1, value.size() - 2);
    // A repeated name keeps its last value.
    variables.insert(line.left(equals).trimmed(), value);
  }
  return variables;
}

}  // namespace EnvironmentFile
