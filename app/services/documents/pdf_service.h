#pragma once

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/invoices/purchase_item_model.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"
#include "services/documents/branding.h"
#include "services/documents/document_blocks.h"
#include "services/documents/document_settings.h"
#include "services/documents/layout/document.h"
#include "services/documents/layout/document_font.h"
#include "services/documents/receipt_blocks.h"
#include "services/documents/stock_reports.h"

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

  // The store's identity from the signed-in profile; a logo that cannot be had never fails it.
  QCoro::Task<Branding> getBrandingData();

  // Writes the document to PDF bytes on a worker thread; the blocks belong to the worker until it is done.
  static QCoro::Task<QByteArray> save(Document document);
  // Saves the document and opens the report preview screen with it; completes once the screen is pushed.
  QCoro::Task<void> previewPdf(Document document, QString title);

  // The blocks of the A4 and A5 documents and of the roll receipts, with the settings as they are now.
  DocumentBlocks blocks() const { return DocumentBlocks(settings()); }
  ReceiptBlocks receiptBlocks() const { return ReceiptBlocks(settings()); }

  // The sale documents. A sale's balance rows come from what the sale stored: `previousBalance` is its balance
  // before (none prints no balance rows), its balance after is the stored one. A quotation prints neither payment
  // nor balance rows.
  // The A4 invoice (a return or a quotation by the record's flags), opened in the preview.
  QCoro::Task<void> generateSaleInvoice(std::optional<PersonModel> customer, QList<SaleItemModel> lines, SaleModel sale,
                                        std::optional<double> overridePreviousBalance);
  // The roll receipt's PDF bytes.
  QCoro::Task<QByteArray> generateThermalSaleReceipt(std::optional<PersonModel> customer, QList<SaleItemModel> lines,
                                                     std::optional<double> previousBalance, SaleModel sale);
  // The stock documents of the inventory screens, each opened in the preview: the stock count ("Inventory_Report"),
  // a product's ledger ("Item_Movements_" and its name) and the transfers as the history lists them.
  QCoro::Task<void> generateInventoryReport(StockCountInput input);
  QCoro::Task<void> generateItemMovementsReport(MovementsReportInput input);
  QCoro::Task<void> generateStockTransfersReport(QList<StockTransferModel> transfers);
  // The invoice as a text message, each line ending in a newline; `currencySymbol` follows every amount.
  static QString getSaleInvoiceText(const std::optional<PersonModel>& customer, const QList<SaleItemModel>& lines,
                                    std::optional<double> previousBalance, const SaleModel& sale,
                                    const QString& currencySymbol);

 private:
  QCoro::Task<QImage> loadLogo(QString location);

  QPointer<AuthService> m_auth;
  const DocumentSettingsSource* m_settings;
  ScreenPresenter* m_presenter;
  QNetworkAccessManager* m_network;
  QHash<QString, DocumentFont> m_fonts;
  QHash<QString, QImage> m_logos;
};
