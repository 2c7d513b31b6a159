#pragma once

#include <QLibrary>
#include <QLoggingCategory>

#include "app_export.h"

// A library that only a feature few starts use needs (the print queue, the workbook writer, the camera), loaded when
// that feature first runs rather than with the program: a start then loads neither it nor the libraries it depends on.
// Its functions are taken by name, typed by the declarations of its own header. What is missing is said in the log of
// the feature's category.
class APP_EXPORT SystemLibrary {
 public:
  // A library of the program's own, lying beside the program's library: a part built apart so that the large system
  // libraries it uses come with it. `name`: its file name without "lib" and suffix.
  struct ProgramModule {
    const char* name;
  };

  // The library's file name without "lib" and its version suffix, and the major version it is built against.
  SystemLibrary(const char* name, int version, const QLoggingCategory& log);
  SystemLibrary(ProgramModule module, const QLoggingCategory& log);

  // Whether the library loaded and had every function asked of it so far.
  bool usable() const { return m_usable; }

  // The function named `symbol`, of the type of its declaration (`decltype(&function)`); null, and the library no
  // longer usable, when it is missing.
  template <typename Function>
  Function function(const char* symbol) {
    return reinterpret_cast<Function>(resolve(symbol));
  }

 private:
  void load();
  QFunctionPointer resolve(const char* symbol);

  QLibrary m_library;
  const QLoggingCategory& m_log;
  bool m_usable = false;
};

// The calls of one library, made once, at the first use, from any thread: `Calls` holds a SystemLibrary named
// `library` and the functions taken from it. None when the library or one of its functions is missing.
template <typename Calls>
const Calls* loadedOnce() {
  static const Calls calls;
  return calls.library.usable() ? &calls : nullptr;
}
