#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "app_export.h"

class KeyValueStore;

// One currency the currency picker offers.
struct APP_EXPORT CurrencyInfo {
  QString name;
  QString symbol;
  QString code;
};

// The currency shown beside amounts on screens and documents, kept on the device only ("currencySymbol",
// "currencyCode"). Any pair is kept, not only one of `currencies`.
class APP_EXPORT CurrencyService : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString currencySymbol READ currencySymbol NOTIFY currencyChanged)
  Q_PROPERTY(QString currencyCode READ currencyCode NOTIFY currencyChanged)
  // The picker's list: maps with "name", "symbol" and "code".
  Q_PROPERTY(QVariantList currencies READ currencyList CONSTANT)

 public:
  // The Egyptian pound first, then the Arab currencies, then the dollar, the euro and the Turkish lira.
  static const QList<CurrencyInfo>& currencies();

  // Takes the stored pair; the Egyptian pound when none is stored.
  explicit CurrencyService(KeyValueStore& store, QObject* parent = nullptr);

  QString currencySymbol() const { return m_symbol; }
  QString currencyCode() const { return m_code; }
  QVariantList currencyList() const;

  Q_INVOKABLE void updateCurrency(const QString& symbol, const QString& code);

 signals:
  void currencyChanged();

 private:
  KeyValueStore& m_store;
  QString m_symbol;
  QString m_code;
};
