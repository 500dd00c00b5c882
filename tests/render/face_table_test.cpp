// The phrase faces' tables that the build made from OpenCC's data give, byte for byte, what
// OpenCC gives, and a damaged table is refused with what is wrong or, where only an entry is
// damaged, read without leaving the file. The sample (tests/data/faces/sample.txt) holds the
// lines of OpenCC's own test cases (the .in files of Debian's opencc source package, under the
// Apache License 2.0) and of poems of fortunes-zh's tang300 and song100; each face converts the
// lines, the lines as each face writes them, and random splices of pieces of both, so that
// phrases meet at every kind of boundary. bench/faces_vs_opencc.sh compares whole corpora.
#include "render/face_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "codes/utf8.h"
#include "support/fake_host.h"
#include "support/opencc_reference.h"

namespace kitvu {
namespace {

const std::vector<std::uint8_t>& builtTable() {
    static const std::vector<std::uint8_t> bytes = [] {
        const std::string read = test::readFile(KITVU_FACE_TABLE);
        return std::vector<std::uint8_t>(read.begin(), read.end());
    }();
    return bytes;
}

std::vector<std::string> sampleLines() {
    std::ifstream in(KITVU_TEST_DATA "/faces/sample.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The character boundaries of `text`, so that a splice cuts only between characters.
std::vector<std::size_t> boundaries(const std::string& text) {
    std::vector<std::size_t> at{0};
    for (std::size_t i = 1; i <= text.size(); ++i) {
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            at.push_back(i);
        }
    }
    return at;
}

const char* const faceNames[] = {"t2s", "s2tw", "s2hk"};

TEST(FaceTable, EveryFaceGivesWhatOpenccGivesOnItsOwnCasesPoemsAndSplicesOfThem) {
    std::string problem;
    const std::optional<FaceTable> table = FaceTable::open(builtTable(), problem);
    ASSERT_TRUE(table) << problem;
    std::vector<std::string> texts = sampleLines();
    ASSERT_GT(texts.size(), 600u);
    const std::size_t lines = texts.size();
    for (const char* name : faceNames) {
        const test::OpenccReference opencc(name);
        for (std::size_t i = 0; i < lines; ++i) {
            texts.push_back(opencc.convert(texts[i]));
        }
    }
    std::mt19937 random(29);
    for (int splice = 0; splice < 3000; ++splice) {
        std::string text;
        for (int piece = 1 + static_cast<int>(random() % 4); piece > 0; --piece) {
            const std::string& from = texts[random() % texts.size()];
            const std::vector<std::size_t> at = boundaries(from);
            std::size_t first = at[random() % at.size()];
            std::size_t last = at[random() % at.size()];
            if (first > last) {
                std::swap(first, last);
            }
            text += from.substr(first, last - first);
        }
        texts.push_back(text);
    }
    for (const char* name : faceNames) {
        SCOPED_TRACE(name);
        const test::OpenccReference opencc(name);
        const std::unique_ptr<FaceConverter> faces = table->converter(name);
        ASSERT_TRUE(faces);
        int differing = 0;
        for (const std::string& text : texts) {
            const std::string expected = opencc.convert(text);
            const std::string converted = faces->convert(text);
            if (converted != expected && ++differing <= 5) {
                ADD_FAILURE() << text << "\n  OpenCC: " << expected << "\n  table:  " << converted;
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

void putNumber(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint32_t numberAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);  // little-endian, as this machine
    return value;
}

TEST(FaceTable, ADamagedTableIsRefusedWithWhatIsWrong) {
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        std::string problem;
    };
    const std::size_t size = builtTable().size();
    const Case cases[] = {
        {"cut short", [](auto& b) { b.resize(1000); },
         "not a face table of kitvu (1000 bytes where its header says " + std::to_string(size) +
             ")"},
        {"empty", [](auto& b) { b.clear(); }, "not a face table of kitvu (no kitvu.faces header)"},
        {"another file", [](auto& b) { b[0] = 'K'; },
         "not a face table of kitvu (no kitvu.faces header)"},
        {"a directory past the end", [](auto& b) { putNumber(b, 12, 0x10000000); },
         "not a face table of kitvu (its directories leave the file)"},
        {"entries past the end",
         [](auto& b) { putNumber(b, numberAt(b, 20) + 4, static_cast<std::uint32_t>(b.size())); },
         "not a face table of kitvu (the entries of dictionary 0 leave the file)"},
        {"an index past the end",
         [](auto& b) { putNumber(b, numberAt(b, 20) + 12, static_cast<std::uint32_t>(b.size())); },
         "not a face table of kitvu (the index of dictionary 0 leaves the file)"},
        {"a recipe naming no dictionary",
         [](auto& b) { putNumber(b, numberAt(b, numberAt(b, 24) + 8) + 4, 99); },
         "not a face table of kitvu (the recipe of face t2s is not whole)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = builtTable();
        c.damage(bytes);
        std::string problem;
        EXPECT_FALSE(FaceTable::open(bytes, problem));
        EXPECT_EQ(problem, c.problem);
    }
}

TEST(FaceTable, EntriesThatPointOutsideTheFileReadAsEmptyAndTheRestStillConverts) {
    std::vector<std::uint8_t> bytes = builtTable();
    // Every entry of every dictionary points its key and value far past the end.
    for (std::uint32_t d = 0; d < numberAt(bytes, 12); ++d) {
        const std::size_t directory = numberAt(bytes, 20) + 16 * d;
        if (d % 2 == 1) {
            continue;  // every other dictionary stays whole
        }
        for (std::uint32_t e = 0; e < numberAt(bytes, directory); ++e) {
            const std::size_t entry = numberAt(bytes, directory + 4) + 12 * e;
            putNumber(bytes, entry, 0xFFFFFF00);
            putNumber(bytes, entry + 4, 0xFFFFFF00);
        }
    }
    std::string problem;
    const std::optional<FaceTable> table = FaceTable::open(bytes, problem);
    ASSERT_TRUE(table) << problem;
    for (const char* name : faceNames) {
        const std::string converted = table->converter(name)->convert("为什么頭髮 ok");
        EXPECT_TRUE(converted.ends_with(" ok")) << name << ": " << converted;
    }
}

}  // namespace
}  // namespace kitvu
