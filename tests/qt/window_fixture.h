// A main window on a profile of the test's own, with a recording prompt,
// its request queue and a request recorder; the maker set on request.
#pragma once

#include <memory>
#include <vector>

#include "app/lintrova_app.h"
#include "app/qt/main_frame.h"
#include "tests/support/temp_dir.h"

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

}  // namespace lintrova::testing
