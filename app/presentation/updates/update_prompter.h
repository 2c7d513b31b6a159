#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include "app_export.h"

class AppUpdateService;
class Navigator;

// Shows what the update service asks for: its prompt as a dialog over everything (a mandatory one cannot be
// dismissed), and its notices as snack bars at the top. One lives for the whole process, beside the service.
class APP_EXPORT UpdatePrompter : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The update prompter is made at start-up")

 public:
  static inline const QString kDialog = QStringLiteral("UpdatePromptDialog");

  UpdatePrompter(AppUpdateService& updates, Navigator& navigator, QObject* parent = nullptr);

  // The prompt's texts for a release (its fields as AppUpdateService::latestRelease gives them) and the running
  // version: the dialog's properties.
  static QVariantMap promptProperties(const QVariantMap& release, bool mandatory, const QString& currentVersion);

  // "تحديث التطبيق الآن": the download address in the browser; the prompt stays open.
  Q_INVOKABLE void download(const QString& address);
  // "تذكيري لاحقاً": the update service keeps the version and the time, then the prompt closes.
  Q_INVOKABLE void remindLater();

 private:
  QCoro::Task<void> showPrompt(QVariantMap release, bool mandatory);
  void showNotice(const QString& title, const QString& text);

  QPointer<AppUpdateService> m_updates;
  QPointer<Navigator> m_navigator;
};
