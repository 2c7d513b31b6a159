#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "app_export.h"

// A loaded TrueType face of a document: the family and style it was registered under. Several faces share the
// family "Cairo", so the style name picks the file's own face.
struct APP_EXPORT DocumentFont {
  QString family;
  QString styleName;

  QFont font(qreal pointSize) const;
};

struct TextStyle {
  DocumentFont font;
  qreal size = 10;
  QColor color = Qt::black;
};
