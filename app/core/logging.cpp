#include "core/logging.h"

#include <QString>
#include <QtGlobal>

void installLogFormat() {
#ifdef NDEBUG
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
#else
  qSetMessagePattern(QStringLiteral("%{if-category}[%{category}] %{endif}%{message}"));
#endif
}
