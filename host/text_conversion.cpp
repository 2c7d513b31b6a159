/*
 * Converts UTF-16 text to UTF-8 by joining surrogate pairs into code points and writing each as
 * one to four bytes. The argument list is built from the same conversion, one element at a time.
 */
#include "text_conversion.h"

namespace {

bool isHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

void appendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    // Two bytes carry 5 and 6 bits: U+00E9 gives 0xC3 0xA9.
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace

std::string wideToUtf8(const char16_t* text) {
  std::string out;
  if (!text) return out;
  for (const char16_t* unit = text; *unit; ++unit) {
    char32_t codePoint = *unit;
    if (isLowSurrogate(codePoint)) return {};
    if (isHighSurrogate(codePoint)) {
      // Reading one unit ahead stays inside the text, because at worst it is the terminating zero,
      // which is no low surrogate.
      if (!isLowSurrogate(unit[1])) return {};
      // Each half carries 10 bits: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (unit[1] - 0xDC00);
      ++unit;
    }
    appendUtf8(out, codePoint);
  }
  return out;
}

std::vector<std::string> entryPointArguments(int count, const char16_t* const* elements) {
  std::vector<std::string> arguments;
  if (!elements) return arguments;
  // An element that cannot be converted stays in the list as an empty string, so later arguments
  // keep their positions.
  for (int i = 1; i < count; ++i) arguments.push_back(wideToUtf8(elements[i]));
  return arguments;
}
