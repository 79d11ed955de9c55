// qnd.ini of 100 MB (one section of a million keys, the settings' keys at
// its end): start-up's reading of the settings, and one setting changed and
// saved, as the ONLINE lamp saves it.
#include <settings/settings.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

namespace qnd::bench {
namespace {

constexpr int kKeys = 1000000;

class BigIni {
public:
    BigIni()
    {
        char pattern[] = "/tmp/qnd_settings_bench_XXXXXX";
        dir_ = std::string(::mkdtemp(pattern)) + "/";
        std::ofstream out(dir_ + kSettingsFileName, std::ios::binary);
        out << "[qnd]\r\n";
        const std::string filler(80, 'v');
        char key[32];
        for (int i = 0; i < kKeys; ++i) {
            std::snprintf(key, sizeof key, "key%07d=", i);
            out << key << filler << "\r\n";
        }
        out << "Online=0\r\nDataVer=1\r\n";
    }
    ~BigIni() { std::filesystem::remove_all(dir_); }
    const std::string& Dir() const { return dir_; }
    std::uintmax_t Bytes() const { return std::filesystem::file_size(dir_ + kSettingsFileName); }

private:
    std::string dir_;
};

BigIni& Ini()
{
    static BigIni ini;
    return ini;
}

void BM_LoadSettings(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadSettings(Ini().Dir()));
    state.counters["MB"] = static_cast<double>(Ini().Bytes()) / 1e6;
}

void BM_SaveOneChange(benchmark::State& state)
{
    Settings settings = LoadSettings(Ini().Dir());
    Settings saved = settings;
    for (auto _ : state) {
        settings.online = !settings.online;
        SaveSettings(settings, Ini().Dir(), &saved);
    }
}

BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveOneChange)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace qnd::bench

BENCHMARK_MAIN();
