#pragma once

#include <QString>

#include "app_export.h"

// The system clipboard, plain text only. Services take one at construction.
class APP_EXPORT Clipboard {
 public:
  virtual ~Clipboard() = default;

  virtual QString text() const = 0;
  virtual void setText(const QString& text) = 0;
};
