#include "core/utils/text_case.h"

namespace {

// Blocks without a letter that has a case: ASCII but for A-Z, the Arabic blocks and their presentation forms, and
// the general punctuation (the spaces, dashes, joiners and direction marks among Arabic words).
bool caseless(char16_t c) {
  if (c < 0x80) return c < u'A' || c > u'Z';
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
         (c >= 0x2000 && c <= 0x206F) || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

}  // namespace

namespace TextCase {

QString lower(const QString& text) {
  for (const QChar c : text)
    if (!caseless(c.unicode())) return text.toLower();
  return text;
}

}  // namespace TextCase
