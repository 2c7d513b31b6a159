/*
 * Scans the notes for occurrences of the reference and accepts the first with a marker directly
 * before it and no id character after it.
 */
#include "services/invoices/movement_reference.h"

#include <QStringList>
#include <algorithm>

namespace {

bool continuesReference(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_');
}

}  // namespace

bool movementNotesReferTo(const QString& notes, const QString& reference) {
  if (reference.isEmpty()) return false;
  static const QStringList kMarkers{QStringLiteral("#"), QStringLiteral("Sale "), QStringLiteral("Purchase ")};
  // For reference 1 in "#12 #1", the 2 after the first hit rejects only that hit; the scan goes on
  // and accepts the second.
  for (qsizetype at = notes.indexOf(reference); at >= 0; at = notes.indexOf(reference, at + 1)) {
    const qsizetype end = at + reference.size();
    if (end < notes.size() && continuesReference(notes.at(end))) continue;
    const QStringView before = QStringView(notes).left(at);
    if (std::any_of(kMarkers.cbegin(), kMarkers.cend(),
                    [&before](const QString& marker) { return before.endsWith(marker); }))
      return true;
  }
  return false;
}
