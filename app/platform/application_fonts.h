#pragma once

#include <QString>
#include <QStringList>

#include "app_export.h"

// The program's own font files in Qt's font database, each registered once per process on the UI thread. A
// registration rebuilds the database and empties the UI thread's font cache, so the font engines still in use
// elsewhere (a glyph node being drawn, a document laid out on a worker) lose their owner and can be freed on the
// wrong thread. The window's appearance and the documents ask here, and whichever comes first registers. Answers the
// file's families, empty when it is no font (a failure is not remembered).
APP_EXPORT QStringList registerApplicationFont(const QString& path);
