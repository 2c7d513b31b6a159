/*
 * Packs the persons and the supplier flag into one input and returns the PDF service's task.
 */
#include "presentation/people/lists/people_documents.h"

#include "services/documents/pdf_service.h"

QCoro::Task<> PrintedPeopleDocuments::showBalancesReport(QList<PersonModel> persons, bool suppliers) {
  return m_pdf.generateBalancesReport(BalancesReportInput{std::move(persons), suppliers});
}
