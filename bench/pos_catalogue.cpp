// The point of sale's catalogue of 100,000 products: a scan added to the cart by its barcode, and the grid filtered
// and sorted after a keystroke, each as the controller does it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>

#include "presentation/sales/catalogue/product_catalogue.h"

namespace {

// Builds the products in memory, loads them into one ProductCatalogue and times its calls
// directly, with no window or store involved. Loading comes first because both loops query that
// same instance. The targets are only printed: a barcode that isn't found ends the run with 1,
// while a slow figure leaves the exit status at 0.
constexpr int kProducts = 100000;
constexpr int kScans = 2000;
constexpr int kKeystrokes = 60;

QList<ProductModel> products() {
  QList<ProductModel> list;
  list.reserve(kProducts);
  for (int i = 0; i < kProducts; ++i) {
    ProductModel product;
    product.id = QStringLiteral("p%1").arg(i);
    product.name = QStringLiteral("منتج %1 Product").arg(i, 6, 10, QLatin1Char('0'));
    // 1000003 is prime and larger than the number of products, so no two share a barcode, and
    // 99999 * 7919 still fits a 32-bit int. Product 127 gives 1005713 % 1000003 = 5710, hence
    // 620000005710.
    product.barcode = QStringLiteral("62%1").arg(i * 7919 % 1000003, 10, 10, QLatin1Char('0'));
    product.price = 1 + i % 500;
    product.stock = i % 13;
    product.category = QStringLiteral("فئة %1").arg(i % 40);
    list << product;
  }
  return list;
}

// Sorts its own copy, so the caller's order stays. `values` must not be empty. Of 2,000 values,
// share 0.5 reads index 1000, and share 1.0 gives 2000, held to the last index, 1999.
double percentile(QList<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(share * values.size())));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QList<ProductModel> all = products();
  ProductCatalogue catalogue;
  QElapsedTimer timer;
  timer.start();
  catalogue.load(all);
  const double loading = timer.nsecsElapsed() / 1e6;

  QList<double> scans;
  for (int i = 0; i < kScans; ++i) {
    // Steps of 37 end at 1999 * 37 = 73963, so no product is scanned twice. The code is copied
    // before the timer restarts.
    const QString code = *all.at(i * 37 % kProducts).barcode;
    timer.restart();
    const std::optional<ProductModel> found = catalogue.byBarcode(code);
    scans << timer.nsecsElapsed() / 1e6;
    if (!found) return 1;
  }

  // Typing "منتج 0012" a character at a time, under each sort order and in two categories.
  const QString typed = QStringLiteral("منتج 0012");
  const QStringList sorts{"name_asc", "name_desc", "price_asc", "price_desc", "stock_desc", "stock_asc"};
  QList<double> keystrokes;
  for (int k = 0; k < kKeystrokes; ++k) {
    const QString search = typed.left(1 + k % typed.size());
    const QString sort = sorts.at(k % sorts.size());
    // The six sorts also follow k, so each order always meets the same category: name_asc the
    // single one, name_desc all of them.
    const QString category = k % 2 ? ProductCatalogue::kAllCategories : QStringLiteral("فئة 7");
    timer.restart();
    const QList<int> shown = catalogue.filter(search, category, sort, k % 3 == 0);
    keystrokes << timer.nsecsElapsed() / 1e6;
    Q_UNUSED(shown);
  }

  QTextStream out(stdout);
  out << "point-of-sale catalogue of " << kProducts << " products (loaded in " << loading << " ms)\n";
  out << "  scan by barcode, " << kScans << " scans: median " << percentile(scans, 0.5) << " ms, max "
      << percentile(scans, 1.0) << " ms (target: at most 1 ms)\n";
  out << "  filter and sort after a keystroke, " << kKeystrokes << " keystrokes: median " << percentile(keystrokes, 0.5)
      << " ms, max " << percentile(keystrokes, 1.0)
      << " ms (target: at most 30 ms; each sort order's first keystroke sorts once)\n";
  return 0;
}
