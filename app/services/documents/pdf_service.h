#pragma once

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <utility>

#include "app_export.h"
#include "data/models/catalogue/expense_model.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/invoices/purchase_item_model.h"
#include "data/models/invoices/purchase_model.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"
#include "services/documents/blocks/branding.h"
#include "services/documents/blocks/document_blocks.h"
#include "services/documents/blocks/document_resources.h"
#include "services/documents/blocks/document_settings.h"
#include "services/documents/blocks/receipt_blocks.h"
#include "services/documents/invoices/voucher_document_layout.h"
#include "services/documents/layout/document.h"
#include "services/documents/layout/document_font.h"
#include "services/documents/reports/account_reports.h"
#include "services/documents/reports/analytics_reports.h"
#include "services/documents/reports/finance_reports.h"
#include "services/documents/reports/history_report.h"
#include "services/documents/reports/stock_reports.h"
#include "services/rules/product_lookup.h"

class AuthService;
class QNetworkAccessManager;
class ScreenPresenter;

// The one service that lays out every printed document: fonts and their cache, the store's branding, the blocks the
// documents share (DocumentBlocks, ReceiptBlocks; every text passes through the normaliser of pdf_text.h), saving off
// the UI thread and the hand-off to the preview screen. Its caches live as long as the process and are touched on the
// UI thread.
class APP_EXPORT PdfService : public QObject {
  Q_OBJECT

 public:
  static inline const QString kBoldFontPath = QStringLiteral(":/Zelmora/resources/fonts/Cairo-ExtraBold.ttf");
  static inline const QString kRegularFontPath = QStringLiteral(":/Zelmora/resources/fonts/Cairo-SemiBold.ttf");
  static inline const QString kMediumFontPath = QStringLiteral(":/Zelmora/resources/fonts/Cairo-Medium.ttf");
  static inline const QString kIconFontPath = QStringLiteral(":/Zelmora/resources/fonts/MaterialIcons-Regular.ttf");

  // `settings` may be null: the documents then use the default settings.
  PdfService(AuthService* auth, const DocumentSettingsSource* settings, ScreenPresenter* presenter,
             QObject* parent = nullptr);
  ~PdfService() override;

  DocumentSettings settings() const;

  // Fonts: loaded from the file or resource once per path; a failure throws and caches nothing.
  QCoro::Task<DocumentFont> getFont(QString path);
  QCoro::Task<DocumentFont> getBoldFont();
  QCoro::Task<DocumentFont> getRegularFont();  // the bold font when the setting asks for bold documents
  QCoro::Task<DocumentFont> getCairoMedium();  // the roll font; likewise
  QCoro::Task<DocumentFont> getIconFont();

  // Where a logo named by a file path must lie; any other file is not read.
  static QString logoFolder();
  // The store's identity from the signed-in profile; a logo that cannot be had never fails it. A logo is a picture
  // (PNG, JPEG, GIF, BMP or WebP) of at most 2 MiB, downloaded over http(s) or read from the logo folder.
  QCoro::Task<Branding> getBrandingData();

  // Writes the document to PDF bytes on a worker thread; the blocks belong to the worker until it is done.
  static QCoro::Task<QByteArray> save(Document document);
  // Saves the document and opens the report preview screen with it; completes once the screen is pushed.
  QCoro::Task<void> previewPdf(Document document, QString title);

  // The blocks of the A4 and A5 documents and of the roll receipts, with the settings as they are now.
  DocumentBlocks blocks() const { return DocumentBlocks(settings()); }
  ReceiptBlocks receiptBlocks() const { return ReceiptBlocks(settings()); }

  // The currency written after amounts, read once per document; "ج.م" until a source is given.
  void setCurrencySource(std::function<QString()> source) { m_currency = std::move(source); }
  QString currencySymbol() const;
  // The fonts, the branding, the currency and the settings one document is laid out with.
  QCoro::Task<DocumentResources> loadResources();

  // The sale documents (SaleDocumentLayout). `previousBalance` is the balance before the sale as it stored it,
  // passed when the store shows balances on invoices; none prints no balance rows.
  // The A4 invoice (a return or a quotation by the record's flags), opened in the preview.
  QCoro::Task<void> generateSaleInvoice(std::optional<PersonModel> customer, QList<SaleItemModel> lines, SaleModel sale,
                                        std::optional<double> previousBalance);
  QCoro::Task<void> generateQuotationPdf(std::optional<PersonModel> customer, QList<SaleItemModel> lines,
                                         SaleModel quotation);
  // The roll receipts' PDF bytes.
  QCoro::Task<QByteArray> generateThermalSaleReceipt(std::optional<PersonModel> customer, QList<SaleItemModel> lines,
                                                     std::optional<double> previousBalance, SaleModel sale);
  QCoro::Task<QByteArray> generateThermalQuotationReceipt(std::optional<PersonModel> customer,
                                                          QList<SaleItemModel> lines, SaleModel quotation);
  // The stock documents of the inventory screens, each opened in the preview: the stock count ("Inventory_Report"),
  // a product's ledger ("Item_Movements_" and its name) and the transfers as the history lists them.
  QCoro::Task<void> generateInventoryReport(StockCountInput input);
  QCoro::Task<void> generateItemMovementsReport(MovementsReportInput input);
  QCoro::Task<void> generateStockTransfersReport(QList<StockTransferModel> transfers);
  // A person's statement ("Customer_Statement_" or "Supplier_Statement_" and the name) and the invoices picked on
  // an account ("Detailed_Sales_Report_" or "Detailed_Purchases_Report_" and the name), opened in the preview.
  QCoro::Task<void> generateAccountStatement(StatementReportInput input);
  QCoro::Task<void> generateCustomerDetailedInvoicesReport(CustomerInvoicesInput input);
  QCoro::Task<void> generateSupplierDetailedInvoicesReport(SupplierInvoicesInput input);
  // The finance lists' reports, opened in the preview: expenses ("Expenses_Report_"), the vault ("Vault_Report_")
  // and people's balances ("Balances_Report_"), each followed by the time.
  QCoro::Task<void> generateExpensesReport(ExpensesReportInput input);
  QCoro::Task<void> generateVaultReport(VaultReportInput input);
  QCoro::Task<void> generateBalancesReport(BalancesReportInput input);
  // A sales or purchases register's PDF bytes; its screen opens the preview under its own title.
  QCoro::Task<QByteArray> generateHistoryReport(HistoryReportInput input);
  // The reports centre's documents, opened in the preview: a period's figures ("analytics_report_"), a day's journal
  // ("Daily_Summary_" and the day) and the sales and profit by supplier ("Supplier_Sales_Profits_").
  QCoro::Task<void> generateAnalyticsReport(AnalyticsReportInput input);
  QCoro::Task<void> generateDailySummaryReport(DailySummaryInput input);
  QCoro::Task<void> generateSupplierSalesProfitReport(SupplierProfitInput input);
  // The invoice as a text message, each line ending in a newline; `currencySymbol` follows every amount.
  static QString getSaleInvoiceText(const std::optional<PersonModel>& customer, const QList<SaleItemModel>& lines,
                                    std::optional<double> previousBalance, const SaleModel& sale,
                                    const QString& currencySymbol);

  // The purchase documents (PurchaseDocumentLayout); `previousBalance` as for a sale.
  QCoro::Task<void> generatePurchaseInvoice(QList<PurchaseItemModel> lines, std::optional<double> previousBalance,
                                            PurchaseModel purchase, std::optional<PersonModel> supplier);
  // The A4 invoice saved, with its title (the name it is shared under), for sharing without the preview.
  QCoro::Task<std::pair<QByteArray, QString>> savePurchaseInvoice(QList<PurchaseItemModel> lines,
                                                                  std::optional<double> previousBalance,
                                                                  PurchaseModel purchase,
                                                                  std::optional<PersonModel> supplier);
  QCoro::Task<QByteArray> generateThermalPurchaseReceipt(QList<PurchaseItemModel> lines,
                                                         std::optional<double> previousBalance, PurchaseModel purchase,
                                                         std::optional<PersonModel> supplier);

  // The vouchers (VoucherDocumentLayout): the roll voucher's bytes, the A5 vouchers opened in the preview.
  QCoro::Task<QByteArray> generateThermalVoucherReceipt(VoucherInput voucher);
  QCoro::Task<void> generateTransactionReceipt(VoucherInput voucher);
  QCoro::Task<void> generateExpenseReceipt(ExpenseModel expense);

 private:
  QCoro::Task<QImage> loadLogo(QString location);
  QCoro::Task<Document> purchaseInvoice(QList<PurchaseItemModel> lines, std::optional<double> previousBalance,
                                        PurchaseModel purchase, std::optional<PersonModel> supplier);
  // Lays a report out with the resources of this moment and opens it in the preview under its own title.
  template <typename Input>
  QCoro::Task<void> previewReport(Document (*layOut)(const DocumentResources&, const Input&), Input input);
  // The lines' products from the local store, so that carton lines print in cartons and pieces.
  QCoro::Task<> findLineProducts(ProductLookup& products, QList<std::pair<std::optional<QString>, QString>> lines);

  QPointer<AuthService> m_auth;
  const DocumentSettingsSource* m_settings;
  ScreenPresenter* m_presenter;
  QNetworkAccessManager* m_network;
  QHash<QString, DocumentFont> m_fonts;
  QHash<QString, QImage> m_logos;
  std::function<QString()> m_currency;
};
