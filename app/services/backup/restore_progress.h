#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>

#include "app_export.h"

// How far a restore has come, for its progress dialog: the status line, the share of the work done (0 to 1), and
// whether the dialog is to stay open.
class APP_EXPORT RestoreProgress : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Held by the backup service")
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  Q_PROPERTY(double value READ value NOTIFY changed)
  Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY dialogOpenChanged)

 public:
  using QObject::QObject;

  QString statusText() const { return m_statusText; }
  double value() const { return m_value; }
  bool dialogOpen() const { return m_dialogOpen; }

  void update(const QString& statusText, double value);
  void setStatusText(const QString& statusText);
  void setDialogOpen(bool open);

 signals:
  void changed();
  void dialogOpenChanged();

 private:
  QString m_statusText;
  double m_value = 0;
  bool m_dialogOpen = false;
};
