/*
 * Builds the Shift-JIS text of the update's progress window from a step number and two byte
 * counts. The step number picks the first line, and GroupedDigits writes the counts of the second;
 * the waiting text stands alone and ignores both counts.
 */
#include <update/progress_text.h>

#include <fileio/data_files.h>
#include <text/sjis_literal.h>

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace qnd {

namespace {

// The progress dialog's words.
constexpr std::string_view kAskingServerText = SjisText<"サーバーに問い合わせています">;
constexpr std::string_view kReceivingText = SjisText<" を受信しています">;
constexpr std::string_view kOpenParen = SjisText<"（">;
constexpr std::string_view kCloseParen = SjisText<"）">;
constexpr std::string_view kBytesText = SjisText<" バイト">;
constexpr std::string_view kWaitingText =
    SjisText<"ほかの Quendle が保存中です。\r\n終わるまで待っています">;

constexpr std::size_t kFileCount = kUpdateDataFiles.size();

// 1234567 as "1,234,567".
std::string GroupedDigits(std::int64_t value)
{
    // A negative count is shown as 0, so no minus sign gets into the grouping.
    std::string digits = std::to_string(std::max<std::int64_t>(value, 0));
    // Works from the right, so the positions still to come stay valid: 1234567 becomes 1234,567 at
    // 4, then 1,234,567 at 1.
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, 1, ',');
    return digits;
}

} // namespace

std::string ProgressText(int fileNumber, std::int64_t received, std::int64_t total)
{
    // Tested first: this value lies just past the last file number and would otherwise get the
    // server text.
    if (fileNumber == kWaitingForOtherCopy)
        return std::string(kWaitingText);
    std::string text;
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
    if (total >= 0)
        text += " / " + GroupedDigits(total);
    text += kBytesText;
    return text;
}

} // namespace qnd
