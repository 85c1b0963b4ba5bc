// The C entry points of libQuorilUsbManager.so (see platform/component_abi.h
// and connections/usb_contract.h): the device manager object lists the USB
// serial devices and raises the hot-plug events; the port object opens one
// device by its number, writes, and raises "data available" from its reader.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "connections/usb_contract.h"
#include "platform/component_abi.h"
#include "usb_manager/event_source.h"
#include "usb_manager/port_device.h"
#include "usb_manager/usb_hub.h"

using lintrova::usbmanager::EventSource;
using lintrova::usbmanager::PortDevice;
using lintrova::usbmanager::UsbHub;
namespace usb = lintrova::usb;

struct LintrovaComponentObject {
  virtual ~LintrovaComponentObject() = default;
  // A LINTROVA_COMPONENT_* status; `result` holds the value or what failed.
  virtual int Invoke(int dispatchId, const std::vector<std::string>& arguments, std::string& result) = 0;
  EventSource events;
};

namespace {

// Answers only kGetDeviceList, and only with no arguments, by formatting the hub's freshly
// reconciled list. While the object lives, its event source stays registered with the hub, so plug
// and unplug events reach the sink advised on it.
class DeviceManagerObject final : public LintrovaComponentObject {
 public:
  DeviceManagerObject() : hub_(UsbHub::Get()) { hub_->AddManager(&events); }
  // RemoveManager takes the hub's lock, which the monitor thread holds while raising. Once it
  // returns, no hot-plug event is still being raised to this object's events.
  ~DeviceManagerObject() override { hub_->RemoveManager(&events); }

  int Invoke(int dispatchId, const std::vector<std::string>& arguments, std::string& result) override {
    if (dispatchId != usb::kGetDeviceList) return LINTROVA_COMPONENT_UNKNOWN_METHOD;
    if (!arguments.empty()) return LINTROVA_COMPONENT_BAD_ARGUMENT_COUNT;
    result = usb::FormatDeviceList(hub_->List());
    return LINTROVA_COMPONENT_OK;
  }

 private:
  std::shared_ptr<UsbHub> hub_;
};

// Select must succeed before Open, or Open fails with "No device is selected."; line settings take
// effect only at the next Open. Write and Read need an open device.
class PortObject final : public LintrovaComponentObject {
 public:
  PortObject() : hub_(UsbHub::Get()) {}
  ~PortObject() override { device_.reset(); }  // the reader ends before the events go

  int Invoke(int dispatchId, const std::vector<std::string>& arguments, std::string& result) override {
    // Select, Write and SetLineSettings take exactly one argument and the other port methods none.
    // For example, Write with two arguments or Open with one returns
    // LINTROVA_COMPONENT_BAD_ARGUMENT_COUNT before anything runs.
    const size_t wanted =
        dispatchId == usb::kSelectDevice || dispatchId == usb::kWriteMethod || dispatchId == usb::kSetLineSettings ? 1
                                                                                                                   : 0;
    switch (dispatchId) {
      case usb::kSetLineSettings:
      case usb::kSelectDevice:
      case usb::kOpenMethod:
      case usb::kCloseMethod:
      case usb::kWriteMethod:
      case usb::kReadMethod:
        if (arguments.size() != wanted) return LINTROVA_COMPONENT_BAD_ARGUMENT_COUNT;
        return Run(dispatchId, wanted ? arguments[0] : std::string(), result) ? LINTROVA_COMPONENT_OK
                                                                              : LINTROVA_COMPONENT_FAILED;
      default: return LINTROVA_COMPONENT_UNKNOWN_METHOD;
    }
  }

 private:
  // Returns true on success. On failure `result` holds the message that lintrova_component_invoke
  // hands back. For Read, `result` becomes the hex text of whatever Take gave, which may be no
  // bytes.
  bool Run(int dispatchId, const std::string& argument, std::string& result) {
    switch (dispatchId) {
      case usb::kSetLineSettings: lineSettings_ = argument; return true;
      case usb::kSelectDevice: {
        const auto number = usb::ParseDeviceNumber(argument.c_str());
        if (!number) {
          result = "\"" + argument + "\" is not a device number.";
          return false;
        }
        selected_ = *number;
        return true;
      }
      case usb::kOpenMethod: return Open(result);
      // Closing a port that is not open also succeeds; dropping the device stops its reader and
      // closes its descriptors.
      case usb::kCloseMethod: device_.reset(); return true;
      case usb::kWriteMethod: {
        // The hex text is checked before the open state, so bad text on a closed port reports the
        // text.
        const auto bytes = usb::BytesFromHex(argument);
        if (!bytes) {
          result = "The bytes to write are not hexadecimal text.";
          return false;
        }
        if (!device_) {
          result = "The port is not open.";
          return false;
        }
        return device_->Write(*bytes, &result);
      }
      case usb::kReadMethod: {
        if (!device_) {
          result = "The port is not open.";
          return false;
        }
        std::string bytes;
        if (!device_->Take(bytes, &result)) return false;
        result = usb::HexFromBytes(bytes);
        return true;
      }
      default: return false;
    }
  }

  // A negative selected_ means no Select has succeeded. For a number missing from the table, Find
  // looks at the system again. Each Open builds a new PortDevice, and the previous one's
  // destructor closes it.
  bool Open(std::string& result) {
    const auto found = selected_ < 0 ? std::nullopt : hub_->Find(selected_);
    if (!found) {
      result =
          selected_ < 0 ? "No device is selected." : "No USB device has the number " + std::to_string(selected_) + ".";
      return false;
    }
    // The callback runs on the device's reader thread and raises kDataAvailable to whatever sink
    // is advised at that moment. It captures `this`, so the device must not outlive the object.
    device_ = std::make_unique<PortDevice>([this] { events.Raise(usb::kDataAvailable); });
    if (device_->Open(found->devnode, lineSettings_, &result)) return true;
    // Dropping the failed device keeps device_ null, so Write and Read report that the port is not
    // open.
    device_.reset();
    return false;
  }

  std::shared_ptr<UsbHub> hub_;
  std::string lineSettings_;
  int selected_ = -1;
  std::unique_ptr<PortDevice> device_;
};

// Allocated with malloc so the caller frees it through lintrova_component_free_string; null when
// allocation fails.
char* Duplicate(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace

#define LINTROVA_EXPORT __attribute__((visibility("default")))

extern "C" {

LINTROVA_EXPORT int lintrova_component_abi_version(void) { return LINTROVA_COMPONENT_ABI_VERSION; }

LINTROVA_EXPORT const char* lintrova_component_program_ids(void) {
  // A list of NUL-terminated ids ended by an empty string, the literal supplying the final NUL.
  static const char kIds[] = "QUORILUSB.DeviceManager.1\0QUORILUSB.Port.1\0";
  return kIds;
}

// Null for a null or unknown program id, and when construction throws (for example, when the hub's
// thread cannot start).
LINTROVA_EXPORT LintrovaComponentObject* lintrova_component_create(const char* programId) {
  if (!programId) return nullptr;
  try {
    if (std::strcmp(programId, usb::kDeviceManagerProgramId) == 0) return new DeviceManagerObject();
    if (std::strcmp(programId, usb::kPortProgramId) == 0) return new PortObject();
  } catch (const std::exception&) {
  }
  return nullptr;
}

LINTROVA_EXPORT void lintrova_component_destroy(LintrovaComponentObject* object) { delete object; }

LINTROVA_EXPORT int lintrova_component_invoke(LintrovaComponentObject* object, int dispatchId, int argumentCount,
                                              const char* const* arguments, char** result) {
  // Clearing *result first leaves the caller nothing to free on every early return.
  if (result) *result = nullptr;
  if (!object || argumentCount < 0 || (argumentCount > 0 && !arguments)) return LINTROVA_COMPONENT_FAILED;
  try {
    std::vector<std::string> values;
    // A null argument pointer is passed on as empty text.
    for (int i = 0; i < argumentCount; ++i) values.emplace_back(arguments[i] ? arguments[i] : "");
    std::string text;
    const int status = object->Invoke(dispatchId, values, text);
    // Text comes back on every failure and on the two methods that return data. Other successes
    // give null, even when Invoke wrote into `text`.
    if (result &&
        (status != LINTROVA_COMPONENT_OK || dispatchId == usb::kGetDeviceList || dispatchId == usb::kReadMethod))
      *result = Duplicate(text);
    return status;
  } catch (const std::exception& error) {
    if (result) *result = Duplicate(error.what());
    return LINTROVA_COMPONENT_FAILED;
  }
}

LINTROVA_EXPORT void lintrova_component_free_string(char* text) { std::free(text); }

LINTROVA_EXPORT int lintrova_component_advise(LintrovaComponentObject* object, LintrovaComponentEventSinkFn sink,
                                              void* context) {
  if (!object) return LINTROVA_COMPONENT_FAILED;
  // A null sink turns events off, since Raise calls only a set sink. Set takes the same lock as
  // Raise, so the sink never changes during a call.
  object->events.Set(sink, context);
  return LINTROVA_COMPONENT_OK;
}

}  // extern "C"
