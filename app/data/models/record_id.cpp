/*
 * Draws a fresh random UUID on each call, 36 characters with its hyphens.
 */
#include "data/models/record_id.h"

#include <QUuid>

QString newRecordId() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
