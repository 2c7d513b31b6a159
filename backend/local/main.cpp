/*
 * Runs the backend as a console process: it reads the settings, then either prints the client's
 * address and key and exits, or builds the backend, binds its port and enters the event loop. A
 * std::exception on the way becomes one line on stderr and exit code 1.
 */
#include <QCoreApplication>
#include <QTextStream>
#include <exception>

#include "local_backend.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Each line names its component itself.
  qSetMessagePattern(QStringLiteral("%{message}"));
  QCoreApplication::setApplicationName(QStringLiteral("zelmora-backend"));
  QStringList arguments = QCoreApplication::arguments();
  // Removed before parsing, so fromArguments does not see this option.
  const bool printEnv = arguments.removeAll(QStringLiteral("--print-env")) > 0;
  try {
    const ServerConfig config = ServerConfig::fromArguments(arguments);
    if (printEnv) {
      // Only the keys are needed; the database is not touched.
      const ProjectKeys keys = ProjectKeys::loadOrCreate(config.keysPath());
      QTextStream(stdout) << "SUPABASE_URL=" << config.siteUrl() << "\nSUPABASE_ANON_KEY=" << keys.anonKey << '\n';
      return 0;
    }
    LocalBackend backend(config);
    const quint16 port = backend.start();
    QTextStream(stdout) << "[zelmora-backend] listening on http://127.0.0.1:" << port << Qt::endl;
    return app.exec();
  } catch (const std::exception& error) {
    QTextStream(stderr) << "[zelmora-backend] " << error.what() << Qt::endl;
    return 1;
  }
}
