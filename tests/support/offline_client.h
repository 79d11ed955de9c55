#pragma once
// A download client that says it is offline, so that no activation of a
// window under test reaches a network.
#include <update/download_client.h>

#include <string_view>

namespace qnd::test {

class OfflineClient : public DownloadClient {
public:
    bool IsOnline(std::string_view) const override { return false; }
};

} // namespace qnd::test
