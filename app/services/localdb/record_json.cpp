#include "services/localdb/record_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <thread>

#include "core/errors.h"

namespace {

// Below this many documents a second thread costs more than it saves.
constexpr std::size_t kParallelDecodeFrom = 4096;
constexpr unsigned kMaxDecodeThreads = 4;

void requireFiniteNumbers(const QJsonValue& value) {
  if (value.isDouble()) {
    if (!std::isfinite(value.toDouble())) throw DataFormatError(QStringLiteral("A number has no JSON form"));
  } else if (value.isObject()) {
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) requireFiniteNumbers(it.value());
  } else if (value.isArray()) {
    for (const QJsonValue& item : value.toArray()) requireFiniteNumbers(item);
  }
}

}  // namespace

QString valueText(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  if (!value.isDouble()) return {};
  const double number = value.toDouble();
  const qint64 whole = value.toInteger();
  if (double(whole) == number) return QString::number(whole);
  return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

QString encodeRecord(const QJsonObject& record) {
  for (auto it = record.begin(); it != record.end(); ++it) requireFiniteNumbers(it.value());
  return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

std::optional<QJsonObject> decodeRecord(const QByteArray& json, QString* error) {
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    *error = parseError.errorString();
    return std::nullopt;
  }
  if (!document.isObject()) {
    *error = QStringLiteral("not a JSON object");
    return std::nullopt;
  }
  return document.object();
}

std::vector<std::optional<QJsonObject>> decodeRecords(const std::vector<QByteArray>& documents,
                                                      std::vector<QString>* errors) {
  const std::size_t count = documents.size();
  std::vector<std::optional<QJsonObject>> records(count);
  errors->assign(count, QString());
  auto decodeRange = [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) records[i] = decodeRecord(documents[i], &(*errors)[i]);
  };

  const unsigned threads =
      count < kParallelDecodeFrom ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, kMaxDecodeThreads);
  const std::size_t slice = (count + threads - 1) / threads;
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads; ++t) {
    helpers.emplace_back(decodeRange, std::min(count, t * slice), std::min(count, (t + 1) * slice));
  }
  decodeRange(0, std::min(count, slice));
  for (std::thread& helper : helpers) helper.join();
  return records;
}
