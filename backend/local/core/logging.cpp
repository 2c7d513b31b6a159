/*
 * Defines the log categories that other sources use through the header.
 */
#include "core/logging.h"

Q_LOGGING_CATEGORY(lcServerHttp, "zelmora.server.http")
Q_LOGGING_CATEGORY(lcServerDb, "zelmora.server.db")
Q_LOGGING_CATEGORY(lcServerRealtime, "zelmora.server.realtime")
