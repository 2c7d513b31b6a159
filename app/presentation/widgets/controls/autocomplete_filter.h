#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QStringList>

#include "app_export.h"

// The proposals of an autocomplete field: every option for an empty text, else those whose lower-cased text
// contains the lower-cased typed text (nothing trimmed), in the options' order and without a limit. After a choice
// the proposals stay hidden until the text changes again.
class APP_EXPORT AutocompleteFilter : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QStringList options READ options WRITE setOptions NOTIFY changed)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
  Q_PROPERTY(QStringList matches READ matches NOTIFY changed)
  Q_PROPERTY(bool chosen READ chosen NOTIFY changed)

 public:
  using QObject::QObject;

  static QStringList matching(const QStringList& options, const QString& text);

  QStringList options() const { return m_options; }
  void setOptions(const QStringList& options);
  QString text() const { return m_text; }
  void setText(const QString& text);
  QStringList matches() const { return matching(m_options, m_text); }
  bool chosen() const { return m_chosen; }
  // The option is now the text; the proposals hide until the text changes.
  Q_INVOKABLE void choose(const QString& option);

 signals:
  void changed();

 private:
  QStringList m_options;
  QString m_text;
  bool m_chosen = false;
};
