#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include "app_export.h"

class FileSharing;

// A finished document shared as a file named after its title (documentFileName): a temporary copy handed to the
// desktop's sharing (the user picks a folder, the file is copied there and the folder opened), gone once the share is
// done. False when the user picked no folder; a file that cannot be written throws.
APP_EXPORT QCoro::Task<bool> shareDocument(FileSharing* sharing, QByteArray pdf, QString title);
