// Makes one thumbnail in a process of its own and reports what it gave and the process's peak
// memory, for tests that bound the memory a picture may take:
//   thumbnail_probe PICTURE LONG_SIDE [OUTPUT.jpg]
// prints one line: "made" or "failed", a tab, the warning or error text, a tab, the peak resident
// memory in KB.

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "imaging/thumbnail_maker.h"
#include "imaging/vips_runtime.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: thumbnail_probe PICTURE LONG_SIDE [OUTPUT.jpg]\n");
        return 2;
    }
    quillaby::imaging::setVipsProgramName(argv[0]);
    const quillaby::imaging::EncodedPicture picture =
        quillaby::imaging::ThumbnailMaker().make(argv[1], std::stoi(argv[2]));
    if (argc > 3 && picture.ok()) {
        std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(picture.jpeg.data()),
                  static_cast<std::streamsize>(picture.jpeg.size()));
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%s\t%s\t%ld\n", picture.ok() ? "made" : "failed",
                picture.ok() ? picture.warning.c_str() : picture.error.c_str(), usage.ru_maxrss);
    return 0;
}
