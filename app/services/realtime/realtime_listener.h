#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <utility>

// A reload that a service or controller registers with RealtimeService for a table. Two listeners are the same
// when they name the same owner and operation, so the owner unsubscribes with a fresh listener for what it
// subscribed, and a flush runs an operation once however many of its tables changed. A listener whose owner is
// gone never runs.
struct RealtimeListener {
  const QObject* ownerKey;  // identity, also once the owner is gone
  QPointer<QObject> owner;
  QString operation;
  std::function<void()> run;

  RealtimeListener(QObject* owner, QString operation, std::function<void()> run)
      : ownerKey(owner), owner(owner), operation(std::move(operation)), run(std::move(run)) {}

  bool operator==(const RealtimeListener& other) const {
    return ownerKey == other.ownerKey && operation == other.operation;
  }
};
