#include "presentation/controllers/report_preview.h"

#include <QCoroTask>
#include <QFile>

#include "core/logging.h"
#include "core/service_locator.h"
#include "platform/file_sharing.h"
#include "platform/printer_access.h"

namespace {
bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
}  // namespace

ReportPreview::ReportPreview(QObject* parent) : QObject(parent), m_folder(std::make_unique<QTemporaryDir>()) {}

ReportPreview::~ReportPreview() = default;

void ReportPreview::setPdfBytes(const QByteArray& pdf) {
  m_pdf = pdf;
  const QString path = m_folder->filePath(QStringLiteral("preview.pdf"));
  m_source = writeFile(path, pdf) ? QUrl::fromLocalFile(path) : QUrl();
  emit pdfBytesChanged();
}

// Neither action reports a failure: a cancelled or failed print or share leaves the screen as it was.
void ReportPreview::print() {
  QCoro::connect(ServiceLocator::find<PrinterAccess>()->printWithDialog(m_pdf, m_title), this, [](bool) {});
}

namespace {
// The shared file is a temporary copy named after the title; it goes once the user's copy is made.
QCoro::Task<> shareAsFile(QByteArray pdf, QString title) {
  QTemporaryDir folder;
  const QString path = folder.filePath(title + QLatin1String(".pdf"));
  try {
    QStringList files{path};
    if (writeFile(path, pdf)) co_await ServiceLocator::find<FileSharing>()->shareFiles(files);
  } catch (const std::exception& error) {
    const QString reason = QString::fromUtf8(error.what());
    qCWarning(lcUi()).noquote() << "[ReportPreview]" << QStringLiteral("Sharing the document failed: ") + reason;
  }
}
}  // namespace

void ReportPreview::share() {
  QCoro::connect(shareAsFile(m_pdf, m_title), this, [] {});
}
