// The discovery control's object: the device list, the extra subnets and the
// flags behind the twenty methods that hosts call by dispatch id. The three
// dialog methods go to a DialogPresenter that the host's toolkit supplies;
// without one (a console host) they answer with an empty string.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "discovery/device_list.h"
#include "discovery/dialog_choices.h"
#include "discovery/discovery_engine.h"

namespace lintrova::discovery {

inline constexpr const char* kProgramIdV1 = "OVALISMANAGER.OvalisManagerCtrl.1";
inline constexpr const char* kProgramIdV2 = "OVALISMANAGER.OvalisManagerV2Ctrl.1";

enum DispatchId : int {
  kGetIPList = 1,
  kAddSubnet = 2,
  kSetGroup = 3,
  kGetIPListRange = 4,
  kGetIPListModels = 5,
  kGetIPListGroups = 6,
  kGetIPListFiltered = 7,
  kAssignGroup = 8,
  kImportFile = 9,
  kExportFile = 10,
  kMergeFile = 11,
  kDetectDevices = 12,
  kAddDevice = 13,
  kDeleteDevice = 14,
  kGetIPListLocations = 15,
  kAssignLocation = 16,
  kSetLocation = 17,
  kDetectOvalisInterfaces = 18,
  kSelectOvalisInterfaces = 19,
  kSelectOvalisInterface = 20,
  // An extension of ours, outside the twenty: why the last discovery run
  // could not listen for answers ("caption: reason"), empty when it could.
  // A console host tells a failed run from a network without devices by it.
  kLastDiscoveryFailure = 101,
};

class COvalisManagerImpl;

// Shows the three dialogs on behalf of the control (see discovery/qt/).
class DialogPresenter {
 public:
  virtual ~DialogPresenter() = default;
  virtual std::string DetectOvalisInterfaces(COvalisManagerImpl& manager) = 0;
  virtual std::string SelectOvalisInterfaces(COvalisManagerImpl& manager) = 0;
  virtual std::string SelectOvalisInterface(COvalisManagerImpl& manager) = 0;
};

// Runs a discovery's network work somewhere else (a worker thread) and
// returns when it has ended; `work` ends soon after `cancel` is set. The
// window host uses it to show progress with Cancel while the method stays
// synchronous for its caller.
using BackgroundRunner = std::function<void(const std::function<void(const std::atomic<bool>& cancel)>& work)>;

struct InvokeResult {
  int status = 0;  // LINTROVA_COMPONENT_* values
  std::optional<std::string> value;
};

class COvalisManagerImpl {
 public:
  // `secondVersion`: AddDevice takes GuiName as its ninth argument.
  explicit COvalisManagerImpl(bool secondVersion = false);

  void SetErrorSink(ErrorSink sink) { errors_ = std::move(sink); }
  void SetDialogPresenter(std::shared_ptr<DialogPresenter> presenter) { dialogs_ = std::move(presenter); }
  void SetBackgroundRunner(BackgroundRunner runner) { runner_ = std::move(runner); }
  void SetOptions(const DiscoveryOptions& options) { options_ = options; }
  DiscoveryOptions& Options() { return options_; }

  DeviceList& List() { return list_; }
  bool LoadedFromFile() const { return loadedFromFile_; }
  bool Overwrite() const { return overwrite_; }
  void SetOverwrite(bool overwrite) { overwrite_ = overwrite; }
  const RunSummary& LastRun() const { return lastRun_; }
  DialogSettings& Dialogs() { return dialogSettings_; }

  // The methods.
  void DetectDevices();
  void AddSubnet(const std::string& address);
  std::string GetIPList();
  std::string GetIPListRange(const std::string& from, const std::string& to);
  std::string GetIPListModels(const std::string& models);
  std::string GetIPListLocations(const std::string& locations);
  std::string GetIPListFiltered(const std::string& from, const std::string& to, const std::string& locations,
                                const std::string& models);
  void SetLocation(const std::string& ip, const std::string& location);
  void AssignLocation(const std::string& ip, const std::string& mac, const std::string& location);
  bool AddDevice(const std::vector<std::string>& arguments);
  bool DeleteDevice(const std::string& mac);
  bool ImportFile(const std::string& fileName);
  bool ExportFile(const std::string& fileName);
  bool MergeFile(const std::string& fileName);

  // Calls a method by dispatch id; booleans are returned as "1" / "0".
  InvokeResult Invoke(int dispatchId, const std::vector<std::string>& arguments);

 private:
  void DiscoverUnlessLoaded();

  bool secondVersion_;
  DeviceList list_;
  DiscoveryOptions options_;
  ErrorSink errors_;
  std::shared_ptr<DialogPresenter> dialogs_;
  BackgroundRunner runner_;
  DialogSettings dialogSettings_;
  bool loadedFromFile_ = false;
  bool overwrite_ = true;
  RunSummary lastRun_;
};

}  // namespace lintrova::discovery
