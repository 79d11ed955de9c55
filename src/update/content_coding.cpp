#include <update/content_coding.h>

#include <zlib.h>

#include <array>
#include <limits>

namespace qnd {

namespace {

// zlib's window bits: 15 is the largest window; adding 16 reads a gzip
// member instead of a zlib stream. HTTP's deflate is the zlib stream
// (RFC 1950), which carries the Adler-32; a raw deflate stream has no check
// value and is refused.
constexpr int kZlibWindowBits = 15;
constexpr int kGzipWindowBits = 15 + 16;
constexpr std::size_t kOutputPiece = 64 * 1024;

class Inflater {
public:
    explicit Inflater(int windowBits) { ready_ = inflateInit2(&stream_, windowBits) == Z_OK; }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    ~Inflater()
    {
        if (ready_)
            inflateEnd(&stream_);
    }

    Decoding Run(std::string_view coded, std::size_t maxBytes, std::string& decoded)
    {
        if (!ready_ || coded.size() > std::numeric_limits<uInt>::max())
            return Decoding::Damaged;
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(coded.data()));
        stream_.avail_in = static_cast<uInt>(coded.size());
        std::array<char, kOutputPiece> piece;
        for (;;) {
            stream_.next_out = reinterpret_cast<Bytef*>(piece.data());
            stream_.avail_out = static_cast<uInt>(piece.size());
            // Z_BUF_ERROR: the input ran out before the stream's end, a cut.
            // Z_DATA_ERROR: a broken stream or a check value that does not
            // hold.
            const int result = inflate(&stream_, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END)
                return Decoding::Damaged;
            const std::size_t produced = piece.size() - stream_.avail_out;
            if (produced > maxBytes - decoded.size())
                return Decoding::TooLarge;
            decoded.append(piece.data(), produced);
            if (result == Z_STREAM_END)
                return stream_.avail_in == 0 ? Decoding::Done : Decoding::Damaged;
        }
    }

private:
    z_stream stream_{};
    bool ready_ = false;
};

struct Coding {
    const char* name;
    int windowBits; // 0: nothing to undo
};
constexpr std::array<Coding, 4> kCodings{{
    {"identity", 0},
    {"gzip", kGzipWindowBits},
    {"x-gzip", kGzipWindowBits},
    {"deflate", kZlibWindowBits},
}};

const Coding* Find(const std::string& name)
{
    for (const Coding& coding : kCodings) {
        if (name == coding.name)
            return &coding;
    }
    return nullptr;
}

Decoding Undo(const Coding& coding, std::string& body, std::size_t maxBytes)
{
    if (coding.windowBits == 0)
        return Decoding::Done;
    std::string decoded;
    const Decoding result = Inflater(coding.windowBits).Run(body, maxBytes, decoded);
    if (result == Decoding::Done)
        body = std::move(decoded);
    return result;
}

} // namespace

Decoding DecodeContent(const std::vector<std::string>& codings, std::string& body,
                       std::size_t maxBytes)
{
    // Every coding is known before any is undone, so an unknown one is
    // reported as such even after a damaged one.
    std::vector<const Coding*> known;
    for (const std::string& name : codings) {
        const Coding* coding = Find(name);
        if (coding == nullptr)
            return Decoding::Unsupported;
        known.push_back(coding);
    }
    for (auto coding = known.rbegin(); coding != known.rend(); ++coding) {
        const Decoding result = Undo(**coding, body, maxBytes);
        if (result != Decoding::Done)
            return result;
    }
    return Decoding::Done;
}

} // namespace qnd
