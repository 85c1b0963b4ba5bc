/*
 * Ties CSerialEx's listener to a RequestQueue. Open opens the port non-overlapped, records the
 * queue, request and lParam, and then starts the listener. OnEvent runs on the listener thread and
 * packs the event and the errors into one wParam for each post.
 */
#include "connections/serial_window.h"

namespace lintrova {

using namespace serial;

CSerialWnd::~CSerialWnd() {
  if (IsOpen() || ListenerRunning()) CSerialWnd::Close();
}

Error CSerialWnd::Open(std::string_view device, RequestQueue* window, unsigned message, std::intptr_t lParam,
                       uint32_t inQueue, uint32_t outQueue) {
  if (const Error e = CSerialEx::Open(device, inQueue, outQueue, false); e != kSuccess) return e;
  window_ = window;
  message_ = message != 0 ? message : static_cast<unsigned>(UM_SERIAL_EVENT);
  lParam_ = lParam;
  // If the listener cannot start, the port is closed again, so a failed Open leaves nothing open.
  if (const Error e = StartListener(); e != kSuccess) {
    CSerialEx::Close();
    return Fail(e);
  }
  return Succeed();
}

Error CSerialWnd::Close() {
  // The listener is stopped before the window is forgotten, so it never
  // posts to a window that has gone.
  const Error e = CSerialEx::Close();
  window_ = nullptr;
  message_ = 0;
  return e;
}

void CSerialWnd::OnEvent(uint32_t event, uint32_t errors) {
  RequestQueue* window = window_;
  if (!window) return;
  // Only the low 16 bits of each survive: event 0x0001 with errors 0x0002 gives 0x00020001, which
  // EventOf and ErrorsOf split again.
  const auto wParam = static_cast<std::intptr_t>((event & 0xFFFF) | ((errors & 0xFFFF) << 16));
  window->Post(message_, wParam, lParam_);
}

}  // namespace lintrova
