/*
 * Builds the two-line Shift-JIS message for a transfer: the stored file name with its place in the
 * set, or the asking text, then the byte counts.
 */
#include <update_progress/progress_text.h>

#include <fileio/data_files.h>

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace qnd {

namespace {

// The progress dialog's words (Shift-JIS).
constexpr std::string_view kAskingServerText =
    "\x83\x54\x81\x5b\x83\x6f\x81\x5b" // サーバー
    "\x82\xc9\x96\xe2\x82\xa2\x8d\x87\x82\xed\x82\xb9\x82\xc4\x82\xa2\x82\xdc"
    "\x82\xb7"; // に問い合わせています
constexpr std::string_view kReceivingText =
    " \x82\xf0\x8e\xf3\x90\x4d\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7"; // を受信しています
constexpr std::string_view kOpenParen = "\x81\x69";                      // （
constexpr std::string_view kCloseParen = "\x81\x6a";                     // ）
constexpr std::string_view kBytesText = " \x83\x6f\x83\x43\x83\x67";     // バイト

constexpr std::size_t kFileCount = kUpdateDataFiles.size();

// 1234567 as "1,234,567".
std::string GroupedDigits(std::int64_t value)
{
    // A negative count shows as 0, so no minus sign gets among the digits.
    std::string digits = std::to_string(std::max<std::int64_t>(value, 0));
    // Working from the right keeps the positions still to come unshifted: 1234567 gets commas at
    // 4, then 1; 123456 stops after 3, with no leading comma.
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, 1, ',');
    return digits;
}

} // namespace

std::string ProgressText(int fileNumber, std::int64_t received, std::int64_t total)
{
    std::string text;
    // Files count from 1; a number outside the set gets the asking text and never indexes the
    // table.
    if (fileNumber >= 1 && static_cast<std::size_t>(fileNumber) <= kFileCount) {
        text = kUpdateDataFiles[static_cast<std::size_t>(fileNumber - 1)].storedName;
        text += kReceivingText;
        text += kOpenParen;
        text += std::to_string(fileNumber) + "/" + std::to_string(kFileCount);
        text += kCloseParen;
    } else {
        text = kAskingServerText;
    }
    text += "\r\n" + GroupedDigits(received);
    // A negative total is left out; 0 is still shown.
    if (total >= 0)
        text += " / " + GroupedDigits(total);
    text += kBytesText;
    return text;
}

} // namespace qnd
