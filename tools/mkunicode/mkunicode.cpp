// Writes the character widths and kinds that src/codes/character_width.h gives, as utf8proc's
// Unicode data says them, into a C++ table of ranges: the browser build, which cannot link
// utf8proc, compiles this table in its place, so that the page measures characters exactly as
// the program does. Usage: mkunicode OUT.cpp
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "codes/character_width.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: mkunicode OUT.cpp\n";
        return 2;
    }
    std::string ranges;
    int count = 0;
    int lastWidth = -1;
    int lastKind = -1;
    char line[96];
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const int width = kitvu::characterColumns(c);
        const int kind = static_cast<int>(kitvu::characterKind(c));
        if (width != lastWidth || kind != lastKind) {
            std::snprintf(line, sizeof line, "    {0x%X, %d, %d},\n", static_cast<unsigned>(c),
                          width, kind);
            ranges += line;
            ++count;
            lastWidth = width;
            lastKind = kind;
        }
    }
    const std::string temporary = std::string(argv[1]) + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "// Made by tools/mkunicode from utf8proc's Unicode data; do not edit.\n"
            << "#include \"codes/character_table_data.h\"\n\n"
            << "namespace kitvu::character_table {\n\n"
            << "const Range ranges[] = {\n"
            << ranges << "};\n"
            << "const unsigned rangeCount = " << count << ";\n\n"
            << "}  // namespace kitvu::character_table\n";
        if (!out) {
            std::cerr << "mkunicode: " << temporary << ": cannot be written\n";
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[1]) != 0) {
        std::cerr << "mkunicode: " << argv[1] << ": cannot be put in place\n";
        return 1;
    }
    return 0;
}
