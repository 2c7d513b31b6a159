#include "services/backend/backend_transport.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

#include "core/clock.h"
#include "core/errors.h"
#include "core/logging.h"

namespace {

QString textOf(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  if (value.isDouble()) return QString::number(value.toDouble());
  return {};
}

}  // namespace

QJsonValue BackendReply::json() const {
  if (body.trimmed().isEmpty()) return QJsonValue::Null;
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError) {
    // A bare scalar (a procedure returning a number or text) is valid JSON that QJsonDocument will not take alone.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + body + "]", &error);
    if (error.error == QJsonParseError::NoError) return wrapped.array().first();
    throw BackendError(QStringLiteral("The backend answered with malformed JSON"), {}, status);
  }
  if (document.isArray()) return document.array();
  return document.object();
}

BackendTransport::BackendTransport(SupabaseConfig config, QObject* parent)
    : QObject(parent), m_config(std::move(config)) {}

void BackendTransport::requireConfiguration() const {
  if (!m_config.isValid()) throw BackendConfigurationError(m_config.error, QStringLiteral("configuration"));
}

QCoro::Task<BackendReply> BackendTransport::send(BackendCall call) {
  requireConfiguration();
  QString address = m_config.url + call.path;
  if (!call.query.isEmpty()) address += QLatin1Char('?') + call.query;
  QNetworkRequest request(QUrl::fromEncoded(address.toUtf8(), QUrl::StrictMode));
  request.setTransferTimeout(call.timeoutMs > 0 ? call.timeoutMs : kTimeoutMs);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setRawHeader("apikey", m_config.anonKey.toUtf8());
  request.setRawHeader("Authorization", "Bearer " + (call.bearer.isEmpty() ? m_config.anonKey.toUtf8() : call.bearer));
  request.setRawHeader("X-Client-Info", "zelmora-pro/1.0");
  if (!call.body.isEmpty())
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  for (const auto& [name, value] : call.headers) request.setRawHeader(name, value);

  // The manager owns the reply; if the transport goes away while waiting, the reply goes with it.
  const QPointer<QNetworkReply> reply = m_network.sendCustomRequest(request, call.method, call.body);
  co_await reply.data();
  if (!reply) throw BackendError(QStringLiteral("The request was cancelled"));
  reply->deleteLater();

  BackendReply answer;
  answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  answer.body = reply->readAll();
  for (const auto& [name, value] : reply->rawHeaderPairs()) answer.headers.insert(name.toLower(), value);
  if (const auto date = answer.headers.constFind("date"); date != answer.headers.cend()) noteServerDate(*date);
  if (answer.status == 0) {
    qCWarning(lcBackend).noquote() << "[BackendTransport]" << call.method << call.path
                                   << "got no answer:" << reply->errorString();
    throw BackendError(QStringLiteral("تعذر الاتصال بالخادم، تحقق من الاتصال بالإنترنت ثم أعد المحاولة."), {}, 0,
                       reply->errorString());
  }
  if (answer.status < 200 || answer.status >= 300) throw errorFrom(answer);
  co_return answer;
}

void BackendTransport::noteServerDate(const QByteArray& date) {
  // HTTP dates are English and in GMT whatever the device's language: "Tue, 15 Dec 2026 12:30:05 GMT".
  QDateTime server =
      QLocale::c().toDateTime(QString::fromLatin1(date).trimmed(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
  if (!server.isValid()) return;
  server.setTimeSpec(Qt::UTC);
  m_serverClockOffsetMs = Clock::nowUtc().msecsTo(server);
}

BackendError BackendTransport::errorFrom(const BackendReply& reply) {
  // A body that is not a JSON object (a proxy's page, say) leaves the fields empty; the raw text is the message.
  const QJsonObject body = QJsonDocument::fromJson(reply.body).object();
  // REST: code (text) with message; authentication: code (text) or error_code with msg or message, or the older
  // error with error_description; storage: statusCode with code and message.
  QString code = body.value(QStringLiteral("code")).isString() ? body.value(QStringLiteral("code")).toString()
                                                               : textOf(body.value(QStringLiteral("error_code")));
  if (code.isEmpty()) code = textOf(body.value(QStringLiteral("error")));
  QString message;
  for (const char* key : {"msg", "message", "error_description", "error"}) {
    message = textOf(body.value(QLatin1String(key)));
    if (!message.isEmpty()) break;
  }
  if (message.isEmpty())
    message = reply.body.isEmpty() ? QStringLiteral("HTTP %1").arg(reply.status) : QString::fromUtf8(reply.body);
  return BackendError(message, code, reply.status, textOf(body.value(QStringLiteral("details"))),
                      textOf(body.value(QStringLiteral("hint"))));
}
