// The decoder reads well-formed three-byte sequences on a short path of its own: every
// three-byte lead with every second byte and the third bytes at the edges of their range must
// decode exactly as the strict codec reads them, whole or cut between two pieces.
#include "render/text_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "codes/utf8.h"

namespace kitvu {
namespace {

class Recorder : public CharacterSink {
  public:
    void character(char32_t c) override { events += "c" + std::to_string(c) + " "; }
    void invalidByte(std::uint8_t byte) override { events += "i" + std::to_string(byte) + " "; }
    void lineEnd() override { events += "n "; }
    void textEnd() override { events += "end"; }
    std::string events;
};

// What the strict codec makes of the whole text, one sequence at a time.
std::string strictly(std::string_view text) {
    Recorder expected;
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text[0]);
        if (byte == '\n' || byte == '\r') {
            if (byte == '\n') {
                expected.lineEnd();
            }
            text.remove_prefix(1);
            continue;
        }
        const utf8::Decoded d = utf8::decodeFirst(text);
        if (d.status == utf8::Status::ok) {
            expected.character(d.character);
        } else {
            expected.invalidByte(byte);  // a cut-off sequence at the end is one invalid byte
            if (d.status == utf8::Status::truncated) {
                break;
            }
        }
        text.remove_prefix(d.length);
    }
    expected.textEnd();
    return expected.events;
}

std::string decoded(std::string_view text, std::size_t cut) {
    Recorder recorder;
    TextDecoder decoder(recorder);
    decoder.write(text.substr(0, cut));
    decoder.write(text.substr(cut));
    decoder.finish();
    return recorder.events;
}

TEST(TextDecoder, ThreeByteSequencesDecodeAsTheStrictCodecReadsThem) {
    int mismatches = 0;
    for (unsigned lead = 0xE0; lead <= 0xEF; ++lead) {
        for (unsigned second = 0; second <= 0xFF; ++second) {
            for (const unsigned third : {0x41u, 0x7Fu, 0x80u, 0x9Fu, 0xA0u, 0xBFu, 0xC0u, 0xE4u}) {
                std::string text = "a";
                text += static_cast<char>(lead);
                text += static_cast<char>(second);
                text += static_cast<char>(third);
                text += "\xE4\xB8";  // the start of 中, cut off by the end
                const std::string expected = strictly(text);
                for (const std::size_t cut : {text.size(), std::size_t{2}, std::size_t{3}}) {
                    if (decoded(text, cut) != expected) {
                        ++mismatches;
                        ADD_FAILURE() << std::hex << lead << " " << second << " " << third
                                      << " cut at " << cut;
                    }
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace kitvu
