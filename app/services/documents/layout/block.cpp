/*
 * Default split without a head: blocks stay whole unless a subclass overrides it.
 */
#include "services/documents/layout/block.h"

Block::Split Block::split(qreal, qreal, bool) {
  return {};
}
