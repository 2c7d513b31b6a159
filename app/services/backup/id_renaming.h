#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "app_export.h"

// Fresh ids for the records of a backup taken in another store, so that none of them lands on that store's rows on
// the backend, and every reference inside the backup follows its record to the new id.
class APP_EXPORT IdRenaming {
 public:
  // A key of a record that names a record of another table.
  struct Reference {
    QLatin1String key;
    QString table;
  };
  // The keys of a record of `table` that name other records (a payment row's invoice_id names a sale or a purchase).
  static const QList<Reference>& referencesOf(const QString& table);

  // Gives the record of `table` with this id a new one.
  void rename(const QString& table, const QString& id);

  // The record with its new id, its references to renamed records rewritten, and the payment and movement texts
  // that name a renamed invoice or expense by its id (or the first 8 characters of it) rewritten to the new one.
  // Its creator, a user of the other store, is cleared: the backend refuses a row that names another store's user.
  QJsonObject apply(const QString& table, QJsonObject record) const;

 private:
  QString renamedText(const QString& text) const;

  QHash<QString, QHash<QString, QString>> m_ids;  // table -> old id -> new id
  // Of invoices and expenses, which payment rows and movements name in their texts.
  QHash<QString, QString> m_textIds;
  QHash<QString, QString> m_textPrefixes;
};
