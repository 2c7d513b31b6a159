// The point-of-sale screen over a catalogue of 100,000 products already in memory: the first frame of the grid,
// and a search keystroke to the updated grid (the controller's filter, the model's reset and the frame drawn), in a
// window rendered offscreen.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTextStream>
#include <algorithm>

#include "await_task.h"
#include "core/service_locator.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/root_window.h"
#include "presentation/frame/view_files.h"
#include "presentation/sales/pos/sales_controller.h"
#include "repository_fixture.h"
#include "test_account.h"

namespace {

// Seeds the repository, signs a test account in and registers the services, then loads the
// catalogue before any QML exists, so reading the store stays out of both figures. The sales view
// is then created inside a host window, and each measurement ends when the window reports a
// swapped frame. Exit statuses 1 to 4 tell which step failed: the product count, the window, the
// first frame or a keystroke's frame. Missing a target changes no status.
constexpr int kProducts = 100000;
constexpr int kKeystrokes = 40;

// Stock runs from 1 to 13, so no product is out of stock. The multiplier and prime modulus keep
// the barcodes distinct.
QList<QJsonObject> products() {
  QList<QJsonObject> list;
  list.reserve(kProducts);
  for (int i = 0; i < kProducts; ++i)
    list << QJsonObject{{"id", QStringLiteral("p%1").arg(i)},
                        {"name", QStringLiteral("منتج %1 Product").arg(i, 6, 10, QLatin1Char('0'))},
                        {"barcode", QStringLiteral("62%1").arg(i * 7919 % 1000003, 10, 10, QLatin1Char('0'))},
                        {"price", 1 + i % 500},
                        {"stock", 1 + i % 13},
                        {"category", QStringLiteral("فئة %1").arg(i % 40)}};
  return list;
}

// Counts `item` itself and everything below it, following visual children rather than QObject
// children. Items that exist but are hidden count too.
int itemsNamed(QQuickItem* item, const QString& name) {
  int count = item->objectName() == name ? 1 : 0;
  for (QQuickItem* child : item->childItems()) count += itemsNamed(child, name);
  return count;
}

double percentile(QList<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(share * values.size())));
}

// The alias lets the caller hand the view's address to the frame as an initial property, set
// before creation completes. The window must be visible, or no frame would be swapped.
const char* const kHost = R"(
import QtQuick
import Zelmora
Window {
    width: 1280
    height: 800
    visible: true
    property alias homeSource: frame.homeSource
    AppFrame { id: frame; anchors.fill: parent }
}
)";

class Bench : public RepositoryFixture {
 public:
  int run() {
    setUpRepository();
    resetRepository();
    seed("products", products());
    TestAccount account;
    account.signIn(BackendUser{"me", "me@shop.example"}, {{"id", "me"}});
    ServiceLocator::put(repo.get());
    ServiceLocator::put(&account.auth);
    Navigator* navigator = ServiceLocator::put(new Navigator(nullptr));
    auto* sales = ServiceLocator::put(new SalesController(
        SalesServices{.repository = *repo, .maySell = [] { return true; }, .navigator = navigator}));
    awaitTask(sales->catalogue()->loadProducts());
    // A short load would make the later figures look better than they are, so the run stops here.
    if (sales->catalogue()->products().size() != kProducts) return 1;

    QQmlApplicationEngine engine;
    prepareEngine(engine);
    QQmlComponent host(&engine);
    host.setData(kHost, QUrl(QStringLiteral("qrc:/pos_screen_bench.qml")));
    // The host's QML is set before the clock starts; creating the window and the view inside it is
    // part of the first frame's time.
    QElapsedTimer timer;
    timer.start();
    auto* window = qobject_cast<QQuickWindow*>(
        host.createWithInitialProperties({{"homeSource", moduleViewUrl(QStringLiteral("SalesView"))}}));
    if (!window) return 2;
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    if (!swapped.wait(5000)) return 3;
    const double firstFrame = timer.nsecsElapsed() / 1e6;
    const int delegates = itemsNamed(window->contentItem(), QStringLiteral("productCard"));

    const QString typed = QStringLiteral("منتج 0012");
    QList<double> keystrokes;
    for (int k = 0; k < kKeystrokes; ++k) {
      swapped.clear();
      timer.restart();
      // The prefix grows from one to nine characters and starts again at k = 9, so the grid is
      // also timed when a long search falls back to a single letter.
      sales->catalogue()->setProductSearch(typed.left(1 + k % typed.size()));
      sales->catalogue()->filterProducts();
      // Asks for a frame even when the new result leaves the scene unchanged; without it the wait
      // below could run out and end the run with 4.
      window->update();
      if (!swapped.wait(5000)) return 4;
      keystrokes << timer.nsecsElapsed() / 1e6;
    }

    QTextStream out(stdout);
    out << "point-of-sale screen over " << kProducts << " products in memory\n";
    out << "  first frame of the grid: " << firstFrame << " ms with " << delegates
        << " cards made (target: at most 300 ms; only the visible cards exist)\n";
    out << "  keystroke to the updated grid, " << kKeystrokes << " keystrokes: median " << percentile(keystrokes, 0.5)
        << " ms, max " << percentile(keystrokes, 1.0) << " ms (target: at most 50 ms)\n";
    // The caller owns the object the component created. It goes while the engine and the services
    // its view uses still exist.
    delete window;
    return 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Must be set before QGuiApplication is constructed, as that is when Qt picks its platform
  // plugin.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  prepareAppearance();
  return Bench().run();
}
