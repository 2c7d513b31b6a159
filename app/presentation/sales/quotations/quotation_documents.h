#pragma once

#include <QCoroTask>
#include <QList>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"

class BluetoothPrinterService;
class PdfService;

// Where a saved quotation is handed to be printed: the A4 document opens in the preview, the roll receipt goes to
// the receipt printer's preview. Both are laid out from the store alone, so they print without the backend.
class APP_EXPORT QuotationDocuments {
 public:
  virtual ~QuotationDocuments() = default;
  virtual QCoro::Task<> showQuotation(std::optional<PersonModel> customer, QList<SaleItemModel> lines,
                                      SaleModel quotation) = 0;
  virtual QCoro::Task<> printReceipt(std::optional<PersonModel> customer, QList<SaleItemModel> lines,
                                     SaleModel quotation) = 0;
};

// The documents laid out by the document service and printed by the receipt printing service.
class APP_EXPORT PrintedQuotationDocuments : public QuotationDocuments {
 public:
  PrintedQuotationDocuments(PdfService& pdf, BluetoothPrinterService& printer) : m_pdf(pdf), m_printer(printer) {}
  QCoro::Task<> showQuotation(std::optional<PersonModel> customer, QList<SaleItemModel> lines,
                              SaleModel quotation) override;
  QCoro::Task<> printReceipt(std::optional<PersonModel> customer, QList<SaleItemModel> lines,
                             SaleModel quotation) override;

 private:
  PdfService& m_pdf;
  BluetoothPrinterService& m_printer;
};
