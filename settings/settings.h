// The settings the program holds in memory from start-up to exit, the loader
// that fills them from the profile in a fixed order, and the writer that
// stores the display settings at exit. Every other setting is written by the
// dialog that owns it, when the user confirms it.
#pragma once

#include <array>
#include <string>

#include "settings/settings_table.h"
#include "settings/connection_parameters.h"
#include "platform/profile_store.h"
#include "platform/user_prompt.h"

namespace lintrova {

struct PaneFont {
  std::string face = "Terminal";  // at most 31 characters, as the font's face field
  int height = 9;
  int weight = 400;
  int charSet = 255;
  int outPrecision = 1;
  int clipPrecision = 2;
  int quality = 1;
  int pitchAndFamily = 0x31;
};

// One entry of the string filter list: the stored text and the bytes it
// stands for. An entry whose text has an incomplete escape never matches.
struct StringFilter {
  bool active = false;
  std::string text;   // as stored, in the %NN notation
  std::string bytes;  // the converted bytes; empty when the text is invalid
  bool valid = true;
};

inline constexpr int kStringFilterCount = 10;
inline constexpr size_t kStringFilterMaxText = 64;

struct Settings {
  int splitType = 0;
  int sendColor = 255;
  int recvColor = 16711680;
  PaneFont font;
  int viewType = 0;
  bool crToCrLf = false;
  bool loadLastSession = false;
  int userLineBreak = 1;
  bool timestampResponseChunks = false;
  int lowCharMap = 0;
  int stdCharMap = 0;
  int highCharMap = 0;
  bool lineBreakCharMap = false;
  std::array<StringFilter, kStringFilterCount> filters;
  bool connectStartup = false;
  int userBreakByte = 8;
  std::string userBreakChar = "%0D%0A";
  std::string lastSession;
  // Timing view options: the time since the previous chunk and the
  // response latency in front of each chunk; a new response line after this
  // many milliseconds of silence (0: off).
  bool chunkTiming = false;
  int silenceBreakMs = 0;
};

inline constexpr int kSilenceBreakMaxMs = 3'600'000;

// Converts a stored filter; an incomplete "%" escape shows message 61523 and
// gives an entry that never matches.
StringFilter ConvertStringFilter(const std::string& text, bool active, UserPrompt& prompt);

// The stored line settings ("Baudrate", "Parity", "Databits", "Stopbits",
// "Handshake").
LineSettings LoadLineSettings(const ProfileStore& store);

// Loads the settings in the program's fixed order and fills the connection
// parameters. "TimestampResponseChunks" only takes effect with the maker flag.
Settings LoadSettings(const ProfileStore& store, bool makerFlag, ConnectionParameters& connection, UserPrompt& prompt);

// Stores the settings that the program keeps for the next run, in the order
// the program has always written them.
void WriteExitSettings(ProfileStore& store, const Settings& settings, CommType commType);

}  // namespace lintrova
