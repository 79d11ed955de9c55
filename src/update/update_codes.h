#pragma once
// The words the online update and the message dialog speak to each other:
// the update's result, what the dialog is asked to show and what it answers.
// Plain C++ with no Qt, so the update library and the dialogs share it.
#include <cstdint>

namespace qnd {

// What RunOnlineUpdate returns; the activation handler shows a message for
// Done and NoResponse only.
enum class UpdateResult : int {
    UpToDate = 0,     // the server's version is not newer than DataVer
    Done = 1,         // all four files stored, DataVer recorded, lists reloaded
    Declined = 2,     // the user said no, or stopped the transfer
    NoConnection = 3, // no network to reach the server by
    NoResponse = 4,   // the version file or a data file was not received whole
};

// Why the version file or a data file was not taken, when that is known;
// the message of NoResponse names it on a line of its own.
enum class FailureCause : int {
    Unknown = 0,
    Certificate,  // the server's certificate cannot be checked
    Mismatch,     // a data file does not agree with the version file
    BadSignature, // the version file's signature is missing or does not verify
    Cut,          // the transfer was cut short, or its coding does not check
    NoAnswer,     // no connection, or the server fell silent
};

// The dialog's answer: OK, or any other way of closing it.
enum class DialogAnswer : std::uint16_t {
    Ok = 1,
    Cancel = 2,
};

// The buttons the dialog shows, as a set of flags: OK always shows, the flag
// kCancelButtonFlag adds Cancel; no other flag is looked at.
enum class ButtonSet : std::uint16_t {
    Ok = 4,
    OkCancel = 12,
};
inline constexpr std::uint16_t kCancelButtonFlag = 1U << 3;

constexpr bool ShowsCancel(ButtonSet buttons)
{
    return (static_cast<std::uint16_t>(buttons) & kCancelButtonFlag) != 0;
}

// Passed through to the dialog, which looks the same for both.
enum class MessageKind : std::uint8_t {
    Failure = 1,
    Info = 2,
};

} // namespace qnd
