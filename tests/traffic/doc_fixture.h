// A document wired to recording panes and a recording log, with time stamps
// "T1  ", "T2  ", ... so that tests can tell them apart.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/traffic/recorders.h"
#include "traffic/lintrova_doc.h"

namespace lintrova::testing {

inline constexpr int kSend = 255;
inline constexpr int kRecv = 16711680;

class DocTest : public ::testing::Test {
 protected:
  CLintrovaDoc& Doc(DocumentFlags flags = {}) {
    if (!doc_) {
      doc_ = std::make_unique<CLintrovaDoc>(settings_, flags, panes_);
      doc_->SetTimeStampSource([this] { return "T" + std::to_string(++stamps_) + "  "; });
      doc_->SetLogWriter(&log_);
      doc_->SetDisconnected(false);
    }
    return *doc_;
  }
  void Command(const std::string& text) { Doc().EchoCommand(text.data(), text.size()); }
  void Response(const std::string& text) { Doc().ShowResponse(text.data(), text.size()); }
  void Type(const std::string& text) {
    for (const char c : text) Doc().EchoTypedChar(c);
  }
  static std::string Data(const std::vector<RecordPtr>& records) {
    std::string all;
    for (const auto& r : records) all += r->data;
    return all;
  }

  Settings settings_;
  RecordingPanes panes_;
  RecordingLog log_;
  int stamps_ = 0;
  std::unique_ptr<CLintrovaDoc> doc_;
};

}  // namespace lintrova::testing
