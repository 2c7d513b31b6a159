#pragma once

#include <QString>

#include "app_export.h"

// Phone numbers reduced to international digits (no "+", no blanks), validated, shown and turned into WhatsApp
// links. Egyptian and Saudi local forms are completed with their country codes; a trunk 0 written after the dial code
// of a country of the list is dropped.
class APP_EXPORT PhoneHelper {
 public:
  static QString convertArabicToEnglishDigits(const QString& text);
  static QString normalize(const QString& phone);
  static bool isValid(const QString& phone);
  static QString formatDisplay(const QString& phone);
  // The click-to-chat link, with the message when it is not blank; the empty text for a phone without digits.
  static QString getWhatsAppUrl(const QString& phone, const QString& message = {});
};
