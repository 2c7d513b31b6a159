#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/person_model.h"
#include "presentation/frame/load_order.h"

class LocalRepository;

// The store's customers as the point of sale offers them: the list as last read, found by id through an index built
// with it, and the checkout's search over it (a name in any case, phone digits in either digit set with or without
// the trunk 0). The point of sale owns it and reloads it when the customers change.
class APP_EXPORT SaleCustomers : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString customerSearch READ customerSearch WRITE setCustomerSearch NOTIFY customersChanged)

 public:
  explicit SaleCustomers(LocalRepository& repository, QObject* parent = nullptr);

  // Replaces the list when the read returns and searches it again, unless a newer load did already (LoadOrder).
  QCoro::Task<> loadCustomers();
  void clear();

  const QList<PersonModel>& customers() const { return m_customers; }
  // The loaded customer of this id; none for an unknown id.
  const PersonModel* customerById(const std::optional<QString>& id) const;
  const QList<PersonModel>& filteredCustomers() const { return m_filteredCustomers; }
  QString customerSearch() const { return m_customerSearch; }
  void setCustomerSearch(const QString& text);
  void filterCustomersBySearch();

 signals:
  void customersChanged();

 private:
  LocalRepository& m_repository;
  LoadOrder m_loads;
  QList<PersonModel> m_customers;
  QHash<QString, qsizetype> m_customerRows;  // positions in m_customers by id
  QString m_customerSearch;
  QList<PersonModel> m_filteredCustomers;
};
