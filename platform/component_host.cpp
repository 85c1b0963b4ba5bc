// Loading component libraries with dlopen and calling their entry points.
#include "platform/component_host.h"

#include <dlfcn.h>

#include <utility>

#include "platform/program_folders.h"

namespace lintrova {

// Owns one dlopen handle and the entry points resolved from it. dlclose runs in the destructor, so
// the function pointers are usable only while this object lives. LoadComponentLibrary and each
// ComponentObject hold it through shared_ptr.
class ComponentLibrary {
 public:
  ComponentLibrary(std::filesystem::path path, void* handle) : path_(std::move(path)), handle_(handle) {}
  ~ComponentLibrary() { dlclose(handle_); }
  ComponentLibrary(const ComponentLibrary&) = delete;
  ComponentLibrary& operator=(const ComponentLibrary&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  void* Handle() const { return handle_; }

  LintrovaComponentProgramIdsFn programIds = nullptr;
  LintrovaComponentCreateFn create = nullptr;
  LintrovaComponentDestroyFn destroy = nullptr;
  LintrovaComponentInvokeFn invoke = nullptr;
  LintrovaComponentFreeStringFn freeString = nullptr;

 private:
  std::filesystem::path path_;
  void* handle_;
};

namespace {

// Casts dlsym's result to the function pointer type of out; false when the symbol is absent.
template <class Fn>
bool Resolve(void* handle, const char* symbol, Fn& out) {
  out = reinterpret_cast<Fn>(dlsym(handle, symbol));
  return out != nullptr;
}

std::string DlError() {
  const char* text = dlerror();
  // dlerror returns null when no error is pending.
  return text ? text : "unknown error";
}

}  // namespace

std::shared_ptr<ComponentLibrary> LoadComponentLibrary(const std::filesystem::path& path, std::string* reason) {
  // Clears any stale error so that DlError reports this dlopen's own failure.
  dlerror();
  // RTLD_NOW resolves all undefined symbols at load, so a missing dependency fails here instead of
  // on a later call. RTLD_LOCAL keeps the library's symbols out of the global namespace.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    if (reason) *reason = "Cannot load the component library " + path.string() + ": " + DlError();
    return nullptr;
  }
  // The handle is wrapped at once, so each early return below unloads the library through the
  // destructor.
  auto library = std::make_shared<ComponentLibrary>(path, handle);
  LintrovaComponentAbiVersionFn version = nullptr;
  // && stops at the first missing symbol. The version function stays local because only the check
  // below needs it.
  bool complete = Resolve(handle, LINTROVA_COMPONENT_ABI_VERSION_SYMBOL, version) &&
                  Resolve(handle, LINTROVA_COMPONENT_PROGRAM_IDS_SYMBOL, library->programIds) &&
                  Resolve(handle, LINTROVA_COMPONENT_CREATE_SYMBOL, library->create) &&
                  Resolve(handle, LINTROVA_COMPONENT_DESTROY_SYMBOL, library->destroy) &&
                  Resolve(handle, LINTROVA_COMPONENT_INVOKE_SYMBOL, library->invoke) &&
                  Resolve(handle, LINTROVA_COMPONENT_FREE_STRING_SYMBOL, library->freeString);
  if (!complete) {
    if (reason) *reason = path.string() + " is not a component library (an entry point is missing)";
    return nullptr;
  }
  // Only an exact version match is accepted.
  if (version() != LINTROVA_COMPONENT_ABI_VERSION) {
    if (reason) *reason = path.string() + " was built for another component interface version";
    return nullptr;
  }
  return library;
}

std::vector<std::string> ComponentProgramIds(const ComponentLibrary& library) {
  std::vector<std::string> ids;
  // The list is "id\0id\0\0". Example: "a\0bc\0\0" reads "a" and steps 2, reads "bc" and steps 3,
  // then stops at the empty string. A null list gives no identifiers.
  const char* cursor = library.programIds();
  while (cursor && *cursor) {
    ids.emplace_back(cursor);
    cursor += ids.back().size() + 1;
  }
  return ids;
}

ComponentObject::ComponentObject(std::shared_ptr<ComponentLibrary> library, LintrovaComponentObject* object)
    : library_(std::move(library)), object_(object) {}

// This runs before library_ is released, so destroy is called while the library is still loaded
// even if this object held the last reference.
ComponentObject::~ComponentObject() { library_->destroy(object_); }

const std::filesystem::path& ComponentObject::LibraryPath() const { return library_->Path(); }

ComponentCallResult ComponentObject::Invoke(int dispatchId, const std::vector<std::string>& arguments) {
  // The pointers borrow the arguments' storage, which lasts for the call only.
  std::vector<const char*> pointers;
  pointers.reserve(arguments.size());
  for (const auto& argument : arguments) pointers.push_back(argument.c_str());
  char* text = nullptr;
  ComponentCallResult result;
  result.status = library_->invoke(object_, dispatchId, static_cast<int>(pointers.size()), pointers.data(), &text);
  // The text is copied into value and then freed by the library's own function, since the library
  // allocated it. A non-OK status may carry text too.
  if (text) {
    result.value = text;
    library_->freeString(text);
  }
  return result;
}

std::unique_ptr<ComponentObject> CreateComponentFrom(const std::filesystem::path& libraryPath,
                                                     const std::string& programId, std::string* reason) {
  auto library = LoadComponentLibrary(libraryPath, reason);
  if (!library) return nullptr;
  // A null result means this library does not make the identifier.
  LintrovaComponentObject* object = library->create(programId.c_str());
  if (!object) {
    if (reason) *reason = libraryPath.string() + " does not create \"" + programId + "\"";
    return nullptr;
  }
  return std::make_unique<ComponentObject>(std::move(library), object);
}

std::unique_ptr<ComponentObject> CreateComponent(const ProfileStore& profile, const std::string& programId,
                                                 const std::string& fallbackLibrary, std::string* reason) {
  std::vector<std::filesystem::path> candidates;
  // The registered path is tried first; an empty value counts as not registered.
  std::string registered = profile.GetProfileString(kComponentsSection, programId, "");
  if (!registered.empty()) candidates.emplace_back(registered);
  if (!fallbackLibrary.empty()) {
    // Example: for an executable in /opt/x/bin and fallback "c.so", the candidates are
    // /opt/x/bin/c.so, /opt/x/lib/c.so, then /opt/x/ followed by LINTROVA_COMPONENT_LIBDIR and
    // c.so.
    std::filesystem::path folder = ExecutableFolder();
    candidates.push_back(folder / fallbackLibrary);
    candidates.push_back(folder.parent_path() / "lib" / fallbackLibrary);
    // The installed tree: <prefix>/bin/program and <prefix>/<libdir>/lintrova/.
    candidates.push_back(folder.parent_path() / LINTROVA_COMPONENT_LIBDIR / fallbackLibrary);
  }
  std::string reasons;
  for (const auto& candidate : candidates) {
    std::string why;
    // The first candidate that loads and creates the object wins; each failure's reason is kept.
    if (auto object = CreateComponentFrom(candidate, programId, &why)) return object;
    reasons += (reasons.empty() ? "" : "; ") + why;
  }
  // With no candidates the reason names the identifier; otherwise it joins every candidate's
  // failure with "; ".
  if (reason) {
    *reason = candidates.empty() ? "No component is registered for \"" + programId + "\"" : reasons;
  }
  return nullptr;
}

namespace {

unsigned WriteRegistration(ProfileStore& profile, const std::filesystem::path& libraryPath, bool add,
                           std::string* reason) {
  std::error_code error;
  // An absolute path lets the entry work from any working folder; if it cannot be made absolute,
  // the given path is stored.
  std::filesystem::path absolute = std::filesystem::absolute(libraryPath, error);
  if (error) absolute = libraryPath;
  // The library is loaded only to read its identifiers, and it is unloaded when the function
  // returns.
  auto library = LoadComponentLibrary(absolute, reason);
  if (!library) return LINTROVA_COMPONENT_REGISTER_LIBRARY_ERROR;
  auto ids = ComponentProgramIds(*library);
  if (ids.empty()) {
    if (reason) *reason = absolute.string() + " offers no program identifiers";
    return LINTROVA_COMPONENT_REGISTER_LIBRARY_ERROR;
  }
  profile.BeginBatch();
  // Unregistering writes an empty value, which CreateComponent treats as not registered.
  // EndBatch's result alone decides success.
  for (const auto& id : ids) profile.WriteProfileString(kComponentsSection, id, add ? absolute.string() : "");
  if (!profile.EndBatch()) {
    if (reason) *reason = "Cannot write the profile " + profile.File().string();
    return LINTROVA_COMPONENT_REGISTER_CLASS_ERROR;
  }
  return LINTROVA_COMPONENT_REGISTER_OK;
}

}  // namespace

unsigned RegisterComponent(ProfileStore& profile, const std::filesystem::path& library, std::string* reason) {
  return WriteRegistration(profile, library, true, reason);
}

unsigned UnregisterComponent(ProfileStore& profile, const std::filesystem::path& library, std::string* reason) {
  return WriteRegistration(profile, library, false, reason);
}

}  // namespace lintrova
