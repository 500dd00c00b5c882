// The composing stage passes on text that is already composed as it is and works on the rest:
// whatever the mix, what comes out is utf8proc's NFC of the whole text.
#include "render/nfc_stage.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <cstdlib>
#include <random>
#include <string>

#include "codes/utf8.h"

namespace kitvu {
namespace {

class Recorder : public CharacterSink {
  public:
    void character(char32_t c) override { utf8::append(text, c); }
    void invalidByte(std::uint8_t) override { text += "?"; }
    void lineEnd() override { text += "\n"; }
    void textEnd() override {}
    std::string text;
};

std::string nfcOf(const std::string& text) {
    utf8proc_uint8_t* made = utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(text.c_str()));
    std::string composed(reinterpret_cast<const char*>(made));
    std::free(made);
    return composed;
}

TEST(NfcStage, EveryMixOfComposedAndDecomposedTextComesOutAsItsNfc) {
    // Starters that compose or not, marks of several classes, Hangul syllables with and
    // without a final, conjoining jamo, kana and their voicing mark, singletons.
    const std::u32string alphabet =
        U"\u4E2D\u6587a e\u00E9\u0301\u0308\u0323\u031B\uAC00\uAC01\uD7A3\u1100\u1161\u11A8"
        U"\u304B\u3099\u30CF\u309A\uF900\u212B\u1E0B\u0041\u030A";
    std::mt19937 random(3);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int length = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < length; ++i) {
            utf8::append(text, alphabet[random() % alphabet.size()]);
        }
        Recorder recorder;
        NfcStage stage(recorder);
        std::string_view rest = text;
        while (!rest.empty()) {
            const utf8::Decoded d = utf8::decodeFirst(rest);
            stage.character(d.character);
            rest.remove_prefix(d.length);
        }
        stage.textEnd();
        ASSERT_EQ(recorder.text, nfcOf(text)) << "round " << round;
    }
}

TEST(NfcStage, TheIdeographsItPassesOnUnlookedAreStartersThatNeitherComposeNorDecompose) {
    for (char32_t c = 0x3400; c <= 0x9FFF; ++c) {
        if (!unifiedIdeograph(c)) {
            continue;
        }
        SCOPED_TRACE(static_cast<unsigned>(c));
        const utf8proc_property_t* p = utf8proc_get_property(static_cast<utf8proc_int32_t>(c));
        ASSERT_EQ(p->combining_class, 0);
        ASSERT_EQ(p->comb_index, UINT16_MAX);
        ASSERT_EQ(p->decomp_seqindex, UINT16_MAX);
    }
}

}  // namespace
}  // namespace kitvu
