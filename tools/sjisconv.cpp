// qnd_sjisconv IN OUT: reads a UTF-8 text file and writes it as Shift-JIS
// with CR LF after every line. Fails, writing nothing, on a character that
// Shift-JIS cannot hold, so a typo in the sample sources stops the build.

#include "source_text.h"

#include <fileio/file_error.h>
#include <text/linelist.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qnd_sjisconv IN OUT\n");
        return 2;
    }
    std::string problem;
    auto sjis = qnd::ReadAsShiftJis(argv[1], qnd::SourceEncoding::Utf8, problem);
    if (!sjis) {
        std::fprintf(stderr, "qnd_sjisconv: %s\n", problem.c_str());
        return 1;
    }
    qnd::LineList lines;
    lines.LoadFromBytes(*sjis);
    try {
        lines.SaveToFile(argv[2]);
    } catch (const qnd::FileError& e) {
        std::fprintf(stderr, "qnd_sjisconv: %s\n", e.what());
        return 1;
    }
    return 0;
}
