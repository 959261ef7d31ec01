// Taking the place of the C++ run time's throw: every exception raised in the
// process, by the platform's libraries too, passes the report-all check
// before it unwinds, whatever its type and however it was thrown.
#include "kit/HVException.h"

#include <dlfcn.h>

#include <exception>
#include <typeinfo>

namespace {
// Declared as the standard headers declare it (the type as void*).
using ThrowFunction = void (*)(void*, void*, void (*)(void*));

ThrowFunction runTimeThrow() {
  static const ThrowFunction next = reinterpret_cast<ThrowFunction>(::dlsym(RTLD_NEXT, "__cxa_throw"));
  return next;
}
}  // namespace

extern "C" [[noreturn]] void __cxa_throw(void* object, void* typeInfo, void (*destroy)(void*)) {
  const ThrowFunction next = runTimeThrow();
  if (HVException::reportsEveryRaise()) {
    const auto* type = static_cast<const std::type_info*>(typeInfo);
    void* adjusted = object;
    if (typeid(std::exception).__do_catch(type, &adjusted, 1))
      reportException(*static_cast<const std::exception*>(adjusted));
    else
      reportRaisedOfType(*type);
  }
  if (!next) std::abort();  // no run time to throw with: nothing could catch it
  next(object, typeInfo, destroy);
  __builtin_unreachable();
}
