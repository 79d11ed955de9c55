#pragma once
// Fetching files of the update server over HTTP(S). A transfer blocks the
// thread that makes it; the window makes its transfers on a thread of their
// own, and what has been received so far and the request to stop travel
// through a TransferProgress that the window's thread watches.
//
// A body counts as received whole only when it is the body of a 2xx
// response, holds at least one byte, carries no content coding left over
// after decoding, and its framing says it is complete: the Content-Length
// was met, or the chunked body ended with its last chunk. A body that only
// the closing connection ended is handed over as such, for a caller that can
// check it otherwise. No agent name is sent and nothing is cached.
#include <text/linelist.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qnd {

// The limits that keep a dead, trickling or hostile server from holding the
// update or exhausting memory. Tests shorten the times.
struct DownloadLimits {
    std::chrono::milliseconds connectTimeout{60'000};
    // A transfer that receives no byte for this long is abandoned.
    std::chrono::milliseconds silenceLimit{60'000};
    std::size_t maxBodyBytes = std::size_t{64} << 20;
    long maxRedirects = 10; // http and https targets only
    // A transfer that receives fewer than lowSpeedBytes in any
    // lowSpeedWindow is abandoned too: a server that sends a byte now and
    // then never falls silent for the silence limit, yet would take days.
    std::size_t lowSpeedBytes = 2048;
    std::chrono::milliseconds lowSpeedWindow{30'000};
};

// Shared between the thread that runs transfers and one that watches them.
struct TransferProgress {
    // Which file is on its way: 0 for the version file, 1 to 4 for the data
    // files. Set by whoever runs the transfers.
    std::atomic<int> fileNumber{0};
    // Bytes of the current body as they come off the wire, and the length
    // the server announced for it (-1 when it announced none).
    std::atomic<std::int64_t> received{0};
    std::atomic<std::int64_t> total{-1};
    // Set by the watcher; the transfer stops within a poll interval.
    std::atomic<bool> cancel{false};
};

enum class FetchStatus {
    Whole,          // a complete 2xx body of at least one byte
    CloseDelimited, // as Whole, but only the closed connection ended it
    Failed,         // nothing usable: error status, cut short, time-out, ...
    Cancelled,      // stopped through TransferProgress::cancel
};

struct Fetched {
    FetchStatus status = FetchStatus::Failed;
    std::string body; // empty unless Whole or CloseDelimited
};

// One address of a network interface, as the system lists it.
struct InterfaceAddress {
    unsigned flags = 0; // IFF_UP, IFF_RUNNING, IFF_LOOPBACK, ...
    int family = 0;     // AF_INET, AF_INET6; AF_UNSPEC when it has none
};
// The system's interface addresses; empty when they cannot be read.
std::vector<InterfaceAddress> ReadInterfaceAddresses();
// Some interface other than loopback is up, running and has an IPv4 or IPv6
// address.
bool HasOnlineInterface(const std::vector<InterfaceAddress>& addresses);
// The URL's host is this machine: localhost, a name under .localhost, an
// address of 127.0.0.0/8 or ::1. False for a URL that cannot be parsed.
bool IsLoopbackUrl(std::string_view url);

class DownloadClient {
public:
    // trustedCertificates: a PEM file of certificates to trust instead of
    // the system's store, for a test server; empty: the system's store.
    explicit DownloadClient(DownloadLimits limits = {}, std::string trustedCertificates = {});
    virtual ~DownloadClient() = default;

    // True when url can be reached: its host is this machine, or a network
    // interface other than loopback is up, running and has an address.
    virtual bool IsOnline(std::string_view url) const;
    // Fetches url. progress, when given, reports the bytes and is watched
    // for cancellation.
    virtual Fetched Fetch(const std::string& url, TransferProgress* progress = nullptr) const;
    // Appends the body of url to stream. False, with stream unchanged, unless
    // Fetch receives it whole.
    bool DownloadToStream(const std::string& url, std::string& stream) const;
    // Replaces lines with the lines of the body of url (no line removed).
    // False, with lines unchanged, when DownloadToStream is false.
    bool DownloadLines(const std::string& url, LineList& lines) const;

    const DownloadLimits& Limits() const { return limits_; }

private:
    DownloadLimits limits_;
    std::string trustedCertificates_;
};

} // namespace qnd
