/*
 * Serves uploads to storage buckets and reads of public objects, with the bytes and metadata kept
 * in the database table storage.objects. A request is seen twice: admit judges it by its head and
 * sets a body limit, then handle parses the path again and either stores or reads the object.
 * Uploads are written under the caller's identity, while bucket rules and public reads use the
 * service role. The bucket rules cached in m_rules serve admit alone; an upload reads its rule
 * afresh and updates the cache. Failures leave as HttpError, mostly in storage's own JSON error
 * form.
 */
#include "storage/storage_service.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include "core/caller_identity.h"
#include "core/key_store.h"
#include "core/pg_connection.h"
#include "core/request_transaction.h"

namespace {

// The public prefix begins with the object prefix, so a public path matches both. ObjectPath::of
// therefore tests for the public one to decide how much to cut off.
const QString kObjectPrefix = QStringLiteral("/storage/v1/object/");
const QString kPublicPrefix = QStringLiteral("/storage/v1/object/public/");
constexpr int kMaxNameBytes = 1024;

// Storage answers client errors with HTTP 400 and the meaningful status inside the body.
HttpError storageError(const QString& statusCode, const QString& code, const QString& error, const QString& message,
                       int httpStatus = 400) {
  // The error is returned, not thrown, so that a caller can also take just its response, as admit
  // does for the size limit.
  return HttpError{HttpResponse::json(httpStatus, QJsonDocument(QJsonObject{{QStringLiteral("statusCode"), statusCode},
                                                                            {QStringLiteral("code"), code},
                                                                            {QStringLiteral("error"), error},
                                                                            {QStringLiteral("message"), message}}))};
}

HttpError notFound() {
  return storageError(QStringLiteral("404"), QStringLiteral("NoSuchKey"), QStringLiteral("not_found"),
                      QStringLiteral("Object not found"));
}

// The database's refusal in storage's words; anything unexpected stays a server error.
HttpError storageError(const HttpError& restFailure) {
  // The code is either an SQLSTATE or a PGRST code of the REST layer. 42501 is insufficient
  // privilege, 23505 a unique violation, and class 22 holds the data exceptions. A body that isn't
  // JSON gives an empty state and ends in the 500 below.
  const QJsonObject body = QJsonDocument::fromJson(restFailure.response.body).object();
  const QString state = body.value(QStringLiteral("code")).toString();
  const QString message = body.value(QStringLiteral("message")).toString();
  if (state == QLatin1String("42501"))
    return storageError(QStringLiteral("403"), QStringLiteral("AccessDenied"), QStringLiteral("Unauthorized"),
                        QStringLiteral("new row violates row-level security policy"));
  if (state == QLatin1String("23505"))
    return storageError(QStringLiteral("409"), QStringLiteral("ResourceAlreadyExists"), QStringLiteral("Duplicate"),
                        QStringLiteral("The resource already exists"));
  if (state.startsWith(QLatin1String("PGRST30")))
    return storageError(QStringLiteral("400"), QStringLiteral("InvalidJWT"), QStringLiteral("Unauthorized"), message);
  if (state.startsWith(QLatin1String("22")))
    return storageError(QStringLiteral("400"), QStringLiteral("InvalidRequest"), QStringLiteral("Bad Request"),
                        message);
  return storageError(QStringLiteral("500"), QStringLiteral("InternalError"), QStringLiteral("Internal Server Error"),
                      message, 500);
}

HttpError tooLarge() {
  return storageError(QStringLiteral("413"), QStringLiteral("EntityTooLarge"), QStringLiteral("Payload too large"),
                      QStringLiteral("The object exceeded the maximum allowed size"));
}

// The bucket and the object's name of an object path. The name is taken as a path: "." and empty segments are
// dropped and ".." goes one back, but never out of the name's first segment, the caller's folder; control
// characters and backslashes are refused.
struct ObjectPath {
  bool isPublic = false;
  QString bucket;
  QString name;

  // For "/storage/v1/object/public/pics/u1/a.png" the result is public, bucket "pics", name
  // "u1/a.png". Both admit and handle go through here, so they agree on the bucket and the name.
  static ObjectPath of(const HttpRequest& request) {
    ObjectPath object;
    object.isPublic = request.path.startsWith(kPublicPrefix);
    if (!request.path.startsWith(kObjectPrefix))
      throw storageError(QStringLiteral("404"), QStringLiteral("NotFound"), QStringLiteral("Not Found"),
                         QStringLiteral("Route not found"), 404);
    const QString rest = request.path.mid(object.isPublic ? kPublicPrefix.size() : kObjectPrefix.size());
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    object.bucket = slash < 0 ? rest : rest.left(slash);
    // A path with a bucket but no name leaves this empty; no segment is then kept and the path is
    // refused as an invalid key.
    const QString given = slash < 0 ? QString() : rest.mid(slash + 1);
    const auto invalid = [&] {
      return storageError(QStringLiteral("400"), QStringLiteral("InvalidKey"), QStringLiteral("Invalid Input"),
                          QStringLiteral("Invalid key: ") + given);
    };
    // The limit counts UTF-8 bytes of the name as given. Resolving the segments only shortens it,
    // so the stored name fits as well.
    if (object.bucket.isEmpty() || given.toUtf8().size() > kMaxNameBytes) throw invalid();
    for (const QChar c : given) {
      if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('\\')) throw invalid();
    }
    QStringList kept;
    for (const QString& segment : given.split(QLatin1Char('/'))) {
      if (segment.isEmpty() || segment == QLatin1String(".")) continue;
      if (segment != QLatin1String("..")) {
        kept << segment;
      } else {
        // At least two kept segments are needed so that the first survives. "u1/x/../a.png"
        // becomes "u1/a.png", but "u1/../u2/a.png" is refused, since only "u1" is kept when ".."
        // arrives.
        if (kept.size() < 2) throw invalid();
        kept.removeLast();
      }
    }
    if (kept.isEmpty()) throw invalid();
    object.name = kept.join(QLatin1Char('/'));
    return object;
  }
};

// The caller of an upload; a bad token is storage's to report, the gateway's own refusals pass as they are.
CallerIdentity uploaderOf(const HttpRequest& request, const ProjectKeys& keys) {
  try {
    return CallerIdentity::fromRequest(request, keys, QDateTime::currentSecsSinceEpoch());
  } catch (const HttpError& error) {
    // A body without a "code" marks a refusal that is not in the REST error form; translating it
    // would turn it into a 500, so it is rethrown unchanged.
    if (!QJsonDocument::fromJson(error.response.body).object().contains(QStringLiteral("code"))) throw;
    throw storageError(error);
  }
}

// Used by admit and handle alike, so a request that is given room for a body is also the one that
// is stored.
bool isUpload(const HttpRequest& request, const ObjectPath& object) {
  return !object.isPublic && (request.method == QLatin1String("POST") || request.method == QLatin1String("PUT"));
}

struct Upload {
  QByteArray content;
  QString contentType;
  QString cacheControl;
};

// The name must be passed in lower case, because only the header's side is lowered. Splitting at
// the line feed leaves a carriage return on the value, which trimmed() removes. The first match
// wins, and a missing header gives an empty string.
QString headerValue(const QByteArray& headers, const QByteArray& name) {
  for (const QByteArray& line : headers.split('\n')) {
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().toLower() == name)
      return QString::fromUtf8(line.mid(colon + 1).trimmed());
  }
  return {};
}

// The SDKs' form upload: a text field cacheControl and the file in a part of its own.
Upload fromMultipart(const HttpRequest& request, const QByteArray& boundary) {
  Upload upload;
  const QByteArray delimiter = "--" + boundary;
  qsizetype at = request.body.indexOf(delimiter);
  bool fileSeen = false;
  // At the top of each round `at` points to a delimiter. With boundary "X" and the body "--X\r\nA:
  // b\r\n\r\nhi\r\n--X--", headersStart is 5, headersEnd 9 and next 15, so the content is the 2
  // bytes from 13, "hi", and `at` moves to 17, where "--" ends the loop.
  while (at >= 0) {
    const qsizetype headersStart = at + delimiter.size() + 2;  // past the CRLF
    if (request.body.mid(at + delimiter.size(), 2) == "--") break;
    const qsizetype headersEnd = request.body.indexOf("\r\n\r\n", headersStart);
    // The CRLF before a delimiter belongs to the delimiter, so searching for both together keeps
    // it out of the file's bytes.
    const qsizetype next = request.body.indexOf("\r\n" + delimiter, headersEnd);
    // A part cut short is dropped. If it was the file, fileSeen stays false and the form is
    // refused below.
    if (headersEnd < 0 || next < 0) break;
    const QByteArray headers = request.body.mid(headersStart, headersEnd - headersStart);
    const QByteArray content = request.body.mid(headersEnd + 4, next - headersEnd - 4);
    const QString disposition = headerValue(headers, "content-disposition");
    if (disposition.contains(QLatin1String("name=\"cacheControl\""))) {
      upload.cacheControl = QString::fromUtf8(content).trimmed();
    } else if (!fileSeen) {
      // The first part other than cacheControl is taken as the file; later ones are ignored.
      fileSeen = true;
      upload.content = content;
      upload.contentType = headerValue(headers, "content-type");
    }
    at = next + 2;
  }
  if (!fileSeen)
    throw storageError(QStringLiteral("400"), QStringLiteral("InvalidRequest"), QStringLiteral("Bad Request"),
                       QStringLiteral("No file found in the form"));
  return upload;
}

Upload uploadOf(const HttpRequest& request) {
  const QString contentType = QString::fromUtf8(request.header("content-type")).trimmed();
  if (contentType.startsWith(QLatin1String("multipart/form-data"), Qt::CaseInsensitive)) {
    const qsizetype b = contentType.indexOf(QLatin1String("boundary="), 0, Qt::CaseInsensitive);
    // "boundary=" is 9 characters long. The value ends at the next semicolon and may be quoted:
    // `boundary="abc"; charset=utf-8` gives abc.
    QString boundary = b < 0 ? QString() : contentType.mid(b + 9).section(QLatin1Char(';'), 0, 0).trimmed();
    if (boundary.size() >= 2 && boundary.startsWith(QLatin1Char('"')) && boundary.endsWith(QLatin1Char('"')))
      boundary = boundary.mid(1, boundary.size() - 2);
    if (boundary.isEmpty())
      throw storageError(QStringLiteral("400"), QStringLiteral("InvalidRequest"), QStringLiteral("Bad Request"),
                         QStringLiteral("The form has no boundary"));
    return fromMultipart(request, boundary.toUtf8());
  }
  // Any other content type means that the body is the object itself and the request's own headers
  // describe it.
  return Upload{request.body, contentType, QString::fromUtf8(request.header("cache-control")).trimmed()};
}

// The stored form: "max-age=<seconds>" whether the client sent the number alone or the whole directive.
QString normalizedCacheControl(const QString& given) {
  if (given.isEmpty()) return QStringLiteral("no-cache");
  bool number = false;
  // Only the success flag matters: "3600" becomes "max-age=3600", while "public, max-age=60" stays
  // as it is.
  given.toLongLong(&number);
  return number ? QStringLiteral("max-age=") + given : given;
}

// Drops parameters and lowers the case, so "Image/PNG; q=1" compares as "image/png" with the
// allowed types, which ruleOf lowers too.
QString baseMimeType(const QString& contentType) {
  return contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}

}  // namespace

StorageService::StorageService(const ProjectKeys& keys) : m_keys(keys) {}

// Works from the head alone. A malformed path is refused here, and a request that is no upload
// gets a limit of 0 bytes.
HttpBodyLimit StorageService::admit(const HttpRequest& head) const {
  const ObjectPath object = ObjectPath::of(head);
  if (!isUpload(head, object)) return HttpBodyLimit{0};
  // Called only for its exception: a caller with a bad token is turned away at this point. The
  // identity is worked out again in upload.
  uploaderOf(head, m_keys);
  // A form upload carries its boundaries and field headers beside the object; the object itself is measured after.
  constexpr qint64 kFormAllowance = 64 * 1024;
  HttpBodyLimit limit{kMaxObjectBytes + kFormAllowance, tooLarge().response};
  const std::lock_guard lock(m_rulesMutex);
  const auto known = m_rules.constFind(object.bucket);
  // A bucket missing from the cache keeps the general maximum; upload settles whether it exists. A
  // rule of 1048576 bytes allows a body of 1114112.
  if (known != m_rules.constEnd()) limit.maxBytes = known->sizeLimit + kFormAllowance;
  return limit;
}

HttpResponse StorageService::handle(const HttpRequest& request, PgConnection& db) {
  const ObjectPath object = ObjectPath::of(request);
  if (object.isPublic && request.method == QLatin1String("GET"))
    return readPublic(request, object.bucket, object.name, db);
  if (isUpload(request, object)) return upload(request, object.bucket, object.name, db);
  throw storageError(QStringLiteral("405"), QStringLiteral("InvalidRequest"), QStringLiteral("Method Not Allowed"),
                     QStringLiteral("Method not allowed"), 405);
}

namespace {
// ruleOf reads these columns by position, so their order must stay. The text ends without a where
// clause because bucketRule appends one.
const QString kBucketRules =
    QStringLiteral("select id, file_size_limit, array_to_json(allowed_mime_types)::text from storage.buckets");
}

StorageService::BucketRule StorageService::ruleOf(const PgResult& rows, int index) {
  BucketRule rule;
  // A bucket can lower the general maximum but not raise it. With a null limit the rule keeps its
  // initial sizeLimit.
  if (!rows.isNull(index, 1)) rule.sizeLimit = std::min(kMaxObjectBytes, rows.text(index, 1).toLongLong());
  for (const QJsonValue& type : QJsonDocument::fromJson(rows.bytes(index, 2)).array())
    rule.allowedTypes << type.toString().toLower();
  return rule;
}

void StorageService::loadBucketRules(PgConnection& db) {
  // The query runs before the lock is taken, so admit never waits on the database for the rules.
  const PgResult rows = db.exec(kBucketRules);
  const std::lock_guard lock(m_rulesMutex);
  for (int i = 0; i < rows.rows(); ++i) m_rules.insert(rows.text(i, 0), ruleOf(rows, i));
}

// Looks the bucket up as the service role, so the answer doesn't hang on the uploader's rights.
// The cache follows the result: a changed rule is replaced and a vanished bucket removed, which
// keeps admit's next limit current.
std::optional<StorageService::BucketRule> StorageService::bucketRule(const HttpRequest& request, const QString& bucket,
                                                                     PgConnection& db) {
  std::optional<BucketRule> rule;
  runAsCaller(db, CallerIdentity::serviceRole(), request, true, [&](PgConnection& connection) {
    const PgResult rows = connection.exec(kBucketRules + QStringLiteral(" where id = $1"), {bucket.toUtf8()});
    if (rows.rows() == 1) rule = ruleOf(rows, 0);
  });
  const std::lock_guard lock(m_rulesMutex);
  if (rule)
    m_rules.insert(bucket, *rule);
  else
    m_rules.remove(bucket);
  return rule;
}

// The checks go from caller to bucket, size and type, and the object is written only after all
// have passed.
HttpResponse StorageService::upload(const HttpRequest& request, const QString& bucket, const QString& name,
                                    PgConnection& db) {
  const CallerIdentity caller = uploaderOf(request, m_keys);
  const std::optional<BucketRule> rule = bucketRule(request, bucket, db);
  if (!rule)
    throw storageError(QStringLiteral("404"), QStringLiteral("NoSuchBucket"), QStringLiteral("Bucket not found"),
                       QStringLiteral("Bucket not found"));

  const Upload upload = uploadOf(request);
  // The exact check on the object alone: a form may pass admit's limit thanks to the allowance and
  // still carry too large a file.
  if (upload.content.size() > rule->sizeLimit) throw tooLarge();
  const QString mimeType =
      baseMimeType(upload.contentType.isEmpty() ? QStringLiteral("application/octet-stream") : upload.contentType);
  if (!rule->allowedTypes.isEmpty() && !rule->allowedTypes.contains(mimeType))
    throw storageError(QStringLiteral("415"), QStringLiteral("InvalidMimeType"), QStringLiteral("invalid_mime_type"),
                       QStringLiteral("mime type %1 is not supported").arg(mimeType));

  // Without upsert an existing name raises 23505, which the catch below turns into the Duplicate
  // error.
  const bool upsert = request.method == QLatin1String("PUT") ||
                      request.header("x-upsert").trimmed().toLower() == QByteArrayLiteral("true");
  // readPublic sends mimetype, cacheControl and eTag back as headers without changing them, so the
  // eTag is stored with its quotes and the cache directive in its final form.
  const QJsonObject metadata{
      {QStringLiteral("eTag"),
       QLatin1Char('"') +
           QString::fromLatin1(QCryptographicHash::hash(upload.content, QCryptographicHash::Md5).toHex()) +
           QLatin1Char('"')},
      {QStringLiteral("size"), upload.content.size()},
      {QStringLiteral("mimetype"), mimeType},
      {QStringLiteral("cacheControl"), normalizedCacheControl(upload.cacheControl)},
      {QStringLiteral("lastModified"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
      {QStringLiteral("contentLength"), upload.content.size()},
      {QStringLiteral("httpStatusCode"), 200}};
  // The bytes travel as base64 text and are decoded by the database. The owner comes from
  // auth.uid() inside the caller's transaction, not from anything the request claims.
  QString sql = QStringLiteral(
      "insert into storage.objects (bucket_id, name, owner, owner_id, metadata, content) "
      "values ($1, $2, auth.uid(), auth.uid()::text, $3::jsonb, decode($4, 'base64')) ");
  if (upsert)
    sql += QStringLiteral(
        "on conflict (bucket_id, name) do update set owner = excluded.owner, owner_id = excluded.owner_id, "
        "metadata = excluded.metadata, content = excluded.content, updated_at = now() ");
  // Has to come last, since PostgreSQL expects returning after the on conflict clause.
  sql += QStringLiteral("returning id::text");

  QString id;
  try {
    // Running as the caller lets the database's own policies decide on the write; a refusal
    // arrives as 42501.
    runAsCaller(db, caller, request, false, [&](PgConnection& connection) {
      id = connection
               .exec(sql, {bucket.toUtf8(), name.toUtf8(), QJsonDocument(metadata).toJson(QJsonDocument::Compact),
                           upload.content.toBase64()})
               .text(0, 0);
    });
  } catch (const HttpError& error) {
    throw storageError(error);
  }
  return HttpResponse::json(200, QJsonDocument(QJsonObject{{QStringLiteral("Key"), bucket + QLatin1Char('/') + name},
                                                           {QStringLiteral("Id"), id}}));
}

HttpResponse StorageService::readPublic(const HttpRequest& request, const QString& bucket, const QString& name,
                                        PgConnection& db) {
  // Public objects need no key: their address is handed to image loaders that send no headers.
  QByteArray content;
  QJsonObject metadata;
  bool found = false;
  // Since the service role does the reading, the b.public condition in the query is what confines
  // this route to public buckets.
  runAsCaller(db, CallerIdentity::serviceRole(), request, true, [&](PgConnection& connection) {
    const PgResult r = connection.exec(
        QStringLiteral("select encode(o.content, 'base64'), o.metadata::text from storage.objects o "
                       "join storage.buckets b on b.id = o.bucket_id where b.public and o.bucket_id = $1 "
                       "and o.name = $2"),
        {bucket.toUtf8(), name.toUtf8()});
    // An unknown bucket, a private one and a missing object all end here and get the same answer.
    if (r.rows() == 0) return;
    found = true;
    // PostgreSQL's encode breaks base64 into lines of 76 characters; fromBase64 skips the line
    // breaks by default.
    content = QByteArray::fromBase64(r.bytes(0, 0));
    metadata = QJsonDocument::fromJson(r.bytes(0, 1)).object();
  });
  if (!found) throw notFound();
  HttpResponse response;
  response.status = 200;
  response.body = content;
  response.headers.append(
      {QByteArrayLiteral("Content-Type"), metadata.value(QStringLiteral("mimetype")).toString().toUtf8()});
  response.headers.append(
      {QByteArrayLiteral("Cache-Control"), metadata.value(QStringLiteral("cacheControl")).toString().toUtf8()});
  response.headers.append({QByteArrayLiteral("ETag"), metadata.value(QStringLiteral("eTag")).toString().toUtf8()});
  return response;
}
