// How the document reaches the four display panes. The Qt panes implement it
// (queuing each call to the window thread), the console front end prints the
// log lines instead, and the tests record every call. The document never
// talks to a widget in any other way.
//
// Panes are numbered 0 top-left (the terminal pane), 1 top-right,
// 2 bottom-left, 3 bottom-right. Text is the rendered text of a chunk, one
// byte per character (bytes from 0x80 are shown as Latin-1 characters);
// "\r\n" and "\r" end a line. Colours are 0x00BBGGRR values.
#pragma once

#include <string_view>

namespace lintrova {

inline constexpr int kPaneCount = 4;
// The colour argument that leaves the pane's colour as it is (the program
// runs with the no-colour flag).
inline constexpr int kNoColour = -1;

class PaneOutput {
 public:
  virtual ~PaneOutput() = default;
  virtual void InsertText(int pane, std::string_view text, int colour) = 0;
  virtual void ClearPane(int pane) = 0;
  virtual void MoveCaretToEnd(int pane) = 0;
  virtual void SetCaption(int pane, std::string_view caption) = 0;
};

// The status line and the window title.
class WindowStatus {
 public:
  virtual ~WindowStatus() = default;
  // Status bar item `part` (0 is the message area).
  virtual void SetStatusText(int part, std::string_view text) = 0;
  virtual void SetTitle(std::string_view title) = 0;
};

}  // namespace lintrova
