#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <functional>

#include "app_export.h"
#include "data/models/invoices/sale_item_model.h"
#include "presentation/widgets/dialogs/dialog_submission.h"
#include "services/rules/partial_return_form.h"

class Navigator;
class SalesController;

// The partial-return dialog over one sale or purchase line: the unit switch of a carton line, what is still
// returnable, the typed quantity and the money it brings back in the currency in use, and the confirmation that
// hands a valid quantity to the point of sale's or the purchases register's controller as a dialog's submission
// (busy while it runs, `done` only when written); an invalid quantity is answered with its message. The twins differ
// only in their title, their availability label and what returns the line, which the purchases register gives through
// the general constructor.
class APP_EXPORT PartialReturnDialogState : public DialogSubmission {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the screen that opens the dialog")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString productName READ productName CONSTANT)
  Q_PROPERTY(bool cartonLine READ cartonLine CONSTANT)
  Q_PROPERTY(QString cartonChoice READ cartonChoice CONSTANT)
  Q_PROPERTY(QString pieceChoice READ pieceChoice CONSTANT)
  Q_PROPERTY(bool inPieces READ inPieces WRITE setInPieces NOTIFY changed)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
  Q_PROPERTY(QString available READ available NOTIFY changed)
  Q_PROPERTY(QString equivalence READ equivalence NOTIFY changed)
  Q_PROPERTY(QString fieldLabel READ fieldLabel NOTIFY changed)
  Q_PROPERTY(QString unitLabel READ unitLabel NOTIFY changed)
  // Empty while the typed quantity is not above 0.
  Q_PROPERTY(QString estimate READ estimate NOTIFY changed)

 public:
  PartialReturnDialogState(SaleItemModel line, std::optional<ProductModel> product, QString currencySymbol,
                           SalesController* sales, Navigator* navigator, QObject* parent = nullptr);
  // What returns the line once a quantity is confirmed: true when written. The dialog is open until it finishes.
  using Process = std::function<QCoro::Task<bool>(PartialReturnForm::Confirmed)>;
  PartialReturnDialogState(ReturnableLine line, QString productName, QString title, QString availableLabel,
                           QString currencySymbol, Process process, Navigator* navigator, QObject* parent = nullptr);

  QString title() const { return m_title; }
  QString productName() const { return m_productName; }
  bool cartonLine() const { return m_form.isCartonLine(); }
  QString cartonChoice() const;
  QString pieceChoice() const;
  bool inPieces() const { return m_mode == PartialReturnForm::Mode::BaseUnit; }
  // Switching the unit starts the quantity again at "1".
  void setInPieces(bool pieces);
  QString text() const { return m_text; }
  void setText(const QString& text);
  QString available() const;
  QString equivalence() const { return m_form.equivalence(m_mode); }
  QString fieldLabel() const;
  QString unitLabel() const { return m_form.unitLabel(m_mode); }
  QString estimate() const;

  Q_INVOKABLE void confirm();
  // True when the line was returned (after `done`); false after a refused quantity, a failed return, or while
  // another confirmation runs.
  QCoro::Task<bool> submit();

 signals:
  void changed();
  void refused(const QString& message);

 private:
  QString m_productName;
  QString m_title;
  QString m_availableLabel;
  PartialReturnForm m_form;
  QString m_currencySymbol;
  Process m_process;
  Navigator* m_navigator;
  PartialReturnForm::Mode m_mode;
  QString m_text = QStringLiteral("1");
};
