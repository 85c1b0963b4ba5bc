// The host side of the component mechanism (see component_abi.h): finds a
// component library for a program identifier, loads it with dlopen, creates
// objects and calls their methods; registers and unregisters libraries in
// the profile section "Components".
//
// Errors are values: a failed load or call says why in words for the user.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/component_abi.h"
#include "platform/profile_store.h"

namespace lintrova {

inline constexpr const char* kComponentsSection = "Components";

// One loaded library; shared by the objects made from it, unloaded with the
// last of them.
class ComponentLibrary;

struct ComponentCallResult {
  int status = LINTROVA_COMPONENT_OK;  // LINTROVA_COMPONENT_*
  std::optional<std::string> value;    // absent for a method without a result
  bool Ok() const { return status == LINTROVA_COMPONENT_OK; }
};

class ComponentObject {
 public:
  ComponentObject(std::shared_ptr<ComponentLibrary> library, LintrovaComponentObject* object);
  ~ComponentObject();
  ComponentObject(const ComponentObject&) = delete;
  ComponentObject& operator=(const ComponentObject&) = delete;

  ComponentCallResult Invoke(int dispatchId, const std::vector<std::string>& arguments = {});
  // The object's events (id and argument text, null when there is none) go
  // to `sink`, on the library's threads, until Unadvise or destruction
  // returns. False when the library raises no events.
  using EventSink = std::function<void(int eventId, const char* argument)>;
  bool Advise(EventSink sink);
  void Unadvise();
  // The library file the object came from.
  const std::filesystem::path& LibraryPath() const;

 private:
  static void DeliverEvent(void* context, int eventId, const char* argument);

  std::shared_ptr<ComponentLibrary> library_;
  LintrovaComponentObject* object_;
  std::unique_ptr<EventSink> sink_;  // the context the library calls with
};

// Loads the library at `path`; null with `reason` set when it cannot be
// loaded or lacks the entry points.
std::shared_ptr<ComponentLibrary> LoadComponentLibrary(const std::filesystem::path& path, std::string* reason);
// The program identifiers the library offers.
std::vector<std::string> ComponentProgramIds(const ComponentLibrary& library);

// Creates the object: the library registered for `programId` in the
// profile; when there is none or it cannot be loaded, `fallbackLibrary`
// (a file name) beside the program (its folder, ../lib, and the installed
// component folder ../<libdir>/lintrova). Null with
// `reason` set when neither works.
std::unique_ptr<ComponentObject> CreateComponent(const ProfileStore& profile, const std::string& programId,
                                                 const std::string& fallbackLibrary, std::string* reason);
// The same from one library file only.
std::unique_ptr<ComponentObject> CreateComponentFrom(const std::filesystem::path& library, const std::string& programId,
                                                     std::string* reason);

// Writes "programId=absolute library path" for every identifier the library
// offers. Returns LINTROVA_COMPONENT_REGISTER_OK, ..._LIBRARY_ERROR when the
// library cannot be loaded, ..._CLASS_ERROR when the profile cannot be
// written.
unsigned RegisterComponent(ProfileStore& profile, const std::filesystem::path& library, std::string* reason);
// Removes the entries that name the library's identifiers; the same codes.
unsigned UnregisterComponent(ProfileStore& profile, const std::filesystem::path& library, std::string* reason);

}  // namespace lintrova
