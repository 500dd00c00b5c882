// The table directory says "no strikes" only where FreeType would find none: a face without
// EBLC, CBLC, bloc or sbix, alone or in a collection; anything else is left to FreeType.
#include "platform/typefaces/strike_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/fake_host.h"
#include "support/test_fonts.h"

namespace kitvu {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds small font files byte by byte and asks mayEmbedStrikes() about each. face() makes an
// offset table and directory, collection() joins several of them under one header, and both append
// through the helpers here, which write numbers with the high byte first: 0x00010000 becomes 00 01
// 00 00. The test then writes each case to a file and compares the answer.
void put32(Bytes& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// Nothing is padded, so a tag must come with its four characters, as "CFF " does.
void putTag(Bytes& bytes, const std::string& tag) {
    bytes.insert(bytes.end(), tag.begin(), tag.end());
}

// A face's offset table and directory (the tables themselves are not needed to tell).
Bytes face(const std::string& version, const std::vector<std::string>& tables) {
    Bytes bytes;
    putTag(bytes, version);
    bytes.push_back(0);
    bytes.push_back(static_cast<std::uint8_t>(tables.size()));
    // With these six the header is 12 bytes, and each table adds 16: its tag and 12 zeros. Four
    // tables make 76 bytes.
    bytes.insert(bytes.end(), 6, 0);
    for (const std::string& table : tables) {
        putTag(bytes, table);
        bytes.insert(bytes.end(), 12, 0);
    }
    return bytes;
}

Bytes collection(const std::vector<Bytes>& faces) {
    Bytes bytes;
    putTag(bytes, "ttcf");
    put32(bytes, 0x00010000);
    put32(bytes, static_cast<std::uint32_t>(faces.size()));
    // Offsets count from the start of the file. For faces of 76 and 28 bytes the header takes 12 +
    // 8, so they lie at 20 and 96.
    std::uint32_t at = 12 + 4 * static_cast<std::uint32_t>(faces.size());
    for (const Bytes& one : faces) {
        put32(bytes, at);
        at += static_cast<std::uint32_t>(one.size());
    }
    for (const Bytes& one : faces) {
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

// Given as single characters, since a literal would end at its first zero byte.
const std::string truetype{'\0', '\1', '\0', '\0'};

TEST(StrikeTables, OnlyAFaceListingNoStrikeTableIsSaidToHaveNone) {
    const Bytes plain = face(truetype, {"cmap", "glyf", "head", "loca"});
    // The directory still announces four tables, but the last record has lost half of its 16
    // bytes.
    const Bytes cut(plain.begin(), plain.end() - 8);
    const struct {
        const char* name;
        Bytes bytes;
        // In FreeType's numbering the low 16 bits choose the face and the higher ones a named
        // instance, so 0x10001 is face 1.
        int index;
        bool may;
    } cases[] = {
        {"TrueType without strikes", plain, 0, false},
        {"CFF without strikes", face("OTTO", {"CFF ", "cmap"}), 0, false},
        {"EBLC", face(truetype, {"EBLC", "glyf"}), 0, true},
        {"CBLC", face("OTTO", {"CBLC", "cmap"}), 0, true},
        {"bloc", face("true", {"bloc", "cmap"}), 0, true},
        {"sbix", face(truetype, {"cmap", "sbix"}), 0, true},
        {"collection, face without", collection({plain, face(truetype, {"EBLC"})}), 0, false},
        {"collection, face with", collection({plain, face(truetype, {"EBLC"})}), 1, true},
        {"named instance of the face with", collection({plain, face(truetype, {"EBLC"})}), 0x10001,
         true},
        {"collection, no such face", collection({plain}), 1, true},
        {"directory cut short", cut, 0, true},
        {"another format", face("wOFF", {"cmap"}), 0, true},
        {"empty", {}, 0, true},
    };
    test::TemporaryFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the file of the last one, and the stream closes here, before the file
        // is read.
        std::ofstream("font").write(reinterpret_cast<const char*>(c.bytes.data()),
                                    static_cast<std::streamsize>(c.bytes.size()));
        EXPECT_EQ(mayEmbedStrikes("font", c.index), c.may);
    }
    // A file that cannot be opened is no proof of a face without strikes.
    EXPECT_TRUE(mayEmbedStrikes("missing", 0));
}

TEST(StrikeTables, InstalledFontsAsFreeTypeSeesThem) {
    EXPECT_TRUE(mayEmbedStrikes(test::umingFile, 0));  // its 11 to 16 px bitmaps
    EXPECT_FALSE(mayEmbedStrikes(test::ukaiFile, 0));
    EXPECT_FALSE(mayEmbedStrikes(test::dejaVuFile, 0));
    EXPECT_TRUE(mayEmbedStrikes(test::wenQuanYi12File, 0));  // no table font: FreeType's to say
}

}  // namespace
}  // namespace kitvu
