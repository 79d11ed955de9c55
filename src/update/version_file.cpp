#include <update/version_file.h>

#include <update/update_signature.h>

#include <text/linelist.h>

namespace qnd {

namespace {

// One line end at the very end, of any kind the line rule knows.
std::string_view WithoutFinalLineEnd(std::string_view bytes)
{
    if (bytes.ends_with("\r\n"))
        bytes.remove_suffix(2);
    else if (bytes.ends_with('\n') || bytes.ends_with('\r'))
        bytes.remove_suffix(1);
    return bytes;
}

bool Verifies(const SignatureSplit& split, std::string_view publicKey)
{
    const auto signature = Base64Decode(split.signatureText);
    return signature && VerifyEd25519(publicKey, split.signedPart, *signature);
}

} // namespace

SignatureSplit SplitSignatureLine(std::string_view bytes)
{
    const std::string_view text = WithoutFinalLineEnd(bytes);
    // The first line is the version line, whatever it begins with.
    const std::size_t lineEnd = text.find_last_of("\r\n");
    if (lineEnd == std::string_view::npos)
        return {bytes, false, {}};
    const std::size_t lastLine = lineEnd + 1;
    const std::string_view line = text.substr(lastLine);
    if (!line.starts_with(kSignatureLinePrefix))
        return {bytes, false, {}};
    return {bytes.substr(0, lastLine), true, line.substr(kSignatureLinePrefix.size())};
}

// The signature is checked before any line is read, so that nothing of an
// unsigned or altered file (not even its manifest) is looked at.
VersionFileReading ReadVersionFile(std::string_view bytes, std::string_view publicKey)
{
    VersionFileReading reading;
    // A NUL would end the text the line rule reads, and hide every line
    // after it, entries and signature included, from the checks.
    if (bytes.find('\0') != std::string_view::npos)
        return reading;
    const SignatureSplit split = SplitSignatureLine(bytes);
    if (!publicKey.empty()) {
        if (!split.hasSignatureLine) {
            reading.problem = VersionFileProblem::Unsigned;
            return reading;
        }
        if (!Verifies(split, publicKey)) {
            reading.problem = VersionFileProblem::BadSignature;
            return reading;
        }
    }
    LineList lines;
    lines.LoadFromBytes(split.signedPart);
    if (lines.Empty()) {
        reading.problem = VersionFileProblem::NoLine;
        return reading;
    }
    auto manifest = UpdateManifest::FromVersionFile(lines);
    if (!manifest) {
        reading.problem = VersionFileProblem::BadManifest;
        return reading;
    }
    reading.problem = VersionFileProblem::None;
    reading.version = std::string(lines.Get(0));
    reading.manifest = std::move(*manifest);
    return reading;
}

} // namespace qnd
