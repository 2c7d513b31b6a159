#pragma once

#include <QHash>
#include <QPointer>
#include <QString>

#include "data/models/catalogue/person_model.h"

// The open accounts of one kind of person: one controller per person, shared by every screen of that person and
// counted, so that closing one screen keeps the controller another still shows. Other controllers reach an open
// account here by the person's id (its name when it has none) to reload it after their writes.
template <typename Controller>
class AccountRegistry {
 public:
  AccountRegistry() = default;
  AccountRegistry(const AccountRegistry&) = delete;
  AccountRegistry& operator=(const AccountRegistry&) = delete;
  ~AccountRegistry() {
    for (Account& account : m_accounts) delete account.controller;
  }

  static QString keyOf(const PersonModel& person) {
    return person.id && !person.id->isEmpty() ? *person.id : person.name;
  }

  // The person's controller with one more screen counted; the first screen's `build()` makes it and the registry
  // starts it. `built` tells whether this call made it.
  template <typename Build>
  Controller* open(const PersonModel& person, Build build, bool* built = nullptr) {
    Account& account = m_accounts[keyOf(person)];
    const bool fresh = !account.controller;
    if (fresh) {
      account.controller = build();
      account.screens = 0;
      account.controller->onInit();
    }
    if (built) *built = fresh;
    ++account.screens;
    return account.controller;
  }

  // A screen of the person closed; the last one deletes the controller.
  void close(const QString& key) {
    const auto found = m_accounts.find(key);
    if (found == m_accounts.end()) return;
    if (--found->screens > 0) return;
    QPointer<Controller> controller = found->controller;
    m_accounts.erase(found);
    delete controller;
  }

  // The open controller of the person, or null.
  Controller* find(const QString& key) const { return m_accounts.value(key).controller; }
  int openCount(const QString& key) const { return m_accounts.value(key).screens; }

 private:
  struct Account {
    QPointer<Controller> controller;
    int screens = 0;
  };
  QHash<QString, Account> m_accounts;
};
