// The window's view commands carried out by the real document: a thin
// translation from the menu's vocabulary (DocumentCommands) to CLintrovaDoc.
#pragma once

#include "traffic/document_commands.h"
#include "traffic/lintrova_doc.h"

namespace lintrova {

class DocumentCommandsOfDoc final : public DocumentCommands {
 public:
  explicit DocumentCommandsOfDoc(CLintrovaDoc& doc) : doc_(doc) {}

  void ToggleTimeStamp() override { doc_.ToggleTimeStamp(); }
  bool TimeStampOn() const override { return doc_.TimeStampOn(); }
  void ToggleAllChunksTimeStamps() override { doc_.ToggleAllChunkTimeStamps(); }
  void SetSplitType(int splitType) override { doc_.SetSplitType(splitType); }
  void ToggleHex() override { doc_.ToggleHexadecimal(); }
  void ToggleLineBreakCharMap() override { doc_.ToggleLineBreakInHex(); }
  void ToggleCrToCrLf() override { doc_.ToggleCrToCrLf(); }
  void ClearAll() override { doc_.ClearAll(); }
  void ClearPane(int pane) override { doc_.ClearPane(pane); }
  void SetAutoScroll(bool on) override { doc_.SetAutoScroll(on); }
  void ApplySettings(const std::function<void(Settings&)>& change) override { doc_.ApplySettings(change); }
  void DisplaySettingsChanged() override { doc_.ReLayout(); }
  bool NoRecords() const override { return doc_.AllRecords().empty(); }
  // The newest command or response; the program's own marker lines (a
  // connection made, a command not sent) are no traffic to lose.
  RecordPtr NewestRecord() const override {
    const auto all = doc_.AllRecords();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
      if (!(*it)->marker) return *it;
    return nullptr;
  }

 private:
  CLintrovaDoc& doc_;
};

}  // namespace lintrova
