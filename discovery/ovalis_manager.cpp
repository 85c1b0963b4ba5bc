// The twenty methods of the discovery control.
#include "discovery/ovalis_manager.h"

#include <cstdio>

#include "platform/component_abi.h"

namespace lintrova::discovery {

// Until SetErrorSink replaces it, the error sink writes "caption: text" lines to standard error;
// the options start from the environment's replacements.
COvalisManagerImpl::COvalisManagerImpl(bool secondVersion)
    : secondVersion_(secondVersion),
      options_(DiscoveryOptions::FromEnvironment()),
      errors_([](const std::string& caption, const std::string& text) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
      }) {}

void COvalisManagerImpl::DetectDevices() {
  if (!runner_) {
    // Without a runner, the run happens on the caller's thread, reports straight to errors_, and
    // uses options_ as they stand, including any cancel flag set there.
    lastRun_ = RunDiscovery(list_, options_, errors_);
  } else {
    // The run's failures are told on the caller's thread once it has ended.
    std::vector<std::pair<std::string, std::string>> failures;
    // The collector holds a local by reference, so the runner must not return before the work has
    // ended, as BackgroundRunner's contract requires.
    ErrorSink collect = [&failures](const std::string& caption, const std::string& text) {
      failures.emplace_back(caption, text);
    };
    runner_([&](const std::atomic<bool>& cancel) {
      // This is a copy, so the runner's cancel flag is attached to this run only and options_
      // keeps its own setting.
      DiscoveryOptions options = options_;
      options.cancel = &cancel;
      lastRun_ = RunDiscovery(list_, options, collect);
    });
    // Failures are replayed in arrival order after the work has ended, so the sink runs on the
    // caller's thread.
    for (const auto& [caption, text] : failures) errors_(caption, text);
  }
  // A bound that ended the run is reported after any failures, but not when the run was cancelled.
  if (auto note = lastRun_.BoundNote(); !note.empty() && !lastRun_.cancelled) errors_("Discovery", note);
}

// The address is kept for every later run; each call appends, duplicates included, and nothing
// here removes one.
void COvalisManagerImpl::AddSubnet(const std::string& address) { options_.extraSubnets.push_back(address); }

void COvalisManagerImpl::DiscoverUnlessLoaded() {
  // Once a file has been imported or merged, the list queries work on the loaded devices without a
  // network run, and nothing in this file clears that state.
  if (!loadedFromFile_) DetectDevices();
}

std::string COvalisManagerImpl::GetIPList() {
  DiscoverUnlessLoaded();
  list_.IncludeAll();
  return list_.ResultText();
}

std::string COvalisManagerImpl::GetIPListRange(const std::string& from, const std::string& to) {
  // With both bounds empty, the method returns an empty string without discovering or touching the
  // list.
  if (from.empty() && to.empty()) return {};
  DiscoverUnlessLoaded();
  list_.IncludeRange(from, to, overwrite_);
  return list_.ResultText();
}

std::string COvalisManagerImpl::GetIPListModels(const std::string& models) {
  if (models.empty()) return {};
  DiscoverUnlessLoaded();
  list_.IncludeModels(models, overwrite_);
  return list_.ResultText();
}

std::string COvalisManagerImpl::GetIPListLocations(const std::string& locations) {
  if (locations.empty()) return {};
  DiscoverUnlessLoaded();
  list_.IncludeLocations(locations, overwrite_);
  return list_.ResultText();
}

std::string COvalisManagerImpl::GetIPListFiltered(const std::string& from, const std::string& to,
                                                  const std::string& locations, const std::string& models) {
  // There is no empty check here, so a call with all four texts empty still discovers and filters.
  DiscoverUnlessLoaded();
  list_.IncludeFiltered(from, to, locations, models, overwrite_);
  return list_.ResultText();
}

void COvalisManagerImpl::SetLocation(const std::string& ip, const std::string& location) {
  // Unlike the list queries, SetLocation and AssignLocation always run discovery first, whether or
  // not a file was loaded.
  DetectDevices();
  list_.SetLocation(ip, location);
}

void COvalisManagerImpl::AssignLocation(const std::string& ip, const std::string& mac, const std::string& location) {
  DetectDevices();
  list_.AssignLocation(ip, mac, location);
}

bool COvalisManagerImpl::AddDevice(const std::vector<std::string>& a) {
  // At least eight arguments are needed. Invoke passes exactly eight, or nine for the second
  // version; when the ninth is absent, an empty string takes its place.
  return list_.AddDevice(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a.size() > 8 ? a[8] : std::string());
}

bool COvalisManagerImpl::DeleteDevice(const std::string& mac) { return list_.DeleteDevice(mac); }

bool COvalisManagerImpl::ImportFile(const std::string& fileName) {
  bool loaded = false;
  // loadedFromFile_ follows the `loaded` out-value, not the return value, so an import that
  // reports failure can still stop later discovery.
  bool ok = list_.Import(fileName, &loaded);
  if (loaded) loadedFromFile_ = true;
  return ok;
}

bool COvalisManagerImpl::ExportFile(const std::string& fileName) { return list_.Export(fileName); }

bool COvalisManagerImpl::MergeFile(const std::string& fileName) {
  bool ok = list_.Merge(fileName);
  // A merge stops later discovery only when it succeeds.
  if (ok) loadedFromFile_ = true;
  return ok;
}

namespace {

// The number of string arguments each method takes, by dispatch id.
int ArgumentCount(int id, bool secondVersion) {
  // The table is indexed by dispatch id 1..20, and slot 0 is unused. Example: id 7
  // (GetIPListFiltered) takes 4 arguments, and id 13 (AddDevice) takes 8.
  static constexpr int kCounts[21] = {-1, 0, 1, 2, 2, 1, 1, 4, 3, 1, 1, 1, 0, 8, 1, 1, 3, 2, 0, 0, 0};
  // The extension id lies outside the table, so it is answered before the range check.
  if (id == kLastDiscoveryFailure) return 0;
  if (id < 1 || id > 20) return -1;
  if (id == kAddDevice && secondVersion) return 9;
  return kCounts[id];
}

std::string Flag(bool value) { return value ? "1" : "0"; }

}  // namespace

InvokeResult COvalisManagerImpl::Invoke(int id, const std::vector<std::string>& a) {
  int expected = ArgumentCount(id, secondVersion_);
  if (expected < 0) return {LINTROVA_COMPONENT_UNKNOWN_METHOD, "Unknown dispatch id " + std::to_string(id)};
  // Arity is checked before dispatch, so each case below can index its arguments directly.
  if (static_cast<int>(a.size()) != expected) {
    return {LINTROVA_COMPONENT_BAD_ARGUMENT_COUNT,
            "Method " + std::to_string(id) + " takes " + std::to_string(expected) + " arguments"};
  }
  // On success, status stays 0, and methods without a result leave value empty rather than holding
  // "".
  InvokeResult result;
  switch (id) {
    case kGetIPList: result.value = GetIPList(); break;
    case kAddSubnet: AddSubnet(a[0]); break;
    // The group ids share the location methods and their argument counts.
    case kSetGroup:
    case kSetLocation: SetLocation(a[0], a[1]); break;
    case kGetIPListRange: result.value = GetIPListRange(a[0], a[1]); break;
    case kGetIPListModels: result.value = GetIPListModels(a[0]); break;
    case kGetIPListGroups:
    case kGetIPListLocations: result.value = GetIPListLocations(a[0]); break;
    case kGetIPListFiltered: result.value = GetIPListFiltered(a[0], a[1], a[2], a[3]); break;
    case kAssignGroup:
    case kAssignLocation: AssignLocation(a[0], a[1], a[2]); break;
    case kImportFile: result.value = Flag(ImportFile(a[0])); break;
    case kExportFile: result.value = Flag(ExportFile(a[0])); break;
    case kMergeFile: result.value = Flag(MergeFile(a[0])); break;
    case kDetectDevices: DetectDevices(); break;
    case kAddDevice: result.value = Flag(AddDevice(a)); break;
    case kDeleteDevice: result.value = Flag(DeleteDevice(a[0])); break;
    // Without a presenter, the dialog ids answer with an empty string instead of an error status.
    case kDetectOvalisInterfaces: result.value = dialogs_ ? dialogs_->DetectOvalisInterfaces(*this) : ""; break;
    case kSelectOvalisInterfaces: result.value = dialogs_ ? dialogs_->SelectOvalisInterfaces(*this) : ""; break;
    case kSelectOvalisInterface: result.value = dialogs_ ? dialogs_->SelectOvalisInterface(*this) : ""; break;
    case kLastDiscoveryFailure: result.value = lastRun_.failure; break;
    default: break;
  }
  return result;
}

}  // namespace lintrova::discovery
