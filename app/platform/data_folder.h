#pragma once

#include <QStandardPaths>
#include <QString>

inline constexpr char kDataFolderVariable[] = "ZELMORA_DATA_DIR";

// The folder of a store's files on this machine: $ZELMORA_DATA_DIR when set (tests, several stores side by side),
// else the given standard folder of the user.
QString dataFolder(QStandardPaths::StandardLocation otherwise);
