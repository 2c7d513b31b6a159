#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>

#include "app_export.h"
#include "data/models/catalogue/person_model.h"

class PdfService;

// Where the customer and supplier lists hand what they print: the A4 balances report of exactly the persons shown,
// in their order, opened in the report preview; its title names customers or suppliers.
class APP_EXPORT PeopleDocuments {
 public:
  virtual ~PeopleDocuments() = default;
  virtual QCoro::Task<> showBalancesReport(QList<PersonModel> persons, bool suppliers) = 0;
};

// The report laid out by the document service; one for the whole process.
class APP_EXPORT PrintedPeopleDocuments : public QObject, public PeopleDocuments {
  Q_OBJECT

 public:
  explicit PrintedPeopleDocuments(PdfService& pdf, QObject* parent = nullptr) : QObject(parent), m_pdf(pdf) {}

  QCoro::Task<> showBalancesReport(QList<PersonModel> persons, bool suppliers) override;

 private:
  PdfService& m_pdf;
};
