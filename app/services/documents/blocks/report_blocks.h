#pragma once

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QString>
#include <QStringList>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "services/documents/blocks/document_resources.h"
#include "services/documents/layout/block.h"
#include "services/documents/layout/document.h"
#include "services/documents/layout/table_block.h"

// What the header of every page of a report shows besides the store: texts are normalised when it is built, and an
// empty party or date value leaves that item out.
struct ReportHeading {
  QString title;
  std::optional<QString> subtitle;
  QString partyLabel;
  QString partyName;
  QString partyPhone;
  QString dateLabel;
  QString dateValue;
};

// One figure of a report's summary box, with the currency.
struct ReportFigure {
  QString label;
  double amount = 0;
  bool isTotal = false;
};

// How a report's table looks; sizes are fixed, not tied to the font-size setting.
struct ReportTableLook {
  qreal headerSize = 10;
  qreal bodySize = 10;
  QColor headerColor = Qt::black;
  QColor headerFill = QColor(0xEE, 0xEE, 0xEE);
  QColor gridColor = Qt::black;
  qreal gridWidth = 1;
  QMarginsF padding{5, 5, 5, 5};
  bool boldBody = false;
  bool bodyAtStart = false;                     // body cells at the reading start (the right edge), else centred
  std::optional<qsizetype> startAlignedColumn;  // one column whose body cells stand at the reading start
};

// The sections every A4 report shares, so that each report lays out only its own body: the pages with the store's
// header and the shared footer, the period subtitle, the summary box, the tables, section titles and one-line texts.
class APP_EXPORT ReportBlocks {
 public:
  explicit ReportBlocks(const DocumentResources& resources) : m_resources(resources) {}

  // A4 pages with the same margin on every side, each with the heading and the footer.
  DocumentSection pages(const ReportHeading& heading, qreal margin = 16) const;
  // Figures side by side, the first at the right, spread evenly in a framed box; `spaceBelow` follows it.
  BlockPtr summaryBox(const QList<ReportFigure>& figures, qreal spaceBelow) const;
  BlockPtr summaryBox(const QList<BlockPtr>& items, qreal spaceBelow) const;
  BlockPtr summaryItem(const ReportFigure& figure) const;
  // Columns leftmost first; header texts are normalised here, cells print as given. The header row repeats on every
  // page the table runs onto.
  BlockPtr table(QList<TableColumn> columns, const QStringList& headers, const QList<QStringList>& rows,
                 const ReportTableLook& look = {}) const;
  BlockPtr sectionTitle(const QString& title) const;
  // A line of text at the reading start, normalised.
  BlockPtr note(const QString& text, qreal size, QColor color = Qt::black, bool bold = false) const;

  // An amount with the currency written after it.
  QString money(double amount) const;
  // "الفترة من: ... إلى: ..." when both ends are given; none otherwise.
  static std::optional<QString> periodSubtitle(const std::optional<DateTime>& start,
                                               const std::optional<DateTime>& end);
  // The milliseconds since the epoch that make a report's title unique.
  static QString stamp();
  // A name in a title, normalised or not, with blanks turned to "_".
  static QString titleName(const QString& name);

  const DocumentResources& resources() const { return m_resources; }

 private:
  const DocumentResources& m_resources;
};
