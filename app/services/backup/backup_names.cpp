/*
 * Builds the names of the backup and archive files around the shop's name, which both builders
 * pass through fileShopName first.
 */
#include "services/backup/backup_names.h"

#include "data/models/record_map.h"

namespace BackupNames {

QString shopName(const QJsonObject& profile) {
  const std::optional<QString> name = RecordMap::text(profile, "shop_name");
  return name ? name->trimmed() : QStringLiteral("Zelmora");
}

QString fileShopName(const QString& shopName) {
  QString name;
  name.reserve(shopName.size());
  // Goes by whole code points, so an emoji becomes one "_" and not two.
  for (const char32_t character : shopName.toUcs4()) {
    const bool kept = (character < 0x80 && (QChar::isLetterOrNumber(character) || character == U'_')) ||
                      QChar::isSpace(character) || (character >= 0x0600 && character <= 0x06FF);
    if (kept)
      name += QString::fromUcs4(&character, 1);
    else
      name += u'_';
  }
  return name.trimmed();
}

QString backupFileName(const QString& shopName, qint64 millisecondsSinceEpoch) {
  // fileShopName has turned any "%" into "_", so a shop name holding "%2" cannot catch the number
  // meant for the second place.
  return QStringLiteral("نسخة_احتياطية_%1_%2.json").arg(fileShopName(shopName)).arg(millisecondsSinceEpoch);
}

QString archiveFileName(const QString& shopName, const QDate& day) {
  return QStringLiteral("أرشيف_%1_%2-%3-%4.xlsx")
      .arg(fileShopName(shopName))
      .arg(day.year())
      .arg(day.month())
      .arg(day.day());
}

}  // namespace BackupNames
