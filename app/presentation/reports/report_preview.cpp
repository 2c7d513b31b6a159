/*
 * Holds a finished PDF in memory and writes a copy to a temporary folder for the viewer to load by
 * URL. Printing and sharing take the bytes and the title as they stand at the call, not the file,
 * so they do not depend on that copy.
 */
#include "presentation/reports/report_preview.h"

#include <QCoroTask>
#include <QFile>

#include "core/detach.h"
#include "core/logging.h"
#include "platform/file_sharing.h"
#include "platform/printer_access.h"
#include "services/documents/document_sharing.h"

namespace {
bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // Fewer bytes written than given, or -1 on an error, counts as a failure.
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
}  // namespace

ReportPreview::ReportPreview(PrinterAccess* printers, FileSharing* sharing, QObject* parent)
    : QObject(parent), m_printers(printers), m_sharing(sharing), m_folder(std::make_unique<QTemporaryDir>()) {}

ReportPreview::~ReportPreview() = default;

void ReportPreview::setPdfBytes(const QByteArray& pdf) {
  m_pdf = pdf;
  const QString path = m_folder->filePath(QStringLiteral("preview.pdf"));
  // An empty URL stands for a copy that could not be written; the bytes in m_pdf are kept all the
  // same.
  m_source = writeFile(path, pdf) ? QUrl::fromLocalFile(path) : QUrl();
  emit pdfBytesChanged();
}

// Neither action reports a failure: a cancelled or failed print or share leaves the screen as it was.
void ReportPreview::print() {
  if (m_printers) detach(m_printers->printWithDialog(m_pdf, m_title), lcUi(), QStringLiteral("Printing the report"));
}

namespace {
// The arguments are taken by value because the coroutine's frame must own them: the preview may be
// gone before the sharing ends.
QCoro::Task<> shareAsFile(QPointer<FileSharing> sharing, QByteArray pdf, QString title) {
  try {
    if (sharing) co_await shareDocument(sharing, std::move(pdf), std::move(title));
  } catch (const std::exception& error) {
    const QString reason = QString::fromUtf8(error.what());
    qCWarning(lcUi()).noquote() << "[ReportPreview]" << QStringLiteral("Sharing the document failed: ") + reason;
  }
}
}  // namespace

void ReportPreview::share() {
  detach(shareAsFile(m_sharing, m_pdf, m_title), lcUi(), QStringLiteral("Sharing the report"));
}
