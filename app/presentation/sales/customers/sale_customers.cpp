/*
 * Keeps the customer list, an index into it by id and the filtered copy in step. Loading and
 * searching both end in filterCustomersBySearch(), which rebuilds the copy and emits
 * customersChanged; clear() empties all three and emits it itself. The index holds positions, so
 * code that replaces or reorders m_customers must rebuild it in the same step.
 */
#include "presentation/sales/customers/sale_customers.h"

#include <QPointer>
#include <QRegularExpression>
#include <utility>

#include "core/utils/phone_helper.h"
#include "services/repository/local_repository.h"

SaleCustomers::SaleCustomers(LocalRepository& repository, QObject* parent)
    : QObject(parent), m_repository(repository) {}

QCoro::Task<> SaleCustomers::loadCustomers() {
  QPointer<SaleCustomers> self(this);
  // The ticket is taken before the wait, so that overlapping loads can be told apart when they
  // return.
  const int ticket = m_loads.begin();
  QList<PersonModel> customers = co_await m_repository.getPersons(QStringLiteral("customer"));
  if (!self || !m_loads.accept(ticket)) co_return;
  m_customers = std::move(customers);
  m_customerRows.clear();
  m_customerRows.reserve(m_customers.size());
  // The first of two customers with the same id wins, and those without an id are not indexed.
  for (qsizetype i = 0; i < m_customers.size(); ++i)
    if (m_customers.at(i).id && !m_customerRows.contains(*m_customers.at(i).id))
      m_customerRows.insert(*m_customers.at(i).id, i);
  filterCustomersBySearch();
}

// The search text is kept, so the next load is filtered by it.
void SaleCustomers::clear() {
  m_customers.clear();
  m_customerRows.clear();
  m_filteredCustomers.clear();
  emit customersChanged();
}

// The pointer leads into m_customers and is good only until the next load or clear().
const PersonModel* SaleCustomers::customerById(const std::optional<QString>& id) const {
  if (!id) return nullptr;
  const auto found = m_customerRows.constFind(*id);
  return found == m_customerRows.cend() ? nullptr : &m_customers.at(*found);
}

void SaleCustomers::setCustomerSearch(const QString& text) {
  if (text == m_customerSearch) return;
  m_customerSearch = text;
  filterCustomersBySearch();
}

void SaleCustomers::filterCustomersBySearch() {
  if (m_customerSearch.isEmpty()) {
    m_filteredCustomers = m_customers;
  } else {
    const QString needle = m_customerSearch.toLower();
    // Phones are kept without the trunk 0, so typed digits match with or without it, in either digit set.
    QString digits = PhoneHelper::convertArabicToEnglishDigits(m_customerSearch).remove(QRegularExpression("\\D"));
    // "012-34" has become "01234" and now "1234". A lone "0" ends up empty, and since every string
    // contains the empty one, the test below must skip it or all customers would match.
    if (digits.startsWith(u'0')) digits.remove(0, 1);
    m_filteredCustomers.clear();
    for (const PersonModel& customer : std::as_const(m_customers))
      if (customer.name.toLower().contains(needle) || customer.phone.contains(m_customerSearch) ||
          (!digits.isEmpty() && customer.phone.contains(digits)))
        m_filteredCustomers << customer;
  }
  emit customersChanged();
}
