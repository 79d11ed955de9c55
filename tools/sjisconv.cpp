// qnd_sjisconv IN OUT: reads a UTF-8 text file and writes it as Shift-JIS
// with CR LF after every line. Fails, writing nothing, on a character that
// Shift-JIS cannot hold, so a typo in the sample sources stops the build.

#include <carddata/cp932.h>
#include <carddata/linelist.h>
#include <fileio/file_error.h>
#include <fileio/whole_file.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qnd_sjisconv IN OUT\n");
        return 2;
    }
    auto utf8 = qnd::ReadWholeFile(argv[1]);
    if (!utf8) {
        std::fprintf(stderr, "qnd_sjisconv: cannot read %s\n", argv[1]);
        return 1;
    }
    auto sjis = qnd::FromUtf8(*utf8);
    if (!sjis) {
        std::fprintf(stderr, "qnd_sjisconv: %s holds a character Shift-JIS cannot hold\n", argv[1]);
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
