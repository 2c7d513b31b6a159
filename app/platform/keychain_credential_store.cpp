/*
 * Reads, writes and deletes secrets with one qtkeychain job per call. Each operation prepares its
 * job and hands it to run(), which suspends until the job finishes, then checks the error the job
 * carries and throws a CredentialStoreError for a real failure.
 */
#include "platform/keychain_credential_store.h"

#include <qt6keychain/keychain.h>

#include <QCoroSignal>
#include <memory>

#include "core/errors.h"

namespace {

// Runs a prepared job to its end. The job is owned here, so it is gone whatever the outcome.
QCoro::Task<std::unique_ptr<QKeychain::Job>> run(std::unique_ptr<QKeychain::Job> job) {
  // By default a finished job deletes itself, which would leave the unique_ptr to free it a second
  // time.
  job->setAutoDelete(false);
  job->setInsecureFallback(false);
  job->start();
  co_await qCoro(job.get(), &QKeychain::Job::finished);
  co_return job;
}

CredentialStoreError failure(const QKeychain::Job& job) {
  return CredentialStoreError(QStringLiteral("Credential store: %1").arg(job.errorString()));
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(QString serviceName) : m_serviceName(std::move(serviceName)) {}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString key) {
  auto job = std::make_unique<QKeychain::ReadPasswordJob>(m_serviceName);
  job->setKey(key);
  auto done = co_await run(std::move(job));
  // A missing entry is an ordinary answer, kept apart from an entry that holds an empty text.
  if (done->error() == QKeychain::EntryNotFound) co_return std::nullopt;
  if (done->error() != QKeychain::NoError) throw failure(*done);
  // The cast holds because run() returns the very job it was given.
  co_return static_cast<QKeychain::ReadPasswordJob*>(done.get())->textData();
}

QCoro::Task<void> KeychainCredentialStore::write(QString key, QString value) {
  auto job = std::make_unique<QKeychain::WritePasswordJob>(m_serviceName);
  job->setKey(key);
  job->setTextData(value);
  auto done = co_await run(std::move(job));
  if (done->error() != QKeychain::NoError) throw failure(*done);
}

QCoro::Task<void> KeychainCredentialStore::remove(QString key) {
  auto job = std::make_unique<QKeychain::DeletePasswordJob>(m_serviceName);
  job->setKey(key);
  auto done = co_await run(std::move(job));
  // Removing an absent key counts as success, so a removal can be repeated.
  if (done->error() != QKeychain::NoError && done->error() != QKeychain::EntryNotFound) throw failure(*done);
}
