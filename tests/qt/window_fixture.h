// Windows on a profile of the test's own, with a recording prompt and its
// request queue: WindowFixture, the main window alone with a request
// recorder (the maker set on request); SessionWindow, the window with its
// terminal session, connected as the program's start connects;
// SerialWindow, the same on a pseudo-terminal of the test's own.
#pragma once

#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "app/lintrova_app.h"
#include "app/qt/main_frame.h"
#include "app/qt/terminal_session.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"
#include "traffic/qt/pane_views.h"

namespace lintrova::testing {

class WindowFixture {
 public:
  explicit WindowFixture(bool maker = false, const std::string& extra = "/NOPOPUP")
      : store_(dir_ / "lintrova.conf"), app_(store_, prompt_, requests_) {
    app_.InitInstance(extra + (maker ? " /QUORIL" : ""));
    frame_ = std::make_unique<CMainFrame>(app_);
    frame_->AddRequestHandler([this](const Request& r) {
      seen_.push_back(r);
      return false;
    });
  }

  CMainFrame& frame() { return *frame_; }
  CLintrovaApp& app() { return app_; }
  RecordingPrompt& prompt() { return prompt_; }
  ProfileStore& store() { return store_; }
  RequestQueue& requests() { return requests_; }
  // Takes what is queued and returns every request seen so far.
  const std::vector<Request>& Requests() {
    frame_->DrainRequests();
    return seen_;
  }
  void ClearRequests() {
    frame_->DrainRequests();
    seen_.clear();
  }

 private:
  TempDir dir_;
  ProfileStore store_;
  RecordingPrompt prompt_;
  RequestQueue requests_;
  CLintrovaApp app_;
  std::unique_ptr<CMainFrame> frame_;
  std::vector<Request> seen_;
};

struct SessionWindow {
  TempDir dir;
  ProfileStore store{dir / "p.conf"};
  RecordingPrompt prompt;
  RequestQueue requests;
  CLintrovaApp app{store, prompt, requests};
  std::unique_ptr<CMainFrame> frame;
  std::unique_ptr<TerminalSession> session;

  // Starts the program with `commandLine`, shows the window (the command
  // line's connection is made at its first paint) and waits until the
  // connection is made; false when it is not.
  bool Open(const std::string& commandLine) {
    if (!app.InitInstance(commandLine)) return false;
    frame = std::make_unique<CMainFrame>(app);
    session = std::make_unique<TerminalSession>(app, *frame);
    frame->show();
    return QTest::qWaitFor([&] { return session->connection().state().connectionMade.load(); }, 10000);
  }
  CRichEditComm* pane(int n) { return frame->view(n)->edit(); }
};

// The device comes first so that it outlives the window's session.
struct SerialDevice {
  PseudoTerminal device;
};

// The window on serial port COM5 at 9600 baud, which is the pseudo-terminal
// `device`.
struct SerialWindow : SerialDevice, SessionWindow {
  bool Open() {
    store.Write("Ports", "COM5", device.SlavePath());
    return SessionWindow::Open("/COM5,9600,N,8,1,N /NOPOPUP");
  }
};

}  // namespace lintrova::testing
