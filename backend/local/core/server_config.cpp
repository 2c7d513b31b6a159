/*
 * Builds the server's settings from the command line and the environment, and derives the site
 * address and the file locations from them. Options that take a value use their environment
 * variable as the parser's default, so the command line wins over the environment, and the
 * environment over the built-in value. Invalid settings throw std::invalid_argument before a
 * config is returned.
 */
#include "core/server_config.h"

#include <QCommandLineParser>
#include <QDir>
#include <QProcessEnvironment>
#include <stdexcept>

namespace {

// Ignores case and surrounding blanks, so " Yes " counts as on. Other text, including an unset
// variable's empty string, counts as off.
bool isOn(const QString& value) {
  const QString v = value.trimmed().toLower();
  return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("on") || v == QLatin1String("yes");
}

// Rejects "0", "-5", "12x" and an empty string alike; `what` names the setting in the message.
int positiveNumber(const QString& value, const char* what) {
  bool ok = false;
  const int n = value.toInt(&ok);
  if (!ok || n <= 0)
    throw std::invalid_argument(std::string(what) + " must be a positive whole number, got \"" + value.toStdString() +
                                "\"");
  return n;
}

}  // namespace

// Depends on the port alone, so it is right only once the port has been set.
QString ServerConfig::siteUrl() const {
  return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

QString ServerConfig::pgSocketDir() const {
  return QDir(dataDir).filePath(QStringLiteral("pg"));
}

QString ServerConfig::outboxPath() const {
  return QDir(dataDir).filePath(QStringLiteral("outbox.jsonl"));
}

QString ServerConfig::keysPath() const {
  return QDir(dataDir).filePath(QStringLiteral("keys.json"));
}

ServerConfig ServerConfig::fromArguments(const QStringList& arguments) {
  const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Local backend: REST, procedures, auth, realtime and storage on PostgreSQL"));
  parser.addHelpOption();
  const QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("Data folder (ZELMORA_BACKEND_DIR)."),
                                   QStringLiteral("dir"), env.value(QStringLiteral("ZELMORA_BACKEND_DIR")));
  // The fallback applies only when the variable is unset; one set to something unusable reaches
  // positiveNumber and is refused there.
  const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Loopback port (ZELMORA_BACKEND_PORT)."),
                                QStringLiteral("port"),
                                env.value(QStringLiteral("ZELMORA_BACKEND_PORT"), QStringLiteral("54321")));
  const QCommandLineOption lifetime(
      QStringLiteral("token-lifetime"), QStringLiteral("Access token lifetime in seconds."), QStringLiteral("seconds"),
      env.value(QStringLiteral("ZELMORA_BACKEND_TOKEN_LIFETIME"), QStringLiteral("3600")));
  const QCommandLineOption confirm(QStringLiteral("confirm-signups"),
                                   QStringLiteral("Sign-ups wait for the mailed confirmation link."));
  const QCommandLineOption hide(QStringLiteral("hide-stock-procedures"),
                                QStringLiteral("Answer the stock procedures as missing."));
  const QCommandLineOption hideBatches(QStringLiteral("hide-stock-batches"),
                                       QStringLiteral("Answer the batch stock procedure as missing."));
  const QCommandLineOption redirects(
      QStringLiteral("redirect-urls"), QStringLiteral("Comma-separated address prefixes mail links may redirect to."),
      QStringLiteral("urls"), env.value(QStringLiteral("ZELMORA_BACKEND_REDIRECT_URLS")));
  parser.addOptions({dataDir, port, lifetime, confirm, hide, hideBatches, redirects});
  // Expects the program name as the first argument. It ends the process itself on --help or an
  // unknown option, so the code below sees only parsed arguments.
  parser.process(arguments);

  ServerConfig config;
  config.dataDir = parser.value(dataDir);
  if (config.dataDir.isEmpty())
    throw std::invalid_argument("the data folder is not set (--data-dir or ZELMORA_BACKEND_DIR)");
  // Made absolute once, so the paths derived from it do not shift if the working directory changes
  // later.
  config.dataDir = QDir(config.dataDir).absolutePath();
  const int p = positiveNumber(parser.value(port), "the port");
  // Checked before the cast to 16 bits, where 65536 would wrap to 0.
  if (p > 65535) throw std::invalid_argument("the port must be below 65536");
  config.port = quint16(p);
  config.tokenLifetimeSeconds = positiveNumber(parser.value(lifetime), "the token lifetime");
  // Either source can turn a switch on. The flag takes no value, so the command line cannot turn
  // off what the environment turned on.
  config.confirmSignups = parser.isSet(confirm) || isOn(env.value(QStringLiteral("ZELMORA_BACKEND_CONFIRM_SIGNUPS")));
  config.hideStockProcedures =
      parser.isSet(hide) || isOn(env.value(QStringLiteral("ZELMORA_BACKEND_HIDE_STOCK_PROCEDURES")));
  config.hideStockBatches =
      parser.isSet(hideBatches) || isOn(env.value(QStringLiteral("ZELMORA_BACKEND_HIDE_STOCK_BATCHES")));
  // "a, b," gives "a" and "b". Skipping empty parts also keeps the list empty when nothing is
  // configured, where a plain split would give one empty prefix.
  for (const QString& url : parser.value(redirects).split(QLatin1Char(','), Qt::SkipEmptyParts))
    config.redirectUrls << url.trimmed();
  return config;
}
