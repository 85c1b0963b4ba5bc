// The texts of logging and saving, used exactly as they stand; where the
// system gives a reason for a failure, it is added after them.
#pragma once

#include <string_view>

namespace lintrova::capture_texts {

inline constexpr std::string_view kProvideFileName = "Please provide a valid file name.";
inline constexpr std::string_view kPathInvalid = "The path name is invalid.  Please try again.";
inline constexpr std::string_view kFolderMissing =
    "The folder:\n\n%s\n\ndoes not exist. Do you want the folder to be created?";
inline constexpr std::string_view kFolderCannotBeCreated =
    "The folder:\n\n%s\n\ncan not be created. Please double check.";
inline constexpr std::string_view kFolderInvalid = "The folder:\n\n%s\n\nis invalid. Please reenter.";
inline constexpr std::string_view kFileExists = "File %s already exists.  Do you want to replace it?";
inline constexpr std::string_view kCannotEmpty =
    "%s\n\nEither the path does not exist or another process is currently accessing the file.\nPlease try again.";
inline constexpr std::string_view kLogAccessDenied =
    "Access denied.\n\nCannot open %s.\n\nAnother process is using it.";
// Added after a specified text: the system's reason.
inline constexpr std::string_view kSystemReason = "\n\nThe system says: %s.";

// The status bar while logging: "Logging %s" with what is logged, " to ",
// and the file's name without its folder.
inline constexpr std::string_view kLoggingStatus = "Logging %s";
inline constexpr std::string_view kLoggingCommands = "COMMAND";
inline constexpr std::string_view kLoggingResponses = "RESPONSE";
inline constexpr std::string_view kLoggingBoth = "both COMMAND and RESPONSE";

// Our own texts for what used to pass in silence.
inline constexpr std::string_view kSaveFailed = "Cannot save %s.\n\nThe file was left as it was.";
inline constexpr std::string_view kLogStopped = "Logging stopped: %s";
inline constexpr std::string_view kNothingToOpen = "There is no file to open yet.";
inline constexpr std::string_view kCannotOpenFile = "Cannot open %s.\n\nNo program to show it was found.";

}  // namespace lintrova::capture_texts
