#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// The screens are composed in one place: startup/ builds each controller and view state over the registered
// services (its compose_<feature>.cpp), and presentation/ only declares what each needs. This test reads every file
// under app/presentation and fails on any that looks a service up in the locator or includes it, naming the lines.
namespace {

struct Finding {
  QString file;  // relative to app/
  int line = 0;
  QString text;
};

QList<Finding> locatorUses(const QString& appFolder, const QString& folder) {
  static const QRegularExpression use(QStringLiteral("\\bServiceLocator\\b|\"core/service_locator\\.h\""));
  QList<Finding> found;
  QDirIterator files(appFolder + QLatin1Char('/') + folder, {"*.h", "*.cpp", "*.qml", "*.js"}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
    int number = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
      ++number;
      const QString text = QString::fromUtf8(line);
      if (use.match(text).hasMatch())
        found << Finding{QDir(appFolder).relativeFilePath(path), number, text.trimmed()};
    }
  }
  return found;
}

}  // namespace

class CompositionRootTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    m_app = qEnvironmentVariable("ZELMORA_SOURCE_DIR") + QStringLiteral("/app");
    QVERIFY2(QDir(m_app + QStringLiteral("/presentation")).exists(), "ZELMORA_SOURCE_DIR names no project");
  }

  // The check reads what it should: the composition root does use the locator.
  void theRootIsWhereTheLocatorIsRead() { QVERIFY(!locatorUses(m_app, QStringLiteral("startup")).isEmpty()); }

  void presentationMakesNoLocatorLookUp() {
    const QList<Finding> found = locatorUses(m_app, QStringLiteral("presentation"));
    for (const Finding& finding : found)
      qInfo().noquote() << QStringLiteral("%1:%2: %3").arg(finding.file).arg(finding.line).arg(finding.text);
    QVERIFY2(found.isEmpty(), "presentation files look services up in the locator (listed above): compose them in "
                              "startup/compose_<feature>.cpp");
  }

 private:
  QString m_app;
};

QTEST_GUILESS_MAIN(CompositionRootTest)
#include "tst_composition_root.moc"
