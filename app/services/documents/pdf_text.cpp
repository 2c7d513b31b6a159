#include "services/documents/pdf_text.h"

namespace {
// The regular-expression class \s of the documents' text rules.
bool isSpace(char16_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool isArabicBlock(char16_t c) {
  return c >= 0x0600 && c <= 0x06FF;
}

bool isKept(char16_t c) {
  if (c >= 0x0621 && c <= 0x064A) return true;
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return true;
  if (isSpace(c)) return true;
  switch (c) {
    case u'.':
    case u',':
    case u'(':
    case u')':
    case u'-':
    case u':':
    case u'_':
    case u'/':
    case u'%':
    case u'@':
      return true;
    default:
      return false;
  }
}

// Letter and digit forms the fonts print reliably: Persian yeh and kaf, both Arabic digit sets, Arabic punctuation.
char16_t unified(char16_t c) {
  if (c >= 0x0660 && c <= 0x0669) return u'0' + (c - 0x0660);
  if (c >= 0x06F0 && c <= 0x06F9) return u'0' + (c - 0x06F0);
  switch (c) {
    case 0x06CC:
      return 0x064A;
    case 0x06A9:
      return 0x0643;
    case 0x060C:
      return u',';
    case 0x061B:
      return u';';
    case 0x061F:
      return u'?';
    case 0x066A:
      return u'%';
    default:
      return c;
  }
}
}  // namespace

QString cleanArabicPdfText(const QString& text) {
  QString result = text;
  for (qsizetype i = 0; i < result.size(); ++i) {
    if (result[i] != QChar(0x064A)) continue;
    // A character beyond U+FFFF starts with a high surrogate, which lies outside the Arabic block as a whole
    // character would.
    if (i + 1 == result.size() || !isArabicBlock(result[i + 1].unicode())) result[i] = QChar(0x0649);
  }
  return result;
}

QString fixArabic(const std::optional<QString>& text) {
  static const QString kEmpty = QStringLiteral("---");
  if (!text || text->trimmed().isEmpty()) return kEmpty;

  // Zero-width marks out, whitespace runs to one blank, forms unified, combining marks out.
  QString unifiedText;
  unifiedText.reserve(text->size());
  bool inSpace = false;
  for (const QChar ch : *text) {
    const char16_t c = ch.unicode();
    if ((c >= 0x200B && c <= 0x200D) || c == 0xFEFF) continue;
    if (isSpace(c)) {
      if (!inSpace) unifiedText += QLatin1Char(' ');
      inSpace = true;
      continue;
    }
    inSpace = false;
    const char16_t u = unified(c);
    if (u >= 0x064B && u <= 0x065F) continue;
    unifiedText += QChar(u);
  }

  const QString withFinalYeh = cleanArabicPdfText(unifiedText);
  QString kept;
  kept.reserve(withFinalYeh.size() + 8);
  for (const QChar ch : withFinalYeh) {
    const char16_t c = ch.unicode();
    if (c == u'#') {
      kept += QStringLiteral("رقم ");
    } else if (c == u'|') {
      kept += QLatin1Char('-');
    } else if (isKept(c)) {
      kept += ch;
    }
  }
  kept = kept.trimmed();
  return kept.isEmpty() ? kEmpty : kept;
}
