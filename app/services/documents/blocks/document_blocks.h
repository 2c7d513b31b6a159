#pragma once

#include <QString>
#include <optional>

#include "app_export.h"
#include "services/documents/blocks/document_header.h"
#include "services/documents/blocks/document_settings.h"
#include "services/documents/layout/block.h"
#include "services/documents/layout/document.h"
#include "services/documents/layout/document_font.h"

// The blocks the A4 and A5 documents share; sizes follow the font-size setting it is made with.
class APP_EXPORT DocumentBlocks {
 public:
  explicit DocumentBlocks(DocumentSettings settings) : m_settings(std::move(settings)) {}

  // The smallest size a name kept on one line shrinks to before it is cut short with an ellipsis.
  static constexpr qreal kSmallestNameSize = 7;

  BlockPtr buildHeader(const DocumentHeader& header) const;
  // Reads the current time: run it on the thread that renders, once per page.
  static BlockPtr buildFooter(const PageContext& page, const DocumentFont& font, double a4FontSize);
  BlockPtr buildSummaryItem(const QString& label, double amount, const QString& currency, const DocumentFont& boldFont,
                            const DocumentFont& regularFont, bool isTotal = false) const;
  static BlockPtr buildSectionTitle(const QString& text, const DocumentFont& font);
  BlockPtr buildSummaryTableRow(const QString& label, const QString& value, const DocumentFont& font,
                                const DocumentFont& totalFont, bool isTotal = false) const;
  static QString getPaymentTypeText(const QString& paymentType, const std::optional<QString>& paymentMethod = {});
  // The header of every page of a section: the same on each page, so it is built and shaped once and shared.
  PageBlockBuilder headerBuilder(const DocumentHeader& header) const;
  // The footer of every page of a section, with the font size of the settings and the time read as each page is
  // built.
  PageBlockBuilder footerBuilder(const DocumentFont& font) const;

 private:
  DocumentSettings m_settings;
};
