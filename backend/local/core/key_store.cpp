/*
 * Loads the token secret and the two project keys from a JSON file, or makes and stores them. Both
 * keys are tokens signed with that secret, so the three values belong together: replacing the
 * secret alone would make the stored keys fail verification.
 */
#include "core/key_store.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>
#include <stdexcept>

#include "core/jwt.h"

namespace {

QByteArray projectKey(const QString& role, const QByteArray& secret) {
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  constexpr qint64 kTenYears = 10LL * 365 * 24 * 3600;
  return jwt::sign(QJsonObject{{QStringLiteral("iss"), QStringLiteral("supabase")},
                               {QStringLiteral("ref"), QStringLiteral("local")},
                               {QStringLiteral("role"), role},
                               {QStringLiteral("iat"), now},
                               {QStringLiteral("exp"), now + kTenYears}},
                   secret);
}

}  // namespace

ProjectKeys ProjectKeys::loadOrCreate(const QString& path) {
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    // Broken JSON gives an empty object and so empty fields, which the check below reports as
    // damage instead of silently replacing the keys.
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    ProjectKeys keys{o.value(QStringLiteral("jwt_secret")).toString().toUtf8(),
                     o.value(QStringLiteral("anon_key")).toString().toUtf8(),
                     o.value(QStringLiteral("service_role_key")).toString().toUtf8()};
    if (keys.jwtSecret.size() < 32 || keys.anonKey.isEmpty() || keys.serviceRoleKey.isEmpty())
      throw std::runtime_error("the key file " + path.toStdString() + " is damaged; remove it to make new keys");
    return keys;
  }
  // 48 bytes fill exactly 12 32-bit words and encode to 64 base64 characters without padding, well
  // over the 32 that loading demands.
  QByteArray random(48, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
  ProjectKeys keys;
  keys.jwtSecret = random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  keys.anonKey = projectKey(QStringLiteral("anon"), keys.jwtSecret);
  keys.serviceRoleKey = projectKey(QStringLiteral("service_role"), keys.jwtSecret);
  // QSaveFile writes to a temporary file and puts it in place on commit, so an interrupted write
  // leaves no half-written key file.
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the key file " + path.toStdString());
  // Narrowed before the secret is written, so the contents never sit under wider permissions.
  out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  out.write(QJsonDocument(QJsonObject{{QStringLiteral("jwt_secret"), QString::fromUtf8(keys.jwtSecret)},
                                      {QStringLiteral("anon_key"), QString::fromUtf8(keys.anonKey)},
                                      {QStringLiteral("service_role_key"), QString::fromUtf8(keys.serviceRoleKey)}})
                .toJson());
  // Also fails when an earlier write failed, so write() needs no check of its own.
  if (!out.commit()) throw std::runtime_error("cannot write the key file " + path.toStdString());
  return keys;
}
