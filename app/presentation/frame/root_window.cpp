#include "presentation/frame/root_window.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QTranslator>

#include "platform/application_fonts.h"
#include "presentation/frame/view_files.h"

namespace {
const char* const kFontFolder = ":/Zelmora/resources/fonts";
const char* const kScreenFont = "Tajawal";
const char* const kFallbackFont = "Noto Sans Arabic";

// The toolkit's own texts (the file chooser's labels and buttons, the standard dialog buttons) in Arabic, from the
// toolkit's translations where the system has them; without them those texts stay in English.
void installToolkitTranslations() {
  auto* translations = new QTranslator(QCoreApplication::instance());
  if (translations->load(QLocale(QLocale::Arabic), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translations);
  else
    delete translations;
}

}  // namespace

void prepareAppearance() {
  installToolkitTranslations();
  QQuickStyle::setStyle(QStringLiteral("Material"));
  QGuiApplication::setLayoutDirection(Qt::RightToLeft);
  QGuiApplication::setApplicationName(QStringLiteral("Zelmora Pro"));
  QGuiApplication::setOrganizationName(QStringLiteral("Zelmora"));

  const QDir fonts(QString::fromLatin1(kFontFolder));
  for (const QString& file : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files))
    registerApplicationFont(fonts.filePath(file));
  QFont font(QFontDatabase::families().contains(QLatin1String(kScreenFont)) ? QString::fromLatin1(kScreenFont)
                                                                            : QString::fromLatin1(kFallbackFont));
  font.setPointSize(11);
  QGuiApplication::setFont(font);
}

void prepareEngine(QQmlEngine& engine) {
  // The module's QML files reach each other across its folders through its qmldir, which lies in the resources.
  engine.addImportPath(QStringLiteral("qrc:/"));
}

bool loadRootWindow(QQmlApplicationEngine& engine) {
  prepareEngine(engine);
  engine.load(moduleViewUrl(QStringLiteral("Main")));
  return !engine.rootObjects().isEmpty();
}
