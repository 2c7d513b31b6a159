/*
 * Ranks releases by number but matches a release to a build by text. For ranking, digits are
 * normalized first, three core numbers are compared left to right, and the build number only
 * settles a tie. The text match skips that parsing, so "1.2" and "1.2.0" rank equal yet do not
 * describe each other.
 */
#include "services/updates/release_version.h"

#include <QList>
#include <QStringList>

namespace {

qint64 numberOr0(const QString& text) {
  bool ok = false;
  const qint64 value = text.trimmed().toLongLong(&ok, 10);
  return ok ? value : 0;
}

// Expects digits already normalized, since only ASCII digits and dots are kept. "v1.2" becomes
// "1.2" and then 1, 2, 0; the padding to three lets isNewer index the list without a size check.
QList<qint64> coreNumbers(const QString& version) {
  QString core;
  for (const QChar c : ReleaseVersion::withoutBuildNumber(version))
    if (c == u'.' || (c >= u'0' && c <= u'9')) core += c;
  QList<qint64> numbers;
  for (const QString& piece : core.split(u'.')) numbers << numberOr0(piece);
  while (numbers.size() < 3) numbers << 0;
  return numbers;
}

QString bareVersion(const QString& version) {
  QString text = version.trimmed();
  if (text.startsWith(u'v', Qt::CaseInsensitive)) text.remove(0, 1);
  return ReleaseVersion::withoutBuildNumber(text);
}

qint64 buildNumber(const QString& version) {
  const qsizetype plus = version.lastIndexOf(u'+');
  return plus < 0 ? 0 : numberOr0(version.mid(plus + 1));
}

}  // namespace

QString ReleaseVersion::normalizeDigits(QString text) {
  for (QChar& c : text)
    if (c >= QChar(0x0660) && c <= QChar(0x0669)) c = QChar(u'0' + (c.unicode() - 0x0660));
  return text;
}

QString ReleaseVersion::withoutBuildNumber(const QString& version) {
  return version.section(u'+', 0, 0);
}

bool ReleaseVersion::isNewer(const QString& candidate, const QString& reference) {
  const QString a = normalizeDigits(candidate.trimmed());
  const QString b = normalizeDigits(reference.trimmed());
  if (a.isEmpty()) return false;
  if (b.isEmpty()) return true;
  const QList<qint64> left = coreNumbers(a);
  const QList<qint64> right = coreNumbers(b);
  for (int i = 0; i < 3; ++i)
    if (left[i] != right[i]) return left[i] > right[i];
  // With equal cores, "1.0.11+16" against "1.0.11" compares 16 with 0 and is newer.
  return buildNumber(a) > buildNumber(b);
}

bool ReleaseVersion::describesBuild(const QString& releaseVersion, const QString& build) {
  const QString release = bareVersion(releaseVersion);
  return !release.isEmpty() && release == bareVersion(build);
}
