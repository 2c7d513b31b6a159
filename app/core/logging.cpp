/*
 * Defines the logging categories and decides, when compiled, whether lines are printed or dropped.
 */
#include "core/logging.h"

#include <QString>
#include <QtGlobal>

// Without a level argument a category starts with its debug lines enabled; lcHost below starts at
// info instead.
Q_LOGGING_CATEGORY(lcDb, "zelmora.db")
Q_LOGGING_CATEGORY(lcRepository, "zelmora.repository")
Q_LOGGING_CATEGORY(lcSettings, "zelmora.settings")
Q_LOGGING_CATEGORY(lcBackend, "zelmora.backend")
Q_LOGGING_CATEGORY(lcNetwork, "zelmora.network")
Q_LOGGING_CATEGORY(lcSync, "zelmora.sync")
Q_LOGGING_CATEGORY(lcRealtime, "zelmora.realtime")
Q_LOGGING_CATEGORY(lcAuth, "zelmora.auth")
Q_LOGGING_CATEGORY(lcDevices, "zelmora.devices")
Q_LOGGING_CATEGORY(lcDocuments, "zelmora.documents")
Q_LOGGING_CATEGORY(lcPrinting, "zelmora.printing")
Q_LOGGING_CATEGORY(lcStartup, "zelmora.startup")
Q_LOGGING_CATEGORY(lcUi, "zelmora.ui")
Q_LOGGING_CATEGORY(lcBackup, "zelmora.backup")
Q_LOGGING_CATEGORY(lcUpdates, "zelmora.updates")
// Debug lines list the command-line arguments, which can carry links a user would not want in a log.
Q_LOGGING_CATEGORY(lcHost, "zelmora.host", QtInfoMsg)

void installLogFormat() {
#ifdef NDEBUG
  // Replaces Qt's handler for the whole process, so Qt's own messages and plain qDebug() lines
  // vanish too, whatever QT_LOGGING_RULES enables.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
#else
  qSetMessagePattern(QStringLiteral("%{message}"));
#endif
}
