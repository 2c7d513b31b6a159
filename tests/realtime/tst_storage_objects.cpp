#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include "local_backend_fixture.h"

namespace {

// A GET with no key and no token, as an image loader sends it.
HttpReply fetchWithoutKey(const QString& url) {
  QNetworkAccessManager network;
  QNetworkReply* reply = network.get(QNetworkRequest(QUrl(url)));
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  HttpReply result;
  result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  result.body = reply->readAll();
  for (const auto& [name, value] : reply->rawHeaderPairs()) result.headers.insert(name.toLower(), value);
  delete reply;
  return result;
}

}  // namespace

// Store logos in file storage: an owner uploads under its own name and anyone reads it at the public address;
// writes outside the caller's own names, duplicates, oversized files and other file types are refused.
class StorageObjectsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void uploadedLogoIsPublic();
  void multipartUploadKeepsCacheControl();
  void refusedUploads_data();
  void refusedUploads();
  void missingObjectIsNotFound();
  void namesStayInTheirFolder_data();
  void namesStayInTheirFolder();

 private:
  QString logoName(const QString& userId, const QString& suffix) const {
    return QStringLiteral("logo_") + userId + QLatin1Char('_') + suffix;
  }
  HttpReply upload(const QString& name, const QByteArray& bytes, const QByteArray& contentType, bool upsert);
  HttpReply fetch(const QString& path) const { return fetchWithoutKey(m_backend.url() + path); }

  LocalBackendFixture m_backend;
  LocalBackendFixture::Account m_owner;
  LocalBackendFixture::Account m_otherOwner;
  const QByteArray m_png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(200, 'x');
};

void StorageObjectsTest::initTestCase() {
  QVERIFY2(m_backend.start(), qPrintable(m_backend.error()));
  m_owner = m_backend.signUp(QStringLiteral("logo.owner@shop.example"), QStringLiteral("secret-123"));
  m_otherOwner = m_backend.signUp(QStringLiteral("other.owner@shop.example"), QStringLiteral("secret-123"));
  QVERIFY(!m_owner.accessToken.isEmpty() && !m_otherOwner.accessToken.isEmpty());
}

HttpReply StorageObjectsTest::upload(const QString& name, const QByteArray& bytes, const QByteArray& contentType,
                                     bool upsert) {
  HeaderList headers{{"Content-Type", contentType}, {"Cache-Control", "max-age=31536000"}};
  if (upsert) headers.append(qMakePair(QByteArray("x-upsert"), QByteArray("true")));
  return m_backend.request("POST", QStringLiteral("/storage/v1/object/logos/") + name, bytes, m_owner.accessToken,
                           headers);
}

void StorageObjectsTest::uploadedLogoIsPublic() {
  const QString name = logoName(m_owner.id, QStringLiteral("1700000000000.png"));
  const auto first = upload(name, m_png, "image/png", true);
  QCOMPARE(first.status, 200);
  QCOMPARE(first.object().value(QStringLiteral("Key")).toString(), QStringLiteral("logos/") + name);

  // The same name again replaces the logo, as the upload allows overwriting.
  const QByteArray replaced = m_png + QByteArray("second");
  QCOMPARE(upload(name, replaced, "image/png", true).status, 200);

  // Image loaders send no key and no token.
  const auto read = fetch(QStringLiteral("/storage/v1/object/public/logos/") + name);
  QCOMPARE(read.status, 200);
  QCOMPARE(read.body, replaced);
  QCOMPARE(read.headers.value("content-type"), QByteArray("image/png"));
  QCOMPARE(read.headers.value("cache-control"), QByteArray("max-age=31536000"));
}

void StorageObjectsTest::multipartUploadKeepsCacheControl() {
  const QString name = logoName(m_owner.id, QStringLiteral("1700000000001.png"));
  const QByteArray boundary = "----zelmora-boundary";
  const QByteArray body = "--" + boundary +
                          "\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\n"
                          "--" +
                          boundary +
                          "\r\nContent-Disposition: form-data; name=\"\"; filename=\"logo.png\"\r\n"
                          "Content-Type: image/png\r\n\r\n" +
                          m_png + "\r\n--" + boundary + "--\r\n";
  const auto reply =
      m_backend.request("POST", QStringLiteral("/storage/v1/object/logos/") + name, body, m_owner.accessToken,
                        {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
  QCOMPARE(reply.status, 200);
  const auto read = fetch(QStringLiteral("/storage/v1/object/public/logos/") + name);
  QCOMPARE(read.body, m_png);
  QCOMPARE(read.headers.value("content-type"), QByteArray("image/png"));
  QCOMPARE(read.headers.value("cache-control"), QByteArray("max-age=3600"));
}

void StorageObjectsTest::refusedUploads_data() {
  QTest::addColumn<QString>("owner");  // whose name the object carries: "self" or "other"
  QTest::addColumn<QByteArray>("contentType");
  QTest::addColumn<int>("size");
  QTest::addColumn<bool>("upsert");
  QTest::addColumn<QString>("statusCode");

  QTest::newRow("another account's name") << "other" << QByteArray("image/png") << 100 << false << "403";
  QTest::newRow("another account's name, overwriting") << "other" << QByteArray("image/png") << 100 << true << "403";
  QTest::newRow("existing name without overwrite") << "self" << QByteArray("image/png") << 100 << false << "409";
  QTest::newRow("larger than the bucket allows")
      << "self" << QByteArray("image/png") << 5 * 1024 * 1024 + 1 << true << "413";
  QTest::newRow("not an image") << "self" << QByteArray("text/html") << 100 << true << "415";
}

void StorageObjectsTest::refusedUploads() {
  QFETCH(QString, owner);
  QFETCH(QByteArray, contentType);
  QFETCH(int, size);
  QFETCH(bool, upsert);
  QFETCH(QString, statusCode);

  const QString victimName = logoName(m_otherOwner.id, QStringLiteral("1.png"));
  const QString ownName = logoName(m_owner.id, QStringLiteral("taken.png"));
  QCOMPARE(m_backend
               .request("POST", QStringLiteral("/storage/v1/object/logos/") + victimName, m_png,
                        m_otherOwner.accessToken, {{"Content-Type", "image/png"}, {"x-upsert", "true"}})
               .status,
           200);
  QCOMPARE(upload(ownName, m_png, "image/png", true).status, 200);

  const QString name = owner == QLatin1String("other") ? victimName : ownName;
  const auto reply = upload(name, QByteArray(size, 'z'), contentType, upsert);
  QCOMPARE(reply.status, 400);
  QCOMPARE(reply.object().value(QStringLiteral("statusCode")).toString(), statusCode);
  const auto read = fetch(QStringLiteral("/storage/v1/object/public/logos/") + name);
  QCOMPARE(read.body, m_png);
}

void StorageObjectsTest::missingObjectIsNotFound() {
  const auto read = fetch(QStringLiteral("/storage/v1/object/public/logos/logo_nobody_1.png"));
  QCOMPARE(read.status, 400);
  QCOMPARE(read.object().value(QStringLiteral("statusCode")).toString(), QStringLiteral("404"));
}

void StorageObjectsTest::namesStayInTheirFolder_data() {
  // Slashes travel escaped, so the client's own address handling does not resolve the dots before the server.
  QTest::addColumn<QString>("name");    // after the bucket, as sent; OWN stands for the caller's name prefix
  QTest::addColumn<QString>("stored");  // the name kept, or empty when the upload is refused
  QTest::newRow("climbs out of the bucket") << "..%2FOWN1.png" << QString();
  QTest::newRow("climbs out of its folder") << "OWN2%2F..%2F..%2FOWN2.png" << QString();
  QTest::newRow("steps into another folder") << "OWN3%2F..%2FOWN3.png" << QString();
  QTest::newRow("dots written as escapes") << "OWN4%2F%2E%2E%2F%2E%2E%2Fx.png" << QString();
  QTest::newRow("backslashes") << "OWN5%5C..%5Cx.png" << QString();
  QTest::newRow("a control character") << "OWN6%01.png" << QString();
  QTest::newRow("dot segments inside its folder") << "OWN7%2F%2F.%2Fe%2F..%2Ff.png"
                                                  << "OWN7/f.png";
}

void StorageObjectsTest::namesStayInTheirFolder() {
  QFETCH(QString, name);
  QFETCH(QString, stored);
  const QString own = logoName(m_owner.id, QString());
  name.replace(QStringLiteral("OWN"), own);
  stored.replace(QStringLiteral("OWN"), own);
  const QString objects = QStringLiteral("select string_agg(name, ',' order by name) from storage.objects");
  const QString before = m_backend.sql(objects);
  const auto reply = upload(name, m_png, "image/png", true);
  if (stored.isEmpty()) {
    QCOMPARE(reply.status, 400);
    QCOMPARE(reply.object().value(QStringLiteral("code")).toString(), QStringLiteral("InvalidKey"));
    QCOMPARE(m_backend.sql(objects), before);
  } else {
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.object().value(QStringLiteral("Key")).toString(), QStringLiteral("logos/") + stored);
    QCOMPARE(fetch(QStringLiteral("/storage/v1/object/public/logos/") + stored).body, m_png);
  }
}

QTEST_GUILESS_MAIN(StorageObjectsTest)
#include "tst_storage_objects.moc"
