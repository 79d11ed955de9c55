// One card shown in the main window, offscreen, as a click on its row
// shows it, up to its text laid out and the window painted: the card split,
// the card panel and the card text view. The cards are the ones that froze the text
// view before its text was capped: one field of 100 KB, 300 KB and 10 MB of
// letters without a break (as the description, and 10 MB as the name too),
// and 10,000 and 100,000 ability lines; beside them an ordinary card. The
// target is 50 ms for any card.
#include <carddata/carddata.h>
#include <main_window/card_text_view.h>
#include <main_window/keyword_box.h>
#include <main_window/main_window.h>
#include <text/commatext.h>
#include <text/cp932.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace qnd::bench {
namespace {

// Every card line holds this word, and the keyword finds it.
constexpr const char* kMarker = "zqx";

enum class Kind { Ordinary, LongDescription, LongName, Abilities };

struct CardCase {
    const char* name;
    Kind kind;
    std::size_t size; // bytes of the long field, or ability lines
};

const CardCase kCases[] = {
    {"ordinary", Kind::Ordinary, 0},
    {"description_100KB", Kind::LongDescription, 100 * 1000},
    {"description_300KB", Kind::LongDescription, 300 * 1000},
    {"description_10MB", Kind::LongDescription, 10 * 1000 * 1000},
    {"name_10MB", Kind::LongName, 10 * 1000 * 1000},
    {"abilities_10000", Kind::Abilities, 10000},
    {"abilities_100000", Kind::Abilities, 100000},
};

std::string CardLine(const CardCase& c)
{
    Fields fields = {"1", "3", "2",  kMarker, "Plain Name", "y", "R1",    "3",         "RG",
                     "G", "B", "10", "20",    "30",         "2", "Human", "Plain text"};
    if (c.kind == Kind::LongDescription)
        fields[16] = std::string(c.size, 'a');
    if (c.kind == Kind::LongName)
        fields[4] = std::string(c.size, 'a');
    const std::string plus = "\x81\x7B"; // ＋
    fields.push_back(plus + "Strike");
    if (c.kind == Kind::Abilities)
        for (std::size_t i = 1; i < c.size; ++i)
            fields.push_back(plus + "Ability " + std::to_string(i));
    return JoinFields(fields);
}

// One AppDir per case with the sample explanations, made once per run.
class CardFolders {
public:
    CardFolders()
    {
        char pattern[] = "/tmp/qnd_card_text_bench_XXXXXX";
        root_ = ::mkdtemp(pattern);
    }
    ~CardFolders() { std::filesystem::remove_all(root_); }

    std::string Dir(const CardCase& c)
    {
        const std::filesystem::path dir = root_ / c.name;
        if (std::filesystem::create_directory(dir)) {
            LineList cards;
            cards.Add(CardLine(c));
            cards.SaveToFile((dir / kCardFileName).string());
            LineList settings;
            settings.Add("[qnd]");
            settings.Add("OnlineUpdate=0");
            settings.SaveToFile((dir / "qnd.ini").string());
            std::filesystem::copy_file(std::string(QUENDLE_SAMPLE_DIR) + kExplanationFileName,
                                       dir / kExplanationFileName);
        }
        return dir.string() + "/";
    }

private:
    std::filesystem::path root_;
};

// Each case's window, made at its first run; all are closed before the
// application goes, since a widget outliving it crashes at exit.
std::map<const CardCase*, std::unique_ptr<MainWindow>>& Windows()
{
    static std::map<const CardCase*, std::unique_ptr<MainWindow>> windows;
    return windows;
}

MainWindow& Window(const CardCase& c)
{
    static CardFolders folders;
    auto& window = Windows()[&c];
    if (!window) {
        window = std::make_unique<MainWindow>(folders.Dir(c));
        window->show();
    }
    return *window;
}

// The card shown again from the grid's first row, as a click on it does:
// the card split, the panel drawn and the text view refilled, laid out and
// painted as the screen would show them. The keystroke that found the card
// (a search over its line) is made once before.
void BM_ShowCard(benchmark::State& state, const CardCase* c)
{
    MainWindow& window = Window(*c);
    window.keywordBox()->setText(QString::fromLatin1(kMarker));
    CardTextView& view = *window.cardTextView();
    for (auto _ : state) {
        window.showCard(0);
        benchmark::DoNotOptimize(view.grab());
        benchmark::DoNotOptimize(window.grab());
    }
    state.counters["text_lines"] = view.document()->blockCount();
}

} // namespace
} // namespace qnd::bench

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    for (const qnd::bench::CardCase& c : qnd::bench::kCases)
        benchmark::RegisterBenchmark((std::string("BM_ShowCard/") + c.name).c_str(),
                                     qnd::bench::BM_ShowCard, &c)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5)
            ->Repetitions(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    qnd::bench::Windows().clear();
    return 0;
}
