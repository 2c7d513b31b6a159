/*
 * Converts a profile between its backend row and the struct. Reading rejects permissions or
 * dismissed notifications of the wrong shape with a DataFormatError, so a half-read profile is not
 * returned. The invoice prefix has two possible sources on reading and is merged back into the
 * permissions on writing.
 */
#include "data/models/accounts/profile_model.h"

#include <QJsonArray>

#include "core/errors.h"
#include "core/utils/type_parser.h"
#include "data/models/record_map.h"

using namespace RecordMap;

namespace {
// Normalises a prefix, so " ab " becomes "AB". Blank text counts as no prefix, which lets the
// caller move on to its next source.
std::optional<QString> prefixFrom(const QJsonValue& value) {
  if (isAbsent(value)) return std::nullopt;
  const QString prefix = textForm(value).trimmed().toUpper();
  if (prefix.isEmpty()) return std::nullopt;
  return prefix;
}

// The top-level field wins; when it is missing or blank, the permissions are searched. Permissions
// that are not an object are passed over here, because the permissions reader below reports them.
std::optional<QString> invoicePrefix(const QJsonObject& map) {
  if (const auto prefix = prefixFrom(map.value(QLatin1String("invoice_prefix")))) return prefix;
  const QJsonValue permissions = map.value(QLatin1String("permissions"));
  if (!permissions.isObject()) return std::nullopt;
  return prefixFrom(permissions.toObject().value(QLatin1String("invoice_prefix")));
}

// Missing permissions give an empty object, whereas a present value of another type throws.
QJsonObject permissions(const QJsonObject& map) {
  const QJsonValue value = map.value(QLatin1String("permissions"));
  if (isAbsent(value)) return {};
  if (!value.isObject()) throw DataFormatError(QStringLiteral("The field \"permissions\" must be a map"));
  return value.toObject();
}

// A single entry that is not a text rejects the whole list. Order and duplicates are kept.
QStringList deletedNotifications(const QJsonObject& map) {
  const QJsonValue value = map.value(QLatin1String("deleted_notifications"));
  if (isAbsent(value)) return {};
  if (!value.isArray()) throw DataFormatError(QStringLiteral("The field \"deleted_notifications\" must be a list"));
  QStringList ids;
  for (const QJsonValue& id : value.toArray()) {
    if (!id.isString()) throw DataFormatError(QStringLiteral("The field \"deleted_notifications\" must hold texts"));
    ids.append(id.toString());
  }
  return ids;
}
}  // namespace

// The leading :: on the last helpers is needed: inside this method the plain names would find the
// members invoicePrefix, permissions and deletedNotifications instead of the functions above.
ProfileModel ProfileModel::fromMap(const QJsonObject& map) {
  return ProfileModel{
      .id = strictText(map, "id", QString()),
      .email = strictText(map, "email"),
      .shopName = strictText(map, "shop_name"),
      .fullName = strictText(map, "full_name"),
      .phone = strictText(map, "phone"),
      .address = strictText(map, "address"),
      .taxNumber = strictText(map, "tax_number"),
      .crNumber = strictText(map, "cr_number"),
      .taxEnabled = strictFlag(map, "tax_enabled", false),
      .crEnabled = strictFlag(map, "cr_enabled", false),
      .logoUrl = strictText(map, "logo_url"),
      .role = strictText(map, "role", QStringLiteral("user")),
      .ownerId = strictText(map, "owner_id"),
      .updatedAt = strictDate(map, "updated_at"),
      .invoicePrefix = ::invoicePrefix(map),
      .permissions = ::permissions(map),
      .deletedNotifications = ::deletedNotifications(map),
      .lastActiveAt = strictDate(map, "last_active_at"),
  };
}

QJsonObject ProfileModel::toMap() const {
  // Works on a copy, since the method is const and the profile's own permissions must stay as they
  // were.
  QJsonObject writtenPermissions = permissions;
  // An unset or blank prefix leaves an invoice_prefix entry already in the permissions untouched.
  // A set one replaces it, normalised again because the field may have been assigned directly.
  if (invoicePrefix && !invoicePrefix->trimmed().isEmpty())
    writtenPermissions.insert(QStringLiteral("invoice_prefix"), invoicePrefix->trimmed().toUpper());
  return QJsonObject{
      {"id", id},
      {"email", orNull(email)},
      {"shop_name", orNull(shopName)},
      {"full_name", orNull(fullName)},
      {"phone", orNull(phone)},
      {"address", orNull(address)},
      {"tax_number", orNull(taxNumber)},
      {"cr_number", orNull(crNumber)},
      {"tax_enabled", taxEnabled},
      {"cr_enabled", crEnabled},
      {"logo_url", orNull(logoUrl)},
      {"role", role},
      {"owner_id", orNull(ownerId)},
      {"updated_at", isoOrNow(updatedAt)},
      {"permissions", writtenPermissions},
      {"deleted_notifications", QJsonArray::fromStringList(deletedNotifications)},
      {"last_active_at", orNull(lastActiveAt)},
  };
}
