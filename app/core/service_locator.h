#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <typeindex>
#include <unordered_map>

#include "app_export.h"
#include "core/errors.h"

// The process-wide registry of services and screen controllers, looked up by type.
// - put: a permanent registration; the instance lives for the whole process.
// - lazyPut: keeps a factory and builds the instance at the first lookup; a re-creatable registration keeps its
//   factory after its instance was removed, so the next lookup builds a fresh one.
// - Registering a type that is already registered is ignored: the first registration stays.
// - A registered instance's `onInit()` start-up hook runs at once; its `onClose()` runs before it is deleted.
class APP_EXPORT ServiceLocator {
 public:
  template <typename T>
  static T* put(T* instance) {
    auto& entry = registry()[std::type_index(typeid(T))];
    if (entry.registered()) {
      delete instance;
      return static_cast<T*>(entry.instance.data());
    }
    entry = Entry{instance, {}, {}, true, false};
    runInit(instance);
    return instance;
  }

  template <typename T>
  static void lazyPut(std::function<T*()> factory, bool recreatable = false) {
    auto& entry = registry()[std::type_index(typeid(T))];
    if (entry.registered()) return;
    entry = Entry{nullptr, [factory] { return static_cast<QObject*>(factory()); },
                  [](QObject* built) { runInit(static_cast<T*>(built)); }, false, recreatable};
  }

  template <typename T>
  static bool isRegistered() {
    auto it = registry().find(std::type_index(typeid(T)));
    return it != registry().end() && it->second.registered();
  }

  // The registered instance, or nullptr when the type is not registered: for what may run without it.
  template <typename T>
  static T* findIfRegistered() {
    return isRegistered<T>() ? find<T>() : nullptr;
  }

  // The instance when one is built, never building one: for asking a screen's controller that exists to reload.
  template <typename T>
  static T* findIfBuilt() {
    auto it = registry().find(std::type_index(typeid(T)));
    return it == registry().end() ? nullptr : static_cast<T*>(it->second.instance.data());
  }

  // The registered instance, built now for a lazy registration. Throws when the type is not registered.
  template <typename T>
  static T* find() {
    auto it = registry().find(std::type_index(typeid(T)));
    if (it == registry().end() || !it->second.registered())
      throw AppError(QStringLiteral("Service not registered: %1").arg(QLatin1String(typeid(T).name())));
    return static_cast<T*>(instanceOf(it->second));
  }

  // Deletes the instance (running its close step). A re-creatable registration keeps its factory; any other
  // is dropped. Permanent registrations are never removed; returns false for them and for unknown types.
  template <typename T>
  static bool remove() {
    auto it = registry().find(std::type_index(typeid(T)));
    if (it == registry().end() || !it->second.registered() || it->second.permanent) return false;
    Entry& entry = it->second;
    if (T* instance = static_cast<T*>(entry.instance.data())) {
      runClose(instance);
      delete instance;
    }
    if (entry.recreatable)
      entry.instance = nullptr;
    else
      registry().erase(it);
    return true;
  }

 private:
  struct Entry {
    QPointer<QObject> instance;
    std::function<QObject*()> factory;
    std::function<void(QObject*)> init;  // the start-up hook of what `factory` builds
    bool permanent = false;
    bool recreatable = false;
    bool registered() const { return !instance.isNull() || bool(factory); }
  };

  template <typename T>
  static void runInit(T* instance) {
    if constexpr (requires { instance->onInit(); }) instance->onInit();
  }
  template <typename T>
  static void runClose(T* instance) {
    if constexpr (requires { instance->onClose(); }) instance->onClose();
  }

  static QObject* instanceOf(Entry& entry);
  static std::unordered_map<std::type_index, Entry>& registry();
};
