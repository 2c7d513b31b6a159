#pragma once

#include <QCoroTask>
#include <QPointer>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/invoices/sale_model.h"
#include "presentation/frame/screen_controller.h"

class LocalRepository;
class SaleDocuments;
class SettingsService;

// A saved sale's documents: the A4 invoice in the preview and the roll receipt, each with the sale's customer and
// lines read from the store. The balance rows print the sale's stored snapshot (none without one, or with the setting
// off). Without documents a print says so; a failure is shown, never thrown.
class APP_EXPORT SalePrinting : public ScreenController {
  Q_OBJECT

 public:
  SalePrinting(LocalRepository& repository, SettingsService* settings, SaleDocuments* documents, Navigator* navigator,
               QObject* parent = nullptr);

  QCoro::Task<> printSaleInvoice(SaleModel sale);
  QCoro::Task<> printThermalInvoice(SaleModel sale);
  std::optional<double> computePreviousBalance(const std::optional<PersonModel>& customer, const SaleModel& sale) const;

 private:
  LocalRepository& m_repository;
  QPointer<SettingsService> m_settings;
  SaleDocuments* m_documents;
};
