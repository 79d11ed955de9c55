#pragma once
// The version file as the update takes it: its first line is the data
// version, the entries among the lines after it the manifest
// (update_manifest.h), and, when
// the program is built with the publisher's key, its last line the signature
// of every byte before that line (update_signature.h).
#include <update/update_manifest.h>

#include <string>
#include <string_view>

namespace qnd {

enum class VersionFileProblem {
    None,
    NoLine,       // nothing to compare: no bytes, or a NUL anywhere
    Unsigned,     // a key is built in and the last line is no signature line
    BadSignature, // a signature line the key does not verify
    BadManifest,  // a line after the version line that begins like an entry and is none
};

struct VersionFileReading {
    VersionFileProblem problem = VersionFileProblem::NoLine;
    std::string version;     // the first line; set when problem is None
    UpdateManifest manifest; // set when problem is None
};

// The bytes before the last line, and that line, when it is a signature line
// ("signature " and the rest) and not the first line; otherwise all of bytes
// and no signature. One line end after the signature line is allowed.
struct SignatureSplit {
    std::string_view signedPart;
    bool hasSignatureLine = false;
    std::string_view signatureText; // after "signature "
};
SignatureSplit SplitSignatureLine(std::string_view bytes);

// Reads the received bytes. publicKey is the raw 32-byte key the program is
// built with, or empty when it has none: then a signature line is left out
// unread and the rest is taken as before.
VersionFileReading ReadVersionFile(std::string_view bytes, std::string_view publicKey);

} // namespace qnd
