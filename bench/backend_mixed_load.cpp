// The local backend under the mixed load of a few busy stores: product pages, embedded reads, inserted sales and
// movements, and product and warehouse stock deltas, sent by 32 clients at once over their own connections.
// Run a release build: `cmake --build build/release --target bench_backend_mixed_load zelmora-backend`, then
// `build/release/bench/bench_backend_mixed_load`.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTextStream>
#include <QUuid>
#include <algorithm>
#include <memory>

#include "local_backend_fixture.h"

namespace {

// Each store has its own owner, warehouse and products, and `nextCall` draws a store for each
// request.
constexpr int kStores = 4;
constexpr int kProductsPerStore = 300;
constexpr int kConcurrency = 32;
// Requests in all, not for each client: about 125 for each of the 32, though faster replies let a
// client send more.
constexpr int kRequests = 4000;

struct Store {
  LocalBackendFixture::Account owner;
  QString warehouseId;
};

// Ids follow from the numbers alone, such as s2-p17, so `nextCall` can name a seeded product
// without a list of them being kept.
QString productId(int store, int i) {
  return QStringLiteral("s%1-p%2").arg(store).arg(i);
}

// A JSON document holds an array or an object at its top. Anything that isn't an array goes
// through `toObject`, which gives an empty object for other kinds of value.
QJsonDocument doc(const QJsonValue& value) {
  return value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
}

// Stops at the first insert that isn't answered with 201 and returns false. A store joins `stores`
// only once all its rows are in, so the load doesn't address a half-seeded one.
bool seed(LocalBackendFixture& backend, QList<Store>& stores) {
  for (int s = 0; s < kStores; ++s) {
    Store store;
    store.owner = backend.signUp(QStringLiteral("owner%1@load.example").arg(s));
    store.warehouseId = QStringLiteral("s%1-w").arg(s);
    const QString user = store.owner.id;
    const QByteArray token = store.owner.accessToken;
    QJsonArray products;
    for (int i = 0; i < kProductsPerStore; ++i)
      products << QJsonObject{{QStringLiteral("id"), productId(s, i)},
                              {QStringLiteral("user_id"), user},
                              {QStringLiteral("name"), QStringLiteral("Product %1").arg(i)},
                              {QStringLiteral("price"), 10 + i % 50},
                              {QStringLiteral("stock"), 1000}};
    // A list and not a map, because the order counts: the profile goes in first, then the
    // warehouse, then the products, which travel as one array in a single request.
    const QList<std::pair<QString, QJsonValue>> rows{
        {QStringLiteral("profiles"),
         QJsonObject{{QStringLiteral("id"), user}, {QStringLiteral("email"), store.owner.email}}},
        {QStringLiteral("warehouses"), QJsonObject{{QStringLiteral("id"), store.warehouseId},
                                                   {QStringLiteral("user_id"), user},
                                                   {QStringLiteral("name"), QStringLiteral("Main")}}},
        {QStringLiteral("products"), products}};
    for (const auto& [table, body] : rows) {
      // Sent with the owner's own token, the same one the load uses later, so the rows are written
      // as the user who will read and change them.
      if (backend.rest("POST", table, doc(body), token).status != 201) return false;
    }
    stores << store;
  }
  return true;
}

// One request of the mix, chosen by the dice.
struct Call {
  int store;
  QByteArray method;
  QString path;
  QByteArray body;
};

// The roll of 0 to 99 sets the mix: 35% product pages, 20% sales with their creator, 15% new
// sales, 10% movements, 10% product deltas and 10% warehouse deltas. The bounds are cumulative, so
// a roll of 72 passes the first three tests and becomes a movement. User, product and warehouse
// come from the same store.
Call nextCall(const QList<Store>& stores, QRandomGenerator& dice) {
  const int s = int(dice.bounded(kStores));
  const Store& store = stores[s];
  const int roll = int(dice.bounded(100));
  const QString product = productId(s, int(dice.bounded(kProductsPerStore)));
  // A fresh id for each call serves as the new row's key or as the delta's operation id, so no
  // request repeats an earlier one.
  const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  auto json = [](const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); };
  if (roll < 35)
    return {s,
            "GET",
            QStringLiteral("products?select=*&order=id.asc&limit=50&offset=%1").arg(dice.bounded(kProductsPerStore)),
            {}};
  if (roll < 55)
    return {s,
            "GET",
            QStringLiteral("sales?select=*,creator:profiles!sales_created_by_fkey(full_name,email)"
                           "&order=id.desc&limit=20"),
            {}};
  if (roll < 70)
    return {s, "POST", QStringLiteral("sales"),
            json({{QStringLiteral("id"), id},
                  {QStringLiteral("user_id"), store.owner.id},
                  {QStringLiteral("total"), 25.5},
                  {QStringLiteral("created_by"), store.owner.id},
                  {QStringLiteral("warehouse_id"), store.warehouseId}})};
  if (roll < 80)
    return {s, "POST", QStringLiteral("item_movements"),
            json({{QStringLiteral("id"), id},
                  {QStringLiteral("user_id"), store.owner.id},
                  {QStringLiteral("product_id"), product},
                  {QStringLiteral("warehouse_id"), store.warehouseId},
                  {QStringLiteral("quantity"), -1}})};
  if (roll < 90)
    return {s, "POST", QStringLiteral("rpc/apply_product_stock_delta"),
            json({{QStringLiteral("p_operation_id"), id},
                  {QStringLiteral("p_product_id"), product},
                  {QStringLiteral("p_delta"), -1}})};
  return {s, "POST", QStringLiteral("rpc/apply_warehouse_stock_delta"),
          json({{QStringLiteral("p_operation_id"), id},
                {QStringLiteral("p_warehouse_id"), store.warehouseId},
                {QStringLiteral("p_product_id"), product},
                {QStringLiteral("p_delta"), -1}})};
}

// Keeps kConcurrency requests in flight, each client on its own manager and so its own connection.
class LoadRun : public QObject {
 public:
  // Keeps references, not copies: the backend and the store list must outlive the run, as they do
  // in `main`.
  LoadRun(const LocalBackendFixture& backend, const QList<Store>& stores) : m_backend(backend), m_stores(stores) {}

  // Sends one request for each client; from then on each finished reply sends the next. The
  // replies arrive through the event loop, so the caller must start it afterwards.
  void start() {
    m_clock.start();
    for (int c = 0; c < kConcurrency; ++c) {
      m_managers.push_back(std::make_unique<QNetworkAccessManager>());
      send(m_managers.back().get());
    }
  }

  QList<double> latenciesMs;
  int errors = 0;
  qint64 elapsedMs = 0;

 private:
  void send(QNetworkAccessManager* manager) {
    // Once all requests are out, a client that finishes sends nothing more and the replies still
    // under way run out. Counting at the send keeps the total at exactly 4,000.
    if (m_sent == kRequests) return;
    ++m_sent;
    // The dice are thrown in the order of sending, so the fixed seed repeats the sequence of
    // choices, while which client gets which call depends on whose reply comes first.
    const Call call = nextCall(m_stores, m_dice);
    QNetworkRequest request(QUrl(m_backend.url() + QStringLiteral("/rest/v1/") + call.path));
    request.setRawHeader("apikey", m_backend.anonKey());
    request.setRawHeader("Authorization", "Bearer " + m_stores[call.store].owner.accessToken);
    if (!call.body.isEmpty()) request.setRawHeader("Content-Type", "application/json");
    QElapsedTimer timer;
    timer.start();
    QNetworkReply* reply = manager->sendCustomRequest(request, call.method, call.body);
    // The timer is captured by value: the copy keeps its start time after `send` has returned.
    connect(reply, &QNetworkReply::finished, this, [this, reply, manager, timer] {
      // Failed requests are recorded too, because the length of this list is also the count of
      // finished ones that ends the run.
      latenciesMs << timer.nsecsElapsed() / 1e6;
      const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      // A request that got no HTTP answer has no status attribute, which reads as 0 and so counts
      // as an error.
      if (status < 200 || status >= 300) {
        // All errors are counted, but only the first five are printed, so a broken backend doesn't
        // flood the output.
        if (++errors <= 5)
          QTextStream(stderr) << "failed: " << status << ' ' << reply->url().path() << ' ' << reply->readAll() << '\n';
      }
      // The reply is still sending its signal here, so it is released later by the event loop and
      // not deleted on the spot.
      reply->deleteLater();
      if (latenciesMs.size() == kRequests) {
        elapsedMs = m_clock.elapsed();
        QCoreApplication::quit();
        return;
      }
      send(manager);
    });
  }

  const LocalBackendFixture& m_backend;
  const QList<Store>& m_stores;
  std::vector<std::unique_ptr<QNetworkAccessManager>> m_managers;
  QRandomGenerator m_dice{20260101};
  QElapsedTimer m_clock;
  int m_sent = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  LocalBackendFixture backend;
  if (!backend.start()) {
    QTextStream(stderr) << backend.error() << '\n';
    return 1;
  }
  QList<Store> stores;
  if (!seed(backend, stores)) {
    QTextStream(stderr) << "seeding the stores failed\n";
    return 1;
  }
  LoadRun run(backend, stores);
  run.start();
  app.exec();
  // Sorted in place once the loop has ended; the lookup below only indexes and relies on this
  // order.
  std::sort(run.latenciesMs.begin(), run.latenciesMs.end());
  // Takes the value at p times the last index, rounded down: of 4,000 latencies, 0.5 gives index
  // 1999 and 0.95 gives index 3799.
  const auto percentile = [&](double p) { return run.latenciesMs[qsizetype(p * (run.latenciesMs.size() - 1))]; };
  // The rate is over the wall-clock time of the whole run: 4,000 requests in 8,000 ms print as 500
  // requests/s.
  out << "mixed load, " << kRequests << " requests at concurrency " << kConcurrency << ": "
      << qRound(kRequests * 1000.0 / run.elapsedMs) << " requests/s, p50 " << QString::number(percentile(0.5), 'f', 1)
      << " ms, p95 " << QString::number(percentile(0.95), 'f', 1) << " ms, errors " << run.errors << '\n';
  // One failed request is enough for a failing exit code, so a script can tell a run whose figures
  // include errors.
  return run.errors == 0 ? 0 : 1;
}
