/*
 * Writes the PDF into a temporary folder that lives in the coroutine's frame, so it is removed
 * only once the awaited share is done.
 */
#include "services/documents/document_sharing.h"

#include <QFile>
#include <QTemporaryDir>

#include "core/errors.h"
#include "platform/file_sharing.h"
#include "services/documents/document_file_name.h"

QCoro::Task<bool> shareDocument(FileSharing* sharing, QByteArray pdf, QString title) {
  QTemporaryDir folder;
  const QString path = folder.filePath(documentFileName(title));
  QFile file(path);
  if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
    throw AppError(QStringLiteral("تعذر حفظ الملف"));
  // Flushes QFile's buffer, so that the share reads the whole file.
  file.close();
  QStringList files{path};
  co_return co_await sharing->shareFiles(files);
}
