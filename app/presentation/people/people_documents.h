#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include "app_export.h"
#include "data/models/catalogue/person_model.h"

// Where the customer and supplier lists hand what they print: the A4 balances report of exactly the persons shown,
// in their order, opened in the report preview. Laid out by the document service once its report exists; until then
// nothing is registered and the list says that printing is not available.
class APP_EXPORT PeopleDocuments {
 public:
  virtual ~PeopleDocuments() = default;
  virtual QCoro::Task<> showBalancesReport(QList<PersonModel> persons, QString title) = 0;
};
