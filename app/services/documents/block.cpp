/*
 * Default split(): ignores its arguments and returns a value-initialised Split.
 */
#include "services/documents/block.h"

Block::Split Block::split(qreal, qreal, bool) {
  return {};
}
