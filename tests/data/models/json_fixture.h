#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// A record map written as JSON text, as a cached document or a backend row holds it.
inline QJsonObject jsonObject(const char* text) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
  if (error.error != QJsonParseError::NoError) qFatal("bad fixture: %s", qPrintable(error.errorString()));
  return document.object();
}
