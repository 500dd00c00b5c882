// Packs kitvu.fnt for the page: "mkpagefont kitvu.fnt OUT" writes the same bytes in an order that
// compresses to two thirds of the font's own gzip. Most records of the traditional face equal
// the simplified face's record at the same place; the pack keeps those once, and as a glyph's
// left and right halves are alike from record to record, it stores the left bytes of every row,
// then the right bytes. The page unpacks it (unpackKitvuFont in kitvu_font_pack.js) into the
// very bytes of kitvu.fnt before the program starts.
//
// The pack: "KVFP1\n", a bit per record of the traditional face (least significant bit first,
// set: the record is the simplified one's), the records kept (the simplified face, then the
// traditional records that differ, in order): the even bytes of all of them, then the odd
// bytes; last, the title text that follows the faces in kitvu.fnt.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "font/font_layout.h"

namespace {

constexpr char magic[] = "KVFP1\n";

std::string pack(const std::string& font) {
    using kitvu::faceSize;
    using kitvu::glyphRecordBytes;
    using kitvu::glyphRecordsPerFace;
    const std::string simplified = font.substr(0, faceSize);
    const std::string traditional = font.substr(faceSize, faceSize);
    std::string same((glyphRecordsPerFace + 7) / 8, '\0');
    std::string kept = simplified;
    for (int record = 0; record < glyphRecordsPerFace; ++record) {
        const std::size_t at = static_cast<std::size_t>(record) * glyphRecordBytes;
        if (simplified.compare(at, glyphRecordBytes, traditional, at, glyphRecordBytes) == 0) {
            same[static_cast<std::size_t>(record / 8)] |= static_cast<char>(1 << (record % 8));
        } else {
            kept.append(traditional, at, glyphRecordBytes);
        }
    }
    std::string out = magic;
    out += same;
    for (int half = 0; half < 2; ++half) {
        for (std::size_t i = static_cast<std::size_t>(half); i < kept.size(); i += 2) {
            out += kept[i];
        }
    }
    return out + font.substr(2 * faceSize);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mkpagefont kitvu.fnt OUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string font{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in || font.size() <= static_cast<std::size_t>(2 * kitvu::faceSize)) {
        std::cerr << "mkpagefont: " << argv[1] << ": not a whole kitvu.fnt\n";
        return 1;
    }
    const std::string temporary = std::string(argv[2]) + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        const std::string packed = pack(font);
        out.write(packed.data(), static_cast<std::streamsize>(packed.size()));
        if (!out.flush()) {
            std::cerr << "mkpagefont: " << temporary << ": cannot be written\n";
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[2]) != 0) {
        std::cerr << "mkpagefont: " << argv[2] << ": cannot be put in place\n";
        return 1;
    }
    return 0;
}
