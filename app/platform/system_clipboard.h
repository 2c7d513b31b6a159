#pragma once

#include "app_export.h"
#include "platform/clipboard.h"

// The desktop's clipboard (QGuiApplication::clipboard); needs the application object of a program with a window.
class APP_EXPORT SystemClipboard : public Clipboard {
 public:
  QString text() const override;
  void setText(const QString& text) override;
};
