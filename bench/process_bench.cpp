// The search as whole processes against a peer, over one card file of
// 1,000,000 synthetic cards: search_probe (start, load, one search, the lines
// written to a pipe) beside GNU grep -F -i under the ja_JP.SJIS locale given
// the same keyword (a hiragana keyword in katakana, since grep does not fold
// kana), each reading its whole output from a pipe, as grep writing to
// /dev/null would stop at the first match. Before timing a kind it checks
// that the peer gives the same lines; a peer that gives others is not timed.
// The two run in turn, a few rounds, and the medians and their ratio are
// printed beside the target. bench/peer_locale.sh makes the locale.
//   process_bench PATH/TO/search_probe
//   process_bench --write-cards FOLDER   (the card file alone)

#include "core_list.h"
#include "synthetic_cards.h"

#include <carddata/carddata.h>
#include <search/worker_pool.h>
#include <text/cp932.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qnd::bench {
namespace {

constexpr std::size_t kCards = 1000000;
constexpr int kRounds = 7;
constexpr const char* kPeerLocale = "LC_ALL=ja_JP.SJIS";

struct Kind {
    const char* label;
    const char* utf8;
    bool target = true; // false: shown, with no target
};

// The kinds of the search benchmark.
// clang-format off
const Kind kKinds[] = {
    {"common-letter", "e"},
    {"ascii-no-hit", "quartz"},
    {"hiragana-to-katakana", "どらごん"},
    {"kanji", "雷光"},
    {"second-byte", "\\"},
    {"one-kana", "ん"},
    {"every-card-kana", "せ"},
    // A byte no card holds: the search ends at once, so the whole process
    // is the load, while grep reads to the end at the rate it copies bytes.
    {"absent-byte", "&", false},
};
// clang-format on

struct Run {
    std::string out; // all it wrote to standard output
    double seconds = 0;
    bool ok = false;
};

// Runs argv with env, its standard output read to the end from a pipe.
Run RunProcess(std::vector<std::string> argv, const std::vector<std::string>& extraEnv)
{
    Run run;
    std::vector<char*> args;
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    std::vector<std::string> envStrings(extraEnv);
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "LC_ALL=", 7) != 0 && std::strncmp(*e, "LANG=", 5) != 0)
            envStrings.emplace_back(*e);
    std::vector<char*> env;
    for (std::string& e : envStrings)
        env.push_back(e.data());
    env.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const bool spawned =
        ::posix_spawnp(&child, args[0], &actions, nullptr, args.data(), env.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char buffer[1 << 16];
    for (ssize_t got = 0; spawned && (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        run.out.append(buffer, static_cast<std::size_t>(got));
    ::close(out[0]);
    int status = 0;
    run.ok = spawned && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
             WEXITSTATUS(status) <= 1; // grep exits 1 when it finds nothing
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

// The lines of a process's output, without the CR the card file's lines
// end in (grep writes the lines as the file has them).
std::vector<std::string_view> OutputLines(std::string_view out)
{
    std::vector<std::string_view> lines;
    while (!out.empty()) {
        const std::size_t end = std::min(out.find('\n'), out.size());
        std::string_view line = out.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        out.remove_prefix(std::min(end + 1, out.size()));
    }
    return lines;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int Main(const char* probe)
{
    SyntheticCardFolders files("qnd_process_bench_");
    const std::string dir = files.Dir(kCards);
    const std::string file = dir + kCardFileName;
    std::printf("whole processes over %zu cards, on %zu cores (%s); Quendle's pool of %zu threads; "
                "medians of %d rounds\n",
                kCards, UsableCores(), CoreList().c_str(),
                std::min(UsableCores(), WorkerPool::kMostThreads), kRounds);
    std::printf("%-22s %8s %12s %12s %8s\n", "kind", "lines", "quendle ms", "grep ms", "ratio");
    std::vector<std::pair<std::string, double>> ratios;
    for (const Kind& kind : kKinds) {
        const std::string keyword = FromUtf8(kind.utf8).value();
        const std::vector<std::string> ours{probe, dir, keyword};
        const std::vector<std::string> peer{"grep", "-F", "-i", "--", ToKatakana(keyword), file};
        const Run first = RunProcess(ours, {});
        const Run peerFirst = RunProcess(peer, {kPeerLocale});
        if (!first.ok || !peerFirst.ok) {
            std::printf("%-22s a process failed: not timed\n", kind.label);
            continue;
        }
        const auto lines = OutputLines(first.out);
        if (lines != OutputLines(peerFirst.out)) {
            std::printf("%-22s grep gives other lines (%zu against %zu): not timed\n", kind.label,
                        OutputLines(peerFirst.out).size(), lines.size());
            continue;
        }
        std::vector<double> quendle, grep;
        for (int round = 0; round < kRounds; ++round) {
            quendle.push_back(RunProcess(ours, {}).seconds);
            grep.push_back(RunProcess(peer, {kPeerLocale}).seconds);
        }
        const double q = Median(quendle) * 1e3;
        const double g = Median(grep) * 1e3;
        std::printf("%-22s %8zu %12.1f %12.1f %8.2f\n", kind.label, lines.size(), q, g, q / g);
        if (kind.target)
            ratios.emplace_back(kind.label, q / g);
    }
    std::printf("\ntargets (on %zu cores)\n", UsableCores());
    for (const auto& [label, ratio] : ratios)
        std::printf("  %-72s %8.2f  <= %-5.2f %s\n",
                    ("whole process / grep -F -i under ja_JP.SJIS, " + std::to_string(kCards) +
                     " cards, " + label)
                        .c_str(),
                    ratio, 1.0, ratio <= 1.0 ? "met" : "NOT MET");
    return 0;
}

} // namespace
} // namespace qnd::bench

int main(int argc, char** argv)
{
    // The card file alone, into a folder of its own, for timing by hand.
    if (argc == 3 && std::string(argv[1]) == "--write-cards") {
        qnd::bench::MakeSyntheticCards(qnd::bench::kCards)
            .SaveToFile(std::string(argv[2]) + "/" + qnd::kCardFileName);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: process_bench PATH/TO/search_probe\n"
                             "       process_bench --write-cards FOLDER\n");
        return 2;
    }
    return qnd::bench::Main(argv[1]);
}
