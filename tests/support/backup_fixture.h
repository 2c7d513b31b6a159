#pragma once

#include <QTemporaryDir>
#include <memory>

#include "file_chooser_double.h"
#include "print_doubles.h"
#include "repository_fixture.h"
#include "services/backup/backup_service.h"
#include "test_account.h"

// A BackupService on the repository fixture's store and an account of its own, with a temporary folder of its own,
// the folder picker of the sharing and the file-open dialog as doubles. Call setUpBackup() after setUpRepository() and
// again after every resetRepository() (the service holds the repository).
class BackupFixture : public RepositoryFixture {
 public:
  void setUpBackup(ScreenPresenter* presenter = nullptr, SyncService* sync = nullptr) {
    backup = std::make_unique<BackupService>(*db, *repo, *auth, sync, nullptr,
                                             BackupPlatform{&chooser, &sharing, presenter, temporary.path()});
  }

  // The files in the folder the user picked, by name.
  QStringList sharedFiles() const { return QDir(sharing.picked.path()).entryList(QDir::Files, QDir::Name); }
  QStringList temporaryFiles() const { return QDir(temporary.path()).entryList(QDir::Files, QDir::Name); }

  TestAccount account;
  AuthService* auth = &account.auth;
  QTemporaryDir temporary;
  FolderPickerDoubleSharing sharing;
  FileChooserDouble chooser;
  std::unique_ptr<BackupService> backup;
};
