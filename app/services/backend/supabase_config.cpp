/*
 * Finds the settings file, reads it and checks the result, reporting problems through the error
 * field instead of throwing. load() walks the candidate paths and hands the variables of the first
 * existing file to fromVariables(), which trims, defaults and validates them.
 */
#include "services/backend/supabase_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include "services/backend/environment_file.h"

namespace {

constexpr char kFileName[] = ".env";
constexpr char kDefaultResolver[] = "1.1.1.1";

}  // namespace

QStringList SupabaseConfig::searchPaths() {
  QStringList paths;
  // The program's folder is known only once an application object exists, so that candidate is
  // left out before then.
  if (QCoreApplication::instance()) paths << QDir(QCoreApplication::applicationDirPath()).filePath(kFileName);
  const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  if (!config.isEmpty()) paths << QDir(config).filePath(kFileName);
  paths << QDir::current().filePath(kFileName);
  return paths;
}

SupabaseConfig SupabaseConfig::load(const QStringList& paths) {
  for (const QString& path : paths) {
    // The first existing file settles the search: if it can't be read, the result carries an error
    // and later paths are not tried.
    if (!QFileInfo(path).isFile()) continue;
    const auto variables = EnvironmentFile::read(path);
    SupabaseConfig config;
    if (variables) {
      config = fromVariables(*variables);
    } else {
      config.error = QStringLiteral("تعذرت قراءة ملف إعدادات الخادم (.env)، لذلك لا يمكن الاتصال بالخادم.");
    }
    config.sourcePath = path;
    return config;
  }
  SupabaseConfig config;
  config.reachabilityResolver = QString::fromLatin1(kDefaultResolver);
  config.error = QStringLiteral(
      "ملف إعدادات الخادم (.env) غير موجود، لذلك لا يمكن الاتصال بالخادم. البيانات محفوظة على هذا الجهاز.");
  return config;
}

SupabaseConfig SupabaseConfig::fromVariables(const QHash<QString, QString>& variables) {
  SupabaseConfig config;
  // Trailing slashes are cut because request paths are appended with their own leading slash.
  config.url = variables.value(QStringLiteral("SUPABASE_URL")).trimmed();
  while (config.url.endsWith(QLatin1Char('/'))) config.url.chop(1);
  config.anonKey = variables.value(QStringLiteral("SUPABASE_ANON_KEY")).trimmed();
  const QUrl url(config.url, QUrl::StrictMode);
  // The default applies when the variable is absent; one that is present but blank gives an empty
  // host.
  config.reachabilityHost = variables.value(QStringLiteral("ZELMORA_REACHABILITY_HOST"), url.host()).trimmed();
  config.reachabilityResolver =
      variables.value(QStringLiteral("ZELMORA_REACHABILITY_RESOLVER"), QString::fromLatin1(kDefaultResolver)).trimmed();
  // Missing values are tested before the address is checked, so an empty address is reported as
  // missing, not as malformed.
  if (config.url.isEmpty() || config.anonKey.isEmpty()) {
    config.error = QStringLiteral(
        "ملف إعدادات الخادم (.env) لا يحتوي على SUPABASE_URL و SUPABASE_ANON_KEY، لذلك لا يمكن الاتصال بالخادم.");
  } else if (!url.isValid() || url.host().isEmpty() ||
             (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
    config.error = QStringLiteral("عنوان الخادم في ملف الإعدادات (.env) غير صالح، لذلك لا يمكن الاتصال بالخادم.");
  }
  return config;
}
