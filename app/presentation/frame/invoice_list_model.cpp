/*
 * Serves invoice cards to item views, one role for each card field. setCards compares the new
 * cards with the held ones and either stays silent, changes the rows in place or resets the model.
 * A new field needs its role, a case in data and a name in roleNames.
 */
#include "presentation/frame/invoice_list_model.h"

InvoiceListModel::InvoiceListModel(Kind kind, QObject* parent) : QAbstractListModel(parent), m_kind(kind) {}

QString InvoiceListModel::kind() const {
  return m_kind == Kind::Sale ? QStringLiteral("sale") : QStringLiteral("purchase");
}

void InvoiceListModel::setCards(QList<InvoiceCard> cards) {
  // Two empty lists end here too, so the in-place branch has at least one row and its last index
  // is valid.
  if (cards == m_cards) return;
  if (cards.size() == m_cards.size()) {
    m_cards = std::move(cards);
    // No roles are named, so views reread all of them. Rows match by position, not by invoiceId: a
    // delegate may now show another invoice.
    emit dataChanged(index(0), index(int(m_cards.size()) - 1));
    return;
  }
  beginResetModel();
  m_cards = std::move(cards);
  endResetModel();
  // Sent after the reset, so whoever rereads the count gets the new one.
  emit countChanged();
}

int InvoiceListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant InvoiceListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_cards.size()) return {};
  const InvoiceCard& card = m_cards[index.row()];
  switch (role) {
    case InvoiceIdRole:
      return card.invoiceId;
    case TitleRole:
      return card.title;
    case DateRole:
      return card.date;
    case TimeRole:
      return card.time;
    case AmountRole:
      return card.amount;
    case DiscountRole:
      return card.discount;
    case PersonRole:
      return card.person;
    case BadgeRole:
      return card.badge;
    case ItemsRole:
      return card.items;
    case AccentRole:
      return card.accent;
    case ToneRole:
      return card.tone;
    case IconRole:
      return card.icon;
    case CancelledRole:
      return card.cancelled;
    case ReturnedRole:
      return card.returned;
    case DeletableRole:
      return card.deletable;
    case ChosenRole:
      return card.chosen;
    default:
      return {};
  }
}

QHash<int, QByteArray> InvoiceListModel::roleNames() const {
  return {
      {InvoiceIdRole, "invoiceId"}, {TitleRole, "title"},       {DateRole, "date"},           {TimeRole, "time"},
      {AmountRole, "amount"},       {DiscountRole, "discount"}, {PersonRole, "person"},       {BadgeRole, "badge"},
      {ItemsRole, "items"},         {AccentRole, "accent"},     {ToneRole, "tone"},           {IconRole, "icon"},
      {CancelledRole, "cancelled"}, {ReturnedRole, "returned"}, {DeletableRole, "deletable"}, {ChosenRole, "chosen"}};
}
