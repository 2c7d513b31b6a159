/*
 * Fills in the creator of a record that has none and chooses the prefix of a new sale, asking the
 * callbacks anew at each call.
 */
#include "services/repository/writer_identity.h"

namespace {

std::optional<QString> nonEmpty(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  return text;
}

}  // namespace

void WriterIdentity::stampCreator(std::optional<QString>& createdBy, std::optional<QString>& createdByName) const {
  if (createdBy) return;
  Creator named = creator();
  createdBy = std::move(named.id);
  createdByName = std::move(named.name);
}

std::optional<QString> WriterIdentity::salePrefix() const {
  const std::optional<QString> own = nonEmpty(userPrefix());
  // Trimming only tests for blanks; the prefix is returned untrimmed.
  if (own && !own->trimmed().isEmpty()) return own;
  return nonEmpty(devicePrefix());
}
