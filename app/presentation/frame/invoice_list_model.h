#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include "app_export.h"

// What the card of one invoice shows, already written for it. A list fills what its cards show and leaves the rest
// empty.
struct InvoiceCard {
  QString invoiceId;
  QString title;
  QString date;
  QString time;
  QString amount;
  // "خصم: ..." when the invoice was discounted.
  QString discount;
  // The customer or the supplier.
  QString person;
  // The payment or the state in a word or two.
  QString badge;
  QString items;
  // The card's colour as "#RRGGBB"; or `tone`, a theme tone's name, where the colour follows the theme.
  QString accent;
  QString tone;
  QString icon;
  bool cancelled = false;
  bool returned = false;
  bool deletable = false;
  // Ticked in an invoice picker.
  bool chosen = false;

  bool operator==(const InvoiceCard&) const = default;
};

// The invoices of one list (a register, an account's invoices, an invoice picker) of one kind, as their cards show
// them; the cards name their parts by `kind` ("sale" or "purchase"). A list of as many cards as before is changed in
// place, so its delegates and scroll stay; otherwise it is replaced whole.
class APP_EXPORT InvoiceListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(QString kind READ kind CONSTANT)
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

 public:
  enum class Kind { Sale, Purchase };
  enum Role {
    InvoiceIdRole = Qt::UserRole + 1,
    TitleRole,
    DateRole,
    TimeRole,
    AmountRole,
    DiscountRole,
    PersonRole,
    BadgeRole,
    ItemsRole,
    AccentRole,
    ToneRole,
    IconRole,
    CancelledRole,
    ReturnedRole,
    DeletableRole,
    ChosenRole,
  };

  explicit InvoiceListModel(Kind kind, QObject* parent = nullptr);

  QString kind() const;
  void setCards(QList<InvoiceCard> cards);
  const QList<InvoiceCard>& cards() const { return m_cards; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();

 private:
  Kind m_kind;
  QList<InvoiceCard> m_cards;
};
