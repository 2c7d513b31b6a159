#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

// The folders of app/ form layers, and includes only go down: a lower layer that must tell a higher one something
// emits a signal or takes a function. This test reads every include between the folders of app/ and fails on an
// include that goes up a layer, on a folder no layer names, and on any cycle between folders, naming the includes
// that close it. Within the presentation, frame and widgets stand below every feature, and a feature includes another
// only where the features' table says so. docs/architecture.md shows the same tables.
namespace {

struct Layer {
  const char* name;
  QStringList folders;  // a folder and everything below it; "" is app/ itself
};

const QList<Layer>& layers() {
  static const QList<Layer> table{
      {"records and pure rules", {"", "core", "platform", "data/models", "services/rules"}},
      {"the local store", {"data/database", "services/localdb"}},
      {"repository and invoices", {"services/invoices", "services/repository"}},
      {"the backend client", {"services/backend", "services/network"}},
      {"sync and realtime", {"services/realtime", "services/sync"}},
      {"the remote store", {"services/remote"}},
      {"account and shell services",
       {"services/auth", "services/devices", "services/settings", "services/updates", "services/biometric",
        "services/documents", "services/printing", "services/backup"}},
      {"presentation", {"presentation"}},
      {"start-up", {"startup"}},
  };
  return table;
}

// Which feature may include which, beside frame and widgets, which every feature may include. frame includes no
// feature, widgets only frame.
const QMap<QString, QStringList>& featureNeighbours() {
  static const QMap<QString, QStringList> table{
      {"account", {"shell", "updates"}},                // the logout's confirmation, the what's-new card
      {"finance", {"inventory"}},                       // the expense categories
      {"people", {"sales"}},                            // a customer's sales: their history, returns and prints
      {"purchases", {"inventory", "people", "sales"}},  // products and categories, the supplier's account, a return
      {"sales", {"inventory"}},                         // the warehouses
      {"settings", {"shell"}},                          // the logout's confirmation
  };
  return table;
}

const QString kPresentation = QStringLiteral("presentation/");

// The feature of a folder under presentation/ ("sales" for presentation/sales/pos); empty for any other folder.
QString featureOf(const QString& folder) {
  if (!folder.startsWith(kPresentation)) return {};
  return folder.mid(kPresentation.size()).section(QLatin1Char('/'), 0, 0);
}

bool mayInclude(const QString& feature, const QString& other) {
  if (feature == QLatin1String("frame")) return false;
  if (other == QLatin1String("frame")) return true;
  if (feature == QLatin1String("widgets")) return false;
  return other == QLatin1String("widgets") || featureNeighbours().value(feature).contains(other);
}

// The rooms of one feature (presentation/sales/pos, presentation/sales/history) include each other freely: for the
// graph they are their feature's one folder.
QString unitOf(const QString& folder) {
  const QString feature = featureOf(folder);
  return feature.isEmpty() ? folder : kPresentation + feature;
}

bool within(const QString& folder, const QString& root) {
  return root.isEmpty() ? folder.isEmpty() : folder == root || folder.startsWith(root + QLatin1Char('/'));
}

// The layer of a folder: the one naming its longest root; -1 when none does.
int layerOf(const QString& folder) {
  int found = -1;
  qsizetype longest = -1;
  for (int index = 0; index < layers().size(); ++index) {
    for (const QString& root : layers()[index].folders) {
      if (within(folder, root) && root.size() > longest) {
        found = index;
        longest = root.size();
      }
    }
  }
  return found;
}

struct Include {
  QString from;  // the including file, relative to app/
  QString to;    // the included file, relative to app/
};

QString folderOf(const QString& file) {
  const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : file.left(slash);
}

class IncludeGraph {
 public:
  explicit IncludeGraph(const QString& appFolder) {
    QDirIterator files(appFolder, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    QStringList paths;
    while (files.hasNext()) paths << QDir(appFolder).relativeFilePath(files.next());
    const QSet<QString> known(paths.begin(), paths.end());
    static const QRegularExpression includeLine(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
    for (const QString& path : paths) {
      QFile file(appFolder + QLatin1Char('/') + path);
      if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
      for (const QByteArray& line : file.readAll().split('\n')) {
        const QRegularExpressionMatch match = includeLine.match(QString::fromUtf8(line));
        if (!match.hasMatch()) continue;
        QString target = match.captured(1);
        const QString beside = folderOf(path).isEmpty() ? target : folderOf(path) + QLatin1Char('/') + target;
        if (!known.contains(target)) target = beside;
        if (!known.contains(target)) continue;  // generated (app_export.h) or outside app/
        const QString from = unitOf(folderOf(path)), to = unitOf(folderOf(target));
        if (from != to) m_edges[from][to] << Include{path, target};
      }
    }
  }

  const QMap<QString, QMap<QString, QList<Include>>>& edges() const { return m_edges; }

  // Groups of folders that reach each other (Tarjan's strongly connected components), each of two or more.
  QList<QStringList> cycles() const {
    QList<QStringList> found;
    QHash<QString, int> index, low;
    QStringList stack;
    QSet<QString> onStack;
    int next = 0;
    std::function<void(const QString&)> visit = [&](const QString& folder) {
      index[folder] = low[folder] = next++;
      stack << folder;
      onStack << folder;
      for (const QString& target : m_edges.value(folder).keys()) {
        if (!index.contains(target)) {
          visit(target);
          low[folder] = qMin(low[folder], low[target]);
        } else if (onStack.contains(target)) {
          low[folder] = qMin(low[folder], index[target]);
        }
      }
      if (low[folder] != index[folder]) return;
      QStringList group;
      QString member;
      do {
        member = stack.takeLast();
        onStack.remove(member);
        group << member;
      } while (member != folder);
      if (group.size() > 1) found << group;
    };
    for (const QString& folder : m_edges.keys())
      if (!index.contains(folder)) visit(folder);
    return found;
  }

 private:
  QMap<QString, QMap<QString, QList<Include>>> m_edges;
};

QString describe(const QList<Include>& includes) {
  QStringList lines;
  for (const Include& include : includes) lines << QStringLiteral("    %1 includes %2").arg(include.from, include.to);
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

class FolderLayersTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    const QString source = qEnvironmentVariable("ZELMORA_SOURCE_DIR");
    QVERIFY2(QDir(source + QStringLiteral("/app")).exists(), "ZELMORA_SOURCE_DIR names no project");
    m_graph.emplace(source + QStringLiteral("/app"));
    QVERIFY2(!m_graph->edges().isEmpty(), "no includes between folders were found");
  }

  void everyFolderHasALayer() {
    QStringList unplaced;
    for (auto from = m_graph->edges().begin(); from != m_graph->edges().end(); ++from) {
      if (layerOf(from.key()) < 0) unplaced << from.key();
      for (const QString& to : from.value().keys())
        if (layerOf(to) < 0) unplaced << to;
    }
    unplaced.removeDuplicates();
    for (const QString& folder : unplaced) qInfo().noquote() << "folder in no layer:" << folder;
    QVERIFY2(unplaced.isEmpty(), "some folders are in no layer (listed above)");
  }

  void includesGoDownOnly() {
    QStringList upward;
    for (auto from = m_graph->edges().begin(); from != m_graph->edges().end(); ++from) {
      for (auto to = from.value().begin(); to != from.value().end(); ++to) {
        const int lower = layerOf(from.key()), higher = layerOf(to.key());
        if (lower < 0 || higher <= lower) continue;
        upward << QStringLiteral("%1 (%2) reaches up to %3 (%4):\n%5")
                      .arg(from.key(), QLatin1String(layers()[lower].name), to.key(),
                           QLatin1String(layers()[higher].name), describe(to.value()));
      }
    }
    for (const QString& report : upward) qInfo().noquote() << report;
    QVERIFY2(upward.isEmpty(), "some includes reach up a layer (listed above)");
  }

  // Each include of one feature by another is in the table, and each entry of the table is still used.
  void featuresIncludeOnlyTheirNeighbours() {
    QStringList reports;
    QSet<QString> used;
    for (auto from = m_graph->edges().begin(); from != m_graph->edges().end(); ++from) {
      const QString feature = featureOf(from.key());
      if (feature.isEmpty()) continue;
      for (auto to = from.value().begin(); to != from.value().end(); ++to) {
        const QString other = featureOf(to.key());
        if (other.isEmpty()) continue;
        used << feature + QLatin1Char('>') + other;
        if (!mayInclude(feature, other))
          reports << QStringLiteral("%1 includes %2, which the features' table does not allow:\n%3")
                         .arg(feature, other, describe(to.value()));
      }
    }
    for (auto row = featureNeighbours().begin(); row != featureNeighbours().end(); ++row)
      for (const QString& other : row.value())
        if (!used.contains(row.key() + QLatin1Char('>') + other))
          reports << QStringLiteral("the features' table lets %1 include %2, which it no longer does")
                         .arg(row.key(), other);
    for (const QString& report : reports) qInfo().noquote() << report;
    QVERIFY2(reports.isEmpty(), "some features include each other outside their table (listed above)");
  }

  void foldersIncludeEachOtherInNoCycle() {
    QStringList reports;
    for (const QStringList& group : m_graph->cycles()) {
      QStringList closing;
      for (const QString& from : group)
        for (const QString& to : group)
          if (m_graph->edges().value(from).contains(to))
            closing << QStringLiteral("  %1 -> %2:\n%3").arg(from, to, describe(m_graph->edges()[from][to]));
      reports << QStringLiteral("cycle between %1:\n%2").arg(group.join(", "), closing.join(QLatin1Char('\n')));
    }
    for (const QString& report : reports) qInfo().noquote() << report;
    QVERIFY2(reports.isEmpty(), "some folders include each other in a cycle (listed above)");
  }

 private:
  std::optional<IncludeGraph> m_graph;
};

QTEST_GUILESS_MAIN(FolderLayersTest)
#include "tst_folder_layers.moc"
