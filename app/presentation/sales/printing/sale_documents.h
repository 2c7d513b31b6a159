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

// Where the point of sale hands a saved sale to be printed: the A4 invoice opens in the preview, the roll receipt
// goes to the receipt printer's preview. `previousBalance` is none when no balance rows are printed.
class APP_EXPORT SaleDocuments {
 public:
  virtual ~SaleDocuments() = default;
  virtual QCoro::Task<> showInvoice(std::optional<PersonModel> customer, QList<SaleItemModel> lines, SaleModel sale,
                                    std::optional<double> previousBalance) = 0;
  virtual QCoro::Task<> printReceipt(std::optional<PersonModel> customer, QList<SaleItemModel> lines,
                                     std::optional<double> previousBalance, SaleModel sale) = 0;
};

// The documents laid out by the document service and printed by the receipt printing service.
class APP_EXPORT PrintedSaleDocuments : public SaleDocuments {
 public:
  PrintedSaleDocuments(PdfService& pdf, BluetoothPrinterService& printer) : m_pdf(pdf), m_printer(printer) {}

  QCoro::Task<> showInvoice(std::optional<PersonModel> customer, QList<SaleItemModel> lines, SaleModel sale,
                            std::optional<double> previousBalance) override;
  QCoro::Task<> printReceipt(std::optional<PersonModel> customer, QList<SaleItemModel> lines,
                             std::optional<double> previousBalance, SaleModel sale) override;

 private:
  PdfService& m_pdf;
  BluetoothPrinterService& m_printer;
};
