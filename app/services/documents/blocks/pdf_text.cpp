#include "services/documents/blocks/pdf_text.h"

namespace {
// The regular-expression class \s of the documents' text rules.
bool isSpace(char16_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Zero-width and direction marks: invisible, and they break the joining of the letters around them.
bool isInvisible(char16_t c) {
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

// Arabic short vowels, tanween, shadda and sukun: the document fonts do not place them reliably over the letters.
bool isTashkeel(char16_t c) {
  return c >= 0x064B && c <= 0x065F;
}

// Digits in either Arabic set print as Western digits, the way amounts and numbers are read on the page.
char16_t westernDigit(char16_t c) {
  if (c >= 0x0660 && c <= 0x0669) return u'0' + (c - 0x0660);
  if (c >= 0x06F0 && c <= 0x06F9) return u'0' + (c - 0x06F0);
  if (c == 0x066A) return u'%';
  return c;
}

// Letters of every script (with their accents), digits, currency signs and the Arabic and ASCII punctuation are
// printed; pictographs and other symbols the document fonts cannot draw would print as empty boxes.
bool isKept(QChar ch) {
  const char16_t c = ch.unicode();
  if (c >= 0x21 && c <= 0x7E) return true;
  if (c >= 0x0600 && c <= 0x06FF) return true;
  switch (ch.category()) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Number_DecimalDigit:
    case QChar::Symbol_Currency:
      return true;
    default:
      return false;
  }
}
}  // namespace

QString fixArabic(const std::optional<QString>& text) {
  static const QString kEmpty = QStringLiteral("---");
  if (!text || text->trimmed().isEmpty()) return kEmpty;

  QString kept;
  kept.reserve(text->size() + 8);
  bool inSpace = false;
  for (const QChar ch : *text) {
    const char16_t c = westernDigit(ch.unicode());
    if (isInvisible(c) || isTashkeel(c)) continue;
    if (isSpace(c)) {
      if (!inSpace) kept += QLatin1Char(' ');
      inSpace = true;
      continue;
    }
    inSpace = false;
    // Beyond the basic plane lie pictographs the document fonts do not have: both halves go.
    if (ch.isHighSurrogate() || ch.isLowSurrogate()) continue;
    if (c == u'#') {
      kept += QStringLiteral("رقم ");
    } else if (c == u'|') {
      kept += QLatin1Char('-');
    } else if (isKept(QChar(c))) {
      kept += QChar(c);
    }
  }
  kept = kept.trimmed();
  return kept.isEmpty() ? kEmpty : kept;
}
