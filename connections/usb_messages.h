// The texts of USB connections. The connected and disconnected texts are
// used exactly as they stand; the failure texts say what went wrong and
// what to do.
#pragma once

#include "settings/messages.h"

namespace lintrova::messages {

// Status line and title; %i is the device number.
inline constexpr MessageText kUsbConnected{0, "Connected to Quoril USB Device %i"};
// Message box (stop icon) when the open device is unplugged.
inline constexpr MessageText kUsbDisconnected{0, "Quoril USB Device Disconnected"};
// Connect failures (exclamation icon).
inline constexpr MessageText kUsbNoDevice{
    0, "No USB device is selected.\n\nPlease choose a device on the USB page of Communication Setup and try again."};
// %d the device number, %s the component's reason.
inline constexpr MessageText kUsbOpenFailed{0, "Unable to open Quoril USB Device %d.\n\n%s"};

}  // namespace lintrova::messages
