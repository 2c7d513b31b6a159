#include "services/documents/layout/document_font.h"

QFont DocumentFont::font(qreal pointSize) const {
  QFont result(family);
  result.setStyleName(styleName);
  result.setPointSizeF(pointSize);
  // Hinting would snap advances to the measuring device's grid; the PDF keeps exact outlines.
  result.setHintingPreference(QFont::PreferNoHinting);
  result.setKerning(true);
  return result;
}
