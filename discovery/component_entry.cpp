// The C entry points of libOvalisManager.so (see platform/component_abi.h):
// both program identifiers create a COvalisManagerImpl, the second with the
// nine-argument AddDevice. Built with the dialogs, an object created in a
// window program shows them.
#include <cstdlib>
#include <cstring>
#include <new>

#include "discovery/ovalis_manager.h"
#include "platform/component_abi.h"
#ifdef LINTROVA_OVALIS_WINDOW_DIALOGS
#include "discovery/qt/window_dialogs.h"
#endif

// The opaque object handed across the C interface; it owns one manager, whose version is fixed by
// the program identifier it was created for.
struct LintrovaComponentObject {
  explicit LintrovaComponentObject(bool secondVersion) : manager(secondVersion) {
#ifdef LINTROVA_OVALIS_WINDOW_DIALOGS
    // In a window program the dialog methods show their dialogs.
    lintrova::discovery::AttachWindowDialogs(manager, lintrova::discovery::ProfileListLayouts());
#endif
  }
  lintrova::discovery::COvalisManagerImpl manager;
};

namespace {

// The copy is made with malloc and includes the terminating zero, so the caller must release it
// through lintrova_component_free_string; a failed allocation gives null.
char* Duplicate(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int lintrova_component_abi_version(void) {
  return LINTROVA_COMPONENT_ABI_VERSION;
}

__attribute__((visibility("default"))) const char* lintrova_component_program_ids(void) {
  // Several identifiers sit in one block, each ending in a zero byte, and an extra zero after the
  // last marks the end of the list.
  static const char kIds[] = "OVALISMANAGER.OvalisManagerCtrl.1\0OVALISMANAGER.OvalisManagerV2Ctrl.1\0";
  return kIds;
}

__attribute__((visibility("default"))) LintrovaComponentObject* lintrova_component_create(const char* programId) {
  // A null or unknown identifier gives null, and nothrow turns a failed allocation into null as
  // well.
  if (!programId) return nullptr;
  if (std::strcmp(programId, lintrova::discovery::kProgramIdV1) == 0) {
    return new (std::nothrow) LintrovaComponentObject(false);
  }
  if (std::strcmp(programId, lintrova::discovery::kProgramIdV2) == 0) {
    return new (std::nothrow) LintrovaComponentObject(true);
  }
  return nullptr;
}

__attribute__((visibility("default"))) void lintrova_component_destroy(LintrovaComponentObject* object) {
  // Null is accepted, since delete on a null pointer does nothing.
  delete object;
}

__attribute__((visibility("default"))) int lintrova_component_invoke(LintrovaComponentObject* object, int dispatchId,
                                                                     int argumentCount, const char* const* arguments,
                                                                     char** result) {
  // The result is cleared first, so every path that sets no text leaves it null.
  if (result) *result = nullptr;
  // A positive count needs an argument array; otherwise the call fails before the object is
  // touched.
  if (!object || argumentCount < 0 || (argumentCount > 0 && !arguments)) return LINTROVA_COMPONENT_FAILED;
  std::vector<std::string> values;
  // Null arguments are passed on as empty texts.
  for (int i = 0; i < argumentCount; ++i) values.emplace_back(arguments[i] ? arguments[i] : "");
  try {
    auto outcome = object->manager.Invoke(dispatchId, values);
    // A result text is returned only when the manager produced a value; the manager's status is
    // returned as it stands.
    if (result && outcome.value) *result = Duplicate(*outcome.value);
    return outcome.status;
  } catch (const std::exception& error) {
    // No exception leaves the C function: its message becomes the result text and the call reports
    // failure.
    if (result) *result = Duplicate(error.what());
    return LINTROVA_COMPONENT_FAILED;
  }
}

// Releases texts made by Duplicate; null is allowed, as it is for free.
__attribute__((visibility("default"))) void lintrova_component_free_string(char* text) { std::free(text); }

}  // extern "C"
