// A USB device manager component for tests: it keeps the contract of
// connections/usb_contract.h with a scripted device list, and a control
// object ("TESTUSB.Control.1") through which a test raises the removal and
// list events, hands the open port blocks of data (one block a read, as the
// older components deliver them), makes the next open fail, and reads back
// what was written. Every object of one loaded library shares this state.
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "connections/usb_contract.h"
#include "platform/component_abi.h"
#include "usb_manager/event_source.h"

namespace usb = lintrova::usb;
using lintrova::usbmanager::EventSource;

enum class Kind { Manager, Port, Control };

struct LintrovaComponentObject {
  explicit LintrovaComponentObject(Kind k) : kind(k) {}
  Kind kind;
  EventSource events;
  int selected = -1;
  bool open = false;
};

namespace {

struct Script {
  std::recursive_mutex mutex;
  std::string deviceList;  // contract text
  std::set<LintrovaComponentObject*> managers;
  LintrovaComponentObject* openPort = nullptr;
  std::deque<std::string> blocks;  // waiting for the open port's reads
  std::string written;             // every byte written, in order
  std::string lineSettings;
  std::string failNextOpen;
  bool failWrites = false;
  int opens = 0;
};

Script& State() {
  static Script script;
  return script;
}

int Reply(char** result, const std::string& text, int status = LINTROVA_COMPONENT_OK) {
  if (result) {
    *result = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(*result, text.c_str(), text.size() + 1);
  }
  return status;
}

int InvokeManager(int id, char** result) {
  if (id != usb::kGetDeviceList) return LINTROVA_COMPONENT_UNKNOWN_METHOD;
  return Reply(result, State().deviceList);
}

int InvokePort(LintrovaComponentObject* port, int id, const std::vector<std::string>& args, char** result) {
  Script& s = State();
  switch (id) {
    case usb::kSetLineSettings: s.lineSettings = args.at(0); return LINTROVA_COMPONENT_OK;
    case usb::kSelectDevice: port->selected = std::atoi(args.at(0).c_str()); return LINTROVA_COMPONENT_OK;
    case usb::kOpenMethod:
      if (!s.failNextOpen.empty()) {
        const std::string reason = s.failNextOpen;
        s.failNextOpen.clear();
        return Reply(result, reason, LINTROVA_COMPONENT_FAILED);
      }
      port->open = true;
      s.openPort = port;
      s.blocks.clear();
      ++s.opens;
      return LINTROVA_COMPONENT_OK;
    case usb::kCloseMethod:
      port->open = false;
      if (s.openPort == port) s.openPort = nullptr;
      return LINTROVA_COMPONENT_OK;
    case usb::kWriteMethod: {
      if (s.failWrites) return Reply(result, "scripted write failure", LINTROVA_COMPONENT_FAILED);
      const auto bytes = usb::BytesFromHex(args.at(0));
      if (!bytes) return Reply(result, "not hexadecimal", LINTROVA_COMPONENT_FAILED);
      s.written += *bytes;
      return LINTROVA_COMPONENT_OK;
    }
    case usb::kReadMethod: {
      std::string block;
      if (!s.blocks.empty()) {
        block = s.blocks.front();
        s.blocks.pop_front();
      }
      return Reply(result, usb::HexFromBytes(block));
    }
    default: return LINTROVA_COMPONENT_UNKNOWN_METHOD;
  }
}

// Control methods: 0 start afresh; 1 set the device list (contract text); 2 raise "list
// changed"; 3 raise "device removed" (argument: the number, or none); 4 give
// the open port a block (hex) and raise "data available"; 5 what was written
// (hex), emptied; 6 the open port's device number, or -1; 7 make the next
// open fail with the reason given; 8 line settings last set; 9 the number of
// opens so far; 10 make writes fail ("1") or work ("0").
int InvokeControl(int id, const std::vector<std::string>& args, char** result) {
  Script& s = State();
  switch (id) {
    case 0:  // a fresh script for the next test
      s.deviceList.clear();
      s.blocks.clear();
      s.written.clear();
      s.lineSettings.clear();
      s.failNextOpen.clear();
      s.failWrites = false;
      s.opens = 0;
      return LINTROVA_COMPONENT_OK;
    case 1: s.deviceList = args.at(0); return LINTROVA_COMPONENT_OK;
    case 2:
      for (auto* m : s.managers) m->events.Raise(usb::kDeviceListChanged, nullptr);
      return LINTROVA_COMPONENT_OK;
    case 3:
      for (auto* m : s.managers) m->events.Raise(usb::kDeviceRemoved, args.empty() ? nullptr : args[0].c_str());
      return LINTROVA_COMPONENT_OK;
    case 4: {
      if (!s.openPort) return Reply(result, "no port is open", LINTROVA_COMPONENT_FAILED);
      s.blocks.push_back(usb::BytesFromHex(args.at(0)).value_or(""));
      s.openPort->events.Raise(usb::kDataAvailable, nullptr);
      return LINTROVA_COMPONENT_OK;
    }
    case 5: {
      const std::string hex = usb::HexFromBytes(s.written);
      s.written.clear();
      return Reply(result, hex);
    }
    case 6: return Reply(result, std::to_string(s.openPort ? s.openPort->selected : -1));
    case 7: s.failNextOpen = args.at(0); return LINTROVA_COMPONENT_OK;
    case 8: return Reply(result, s.lineSettings);
    case 9: return Reply(result, std::to_string(s.opens));
    case 10: s.failWrites = args.at(0) == "1"; return LINTROVA_COMPONENT_OK;
    default: return LINTROVA_COMPONENT_UNKNOWN_METHOD;
  }
}

}  // namespace

#define EXPORTED __attribute__((visibility("default")))

extern "C" {

EXPORTED int lintrova_component_abi_version(void) { return LINTROVA_COMPONENT_ABI_VERSION; }

EXPORTED const char* lintrova_component_program_ids(void) {
  static const char kIds[] = "QUORILUSB.DeviceManager.1\0QUORILUSB.Port.1\0TESTUSB.Control.1\0";
  return kIds;
}

EXPORTED LintrovaComponentObject* lintrova_component_create(const char* programId) {
  std::lock_guard lock(State().mutex);
  if (std::strcmp(programId, usb::kDeviceManagerProgramId) == 0) {
    auto* m = new LintrovaComponentObject(Kind::Manager);
    State().managers.insert(m);
    return m;
  }
  if (std::strcmp(programId, usb::kPortProgramId) == 0) return new LintrovaComponentObject(Kind::Port);
  if (std::strcmp(programId, "TESTUSB.Control.1") == 0) return new LintrovaComponentObject(Kind::Control);
  return nullptr;
}

EXPORTED void lintrova_component_destroy(LintrovaComponentObject* object) {
  std::lock_guard lock(State().mutex);
  State().managers.erase(object);
  if (State().openPort == object) State().openPort = nullptr;
  delete object;
}

EXPORTED int lintrova_component_invoke(LintrovaComponentObject* object, int id, int count, const char* const* arguments,
                                       char** result) {
  if (result) *result = nullptr;
  std::lock_guard lock(State().mutex);
  std::vector<std::string> args(arguments, arguments + count);
  try {
    switch (object->kind) {
      case Kind::Manager: return InvokeManager(id, result);
      case Kind::Port: return InvokePort(object, id, args, result);
      case Kind::Control: return InvokeControl(id, args, result);
    }
  } catch (const std::out_of_range&) {
    return LINTROVA_COMPONENT_BAD_ARGUMENT_COUNT;
  }
  return LINTROVA_COMPONENT_FAILED;
}

EXPORTED void lintrova_component_free_string(char* text) { std::free(text); }

EXPORTED int lintrova_component_advise(LintrovaComponentObject* object, LintrovaComponentEventSinkFn sink,
                                       void* context) {
  object->events.Set(sink, context);
  return LINTROVA_COMPONENT_OK;
}

}  // extern "C"
