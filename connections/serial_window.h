// CSerialWnd: a listening serial port that turns each port event into a
// request posted to a window's request queue, so that all reading happens
// on the window thread (or in the console front end's loop) in answer to
// the request. The default request is UM_SERIAL_EVENT, which stands for the
// registered message "CSerialWnd_DefaultComMsg"; its wParam holds the event
// in the low 16 bits and the line errors in the high 16 bits, its lParam the
// value given to Open.
//
// The Qt front end and the console both hand in their RequestQueue; no
// separate framework-window flavour is needed.
#pragma once

#include <atomic>
#include <cstdint>

#include "connections/serial_listener.h"
#include "platform/request_queue.h"

namespace lintrova {

class CSerialWnd : public CSerialEx {
 public:
  using CSerialEx::CSerialEx;
  ~CSerialWnd() override;

  using CSerialEx::Open;
  // `message` 0 selects UM_SERIAL_EVENT.
  Error Open(std::string_view device, RequestQueue* window, unsigned message = 0, std::intptr_t lParam = 0,
             uint32_t inQueue = 0, uint32_t outQueue = 0);
  Error Close() override;

  static uint32_t EventOf(std::intptr_t wParam) { return static_cast<uint32_t>(wParam) & 0xFFFF; }
  static uint32_t ErrorsOf(std::intptr_t wParam) { return (static_cast<uint32_t>(wParam) >> 16) & 0xFFFF; }

 protected:
  void OnEvent(uint32_t event, uint32_t errors) override;

 private:
  std::atomic<RequestQueue*> window_{nullptr};  // written by the owner before the listener starts
  std::atomic<unsigned> message_{0};
  std::atomic<std::intptr_t> lParam_{0};
};

}  // namespace lintrova
