/*
 * Chooses a store's folder, treating an environment variable that is set but empty as unset.
 */
#include "platform/data_folder.h"

QString dataFolder(QStandardPaths::StandardLocation otherwise) {
  const QString chosen = qEnvironmentVariable(kDataFolderVariable);
  return chosen.isEmpty() ? QStandardPaths::writableLocation(otherwise) : chosen;
}
