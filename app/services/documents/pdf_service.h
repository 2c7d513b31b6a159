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
#include "services/documents/document_header.h"
#include "services/documents/document_settings.h"
#include "services/documents/layout/block.h"
#include "services/documents/layout/document.h"
#include "services/documents/layout/document_font.h"
#include "services/documents/layout/page_format.h"
#include "services/documents/thermal_item_row.h"

class AuthService;
class UnitFormatter;
class QNetworkAccessManager;
class ScreenPresenter;

// The one service that lays out every printed document: fonts and their cache, the store's branding, page formats,
// the text normaliser every printed text passes through, the blocks the documents share, saving off the UI thread
// and the hand-off to the preview screen. Its caches live as long as the process and are touched on the UI thread.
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

  // The text normaliser: every text placed in a document passes through it. Never empty: "---" stands for nothing.
  static QString fixArabic(const std::optional<QString>& text);
  // Its final-yeh rule alone: a yeh ending a word becomes an alef maksura.
  static QString cleanArabicPdfText(const QString& text);

  // Blocks of the A4 and A5 documents; sizes follow the font-size setting read when the block is built.
  BlockPtr buildHeader(const DocumentHeader& header) const;
  // Reads the current time: run it on the thread that renders, once per page.
  static BlockPtr buildFooter(const PageContext& page, const DocumentFont& font, double a4FontSize);
  BlockPtr buildSummaryItem(const QString& label, double amount, const QString& currency, const DocumentFont& boldFont,
                            const DocumentFont& regularFont, bool isTotal = false) const;
  static BlockPtr buildSectionTitle(const QString& text, const DocumentFont& font);
  BlockPtr buildSummaryTableRow(const QString& label, const QString& value, const DocumentFont& font,
                                const DocumentFont& totalFont, bool isTotal = false) const;
  static QString getPaymentTypeText(const QString& paymentType, const std::optional<QString>& paymentMethod = {});
  // The footer of every page of a section, with the font size read now and the time read as each page is built.
  PageBlockBuilder footerBuilder(const DocumentFont& font) const;

  // The roll receipts.
  PageFormat thermalPageFormat(qreal verticalMargin = 6) const;  // from the paper-size setting
  static BlockPtr divider();
  // The setting's footer line (its default when blank), bold, grey.
  BlockPtr buildThermalFooter(const DocumentFont& boldFont, qreal size, bool centred) const;
  // A label at the right edge and a value at the left edge; no value puts the label alone at the right edge.
  static BlockPtr buildThermalRow(const QString& label, const TextStyle& labelStyle,
                                  const std::optional<QString>& value = {}, const TextStyle& valueStyle = {});
  static BlockPtr buildThermalItemsTable(const DocumentFont& headerFont, const DocumentFont& cellFont,
                                         const QList<ThermalItemRow>& items, int paperSize);
  // Lines of a sale or purchase as item rows: lines returned in full are left out, the rest net of returns, shown
  // by the caller's unit formatter (which knows the lines' products).
  static QList<ThermalItemRow> saleReceiptItemRows(const QList<SaleItemModel>& lines, const UnitFormatter& units);
  static QList<ThermalItemRow> purchaseReceiptItemRows(const QList<PurchaseItemModel>& lines,
                                                       const UnitFormatter& units);

  // The sale documents. A sale's balance rows come from what the sale stored: `previousBalance` is its balance
  // before (none prints no balance rows), its balance after is the stored one. A quotation prints neither payment
  // nor balance rows.
  // The A4 invoice (a return or a quotation by the record's flags), opened in the preview.
  QCoro::Task<void> generateSaleInvoice(std::optional<PersonModel> customer, QList<SaleItemModel> lines, SaleModel sale,
                                        std::optional<double> overridePreviousBalance);
  // The roll receipt's PDF bytes.
  QCoro::Task<QByteArray> generateThermalSaleReceipt(std::optional<PersonModel> customer, QList<SaleItemModel> lines,
                                                     std::optional<double> previousBalance, SaleModel sale);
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
