#pragma once
// Fetching files of the update server over HTTP, synchronously, on the
// calling thread. A true result always means the whole body of a 2xx
// response arrived; anything else (an HTTP error status, a body cut short,
// a transport error, a time-out, a body over the size cap) is false with the
// caller's stream or list untouched. No agent name is sent and nothing is
// cached.
#include <carddata/linelist.h>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace qnd {

// The limits that keep a dead or hostile server from freezing the window or
// exhausting memory. Tests shorten the time-outs.
struct DownloadLimits {
    std::chrono::milliseconds connectTimeout{60'000};
    // A transfer that receives no byte for this long is abandoned.
    std::chrono::milliseconds silenceLimit{60'000};
    std::size_t maxBodyBytes = std::size_t{64} << 20;
    long maxRedirects = 10; // http and https targets only
};

// One address of a network interface, as the system lists it.
struct InterfaceAddress {
    unsigned flags = 0; // IFF_UP, IFF_RUNNING, IFF_LOOPBACK, ...
    int family = 0;     // AF_INET, AF_INET6; AF_UNSPEC when it has none
};
// The system's interface addresses; empty when they cannot be read.
std::vector<InterfaceAddress> ReadInterfaceAddresses();
// The rule of IsOnline: some interface other than loopback is up, running
// and has an IPv4 or IPv6 address.
bool HasOnlineInterface(const std::vector<InterfaceAddress>& addresses);

class DownloadClient {
public:
    explicit DownloadClient(DownloadLimits limits = {});
    virtual ~DownloadClient() = default;

    // True when a network interface other than loopback is up, running and
    // has an address.
    virtual bool IsOnline() const;
    // Appends the body of url to stream. False, with stream unchanged, unless
    // a 2xx response arrived whole with at least one byte.
    virtual bool DownloadToStream(const std::string& url, std::string& stream) const;
    // Replaces lines with the lines of the body of url (no line removed).
    // False, with lines unchanged, when DownloadToStream is false.
    virtual bool DownloadLines(const std::string& url, LineList& lines) const;

    const DownloadLimits& Limits() const { return limits_; }

private:
    DownloadLimits limits_;
};

} // namespace qnd
