#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QPointer>

#include "app_export.h"
#include "presentation/sync/failed_operation_text.h"

class LocalDbService;
class Navigator;
class SyncService;

// The failed-operations sheet's list: the queue's failed operations in the order they were queued, read when the
// sheet opens and again after each action. An operation is retried (fresh attempts and a sync cycle started), all
// are retried (awaiting the cycle), or one is removed from the queue after the user confirmed what will never reach
// the backend; a stock change is never removed.
class APP_EXPORT SyncErrorsSheetState : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  // "إعادة محاولة كافة العمليات (" and the count ")".
  Q_PROPERTY(QString retryAllText READ retryAllText NOTIFY countChanged)

 public:
  enum Role {
    OperationIdRole = Qt::UserRole + 1,  // qint64
    TitleRole,                           // QString: FailedOperationText::title
    QueuedAtRole,                        // QString
    DetailRole,                          // QString
    ErrorRole,                           // QString
    RemovableRole,                       // bool
  };

  static inline const QString kRemovalDialog = QStringLiteral("RemoveOperationDialog");

  // With the registered local store, sync engine and navigator; the list is read at once.
  explicit SyncErrorsSheetState(QObject* parent = nullptr);
  SyncErrorsSheetState(LocalDbService* localDb, SyncService* sync, Navigator* navigator, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  bool loading() const { return m_loading; }
  int count() const { return int(m_rows.size()); }
  QString retryAllText() const;

  Q_INVOKABLE void retry(qint64 id);
  Q_INVOKABLE void retryAll();
  Q_INVOKABLE void remove(qint64 id);

  QCoro::Task<void> load();
  QCoro::Task<void> retryOperation(qint64 id);
  QCoro::Task<void> retryAllOperations();
  QCoro::Task<void> removeOperation(qint64 id);

 signals:
  void loadingChanged();
  void countChanged();

 private:
  struct Row {
    qint64 id;
    FailedOperationText text;
  };

  void setLoading(bool loading);

  QPointer<LocalDbService> m_localDb;
  QPointer<SyncService> m_sync;
  QPointer<Navigator> m_navigator;
  QList<Row> m_rows;
  bool m_loading = true;
};
