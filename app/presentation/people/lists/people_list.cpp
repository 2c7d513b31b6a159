/*
 * Filters and orders person lists without keeping any state. The search returns a new list in the
 * order given, while the sort rearranges the caller's list, so a caller that wants both searches
 * first and sorts the result.
 */
#include "presentation/people/lists/people_list.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>

#include "core/utils/phone_helper.h"

namespace PeopleList {

DateTime noTransactionDate() {
  return DateTime::fromQDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
}

namespace {

// Takes ASCII digits alone; the empty check is needed because all_of is true for an empty range.
bool isDigits(const QString& text) {
  return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

QList<PersonModel> search(const QList<PersonModel>& persons, const QString& query) {
  const QString needle = query.toLower();
  if (needle.isEmpty()) return persons;
  // Left empty for a query that isn't all digits, which switches off the second phone match below.
  const QString international = isDigits(needle) ? PhoneHelper::normalize(needle) : QString();
  QList<PersonModel> kept;
  for (const PersonModel& person : persons) {
    if (person.name.toLower().contains(needle) || person.phone.contains(needle) ||
        (!international.isEmpty() && person.phone.contains(international)))
      kept << person;
  }
  return kept;
}

void sort(QList<PersonModel>& persons, const QString& key, const QHash<QString, DateTime>& lastDates) {
  const auto lastOf = [&lastDates](const PersonModel& person) {
    // A person without an id is looked up under the empty string.
    return lastDates.value(person.id.value_or(QString()), noTransactionDate());
  };
  const auto order = [&](const PersonModel& a, const PersonModel& b) {
    if (key == kBalanceDescending) return a.balance > b.balance;
    if (key == kBalanceAscending) return a.balance < b.balance;
    if (key == kLastTransaction) return lastOf(a) > lastOf(b);
    if (key == kOldestTransaction) return lastOf(a) < lastOf(b);
    return a.name < b.name;
  };
  // Stable, so persons with equal keys keep the order they came in.
  std::stable_sort(persons.begin(), persons.end(), order);
}

}  // namespace PeopleList
