#pragma once

#include <QLoggingCategory>

// The server's log areas, named "zelmora.server.<area>" so that QT_LOGGING_RULES switches one on or off
// ("zelmora.server.realtime.debug=true"). A line starts with its component in brackets and is written in English:
//   qCWarning(lcServerHttp).noquote() << "[HttpServer]" << request.method << request.path << "failed:" << why;
Q_DECLARE_LOGGING_CATEGORY(lcServerHttp)      // zelmora.server.http: requests and their failures
Q_DECLARE_LOGGING_CATEGORY(lcServerDb)        // zelmora.server.db: connections, notices and migrations
Q_DECLARE_LOGGING_CATEGORY(lcServerRealtime)  // zelmora.server.realtime: sockets, channels and change events
