/*
 * Searches movement notes for an invoice reference, testing the text on both sides of each
 * occurrence until one qualifies.
 */
#include "services/rules/movement_reference.h"

#include <algorithm>

namespace {

bool continuesReference(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_');
}

}  // namespace

bool movementNotesReferTo(const QString& notes, const QString& reference, const QStringList& markers) {
  // An empty reference would be found at every position, so it is turned away first.
  if (reference.isEmpty()) return false;
  for (qsizetype at = notes.indexOf(reference); at >= 0; at = notes.indexOf(reference, at + 1)) {
    const qsizetype end = at + reference.size();
    if (end < notes.size() && continuesReference(notes.at(end))) continue;
    const QStringView before = QStringView(notes).left(at);
    // The marker must touch the reference; even a space between them prevents a match.
    if (std::any_of(markers.cbegin(), markers.cend(),
                    [&before](const QString& marker) { return before.endsWith(marker); }))
      return true;
  }
  return false;
}
