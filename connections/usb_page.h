// The USB page of the Communication Setup dialog, without its widgets: the
// lines of its device list and what storing the page writes.
#pragma once

#include <string>
#include <vector>

#include "settings/connection_parameters.h"
#include "connections/usb_contract.h"
#include "platform/profile_store.h"

namespace lintrova {

// "%s %d": the device's name, a blank and its number.
std::string UsbDeviceLine(const usb::Device& device);
std::vector<std::string> UsbDeviceLines(const std::vector<usb::Device>& devices);
// The number after the last blank of a list line; -1 for no line (an empty
// text) or a line that does not end in a number.
int UsbDeviceNumberFromLine(const std::string& line);
// The list line to select after a refresh: the one of device `number` when
// it is still listed, else the first (-1 for an empty list).
int UsbLineToSelect(const std::vector<usb::Device>& devices, int number);

// Storing the page: the kind becomes USB (also under "CommType") and the
// selected line's device number becomes the chosen device.
void StoreUsbPage(ProfileStore& store, ConnectionParameters& connection, const std::string& selectedLine);

// Under the list: which line settings devices that need a speed are opened with.
std::string UsbLineSettingsNote(const std::string& lineSettingsText);

}  // namespace lintrova
