// The face stage hands a converter whole runs of text and passes on what it gives back: a run
// ends at a line end, an invalid byte, a NUL and the end of the text, and whatever ends a run
// goes on as typed, in its place.
#include "render/face_stage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codes/utf8.h"
#include "render/text_decoder.h"

namespace kitvu {
namespace {

using namespace std::string_literals;

class Recorder : public CharacterSink {
  public:
    void character(char32_t c) override {
        if (c == 0) {
            text += "<NUL>";
        } else {
            utf8::append(text, c);
        }
    }
    void invalidByte(std::uint8_t) override { text += "?"; }
    void lineEnd() override { text += "\n"; }
    void textEnd() override { text += "<end>"; }
    std::string text;
};

// Brackets each run, and reads it as a C string, as OpenCC's C interface does.
class BracketingConverter : public FaceConverter {
  public:
    std::string convert(const std::string& run) const override {
        return "[" + std::string(run.c_str()) + "]";
    }
};

TEST(FaceStage, RunsEndAtLineEndsInvalidBytesAndNulsWhichGoOnAsTyped) {
    struct Case {
        std::string typed;
        std::string shown;
    };
    const Case cases[] = {
        {"头发 发现", "[头发 发现]<end>"},
        {"头发\n发现\n", "[头发]\n[发现]\n<end>"},
        {"头\xFF发", "[头]?[发]<end>"},
        {"ab\0cd\0\0为"s, "[ab]<NUL>[cd]<NUL><NUL>[为]<end>"},
    };
    const BracketingConverter converter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Recorder recorder;
        FaceStage stage(&converter, recorder);
        TextDecoder decoder(stage);
        decoder.write(c.typed);
        decoder.finish();
        EXPECT_EQ(recorder.text, c.shown);
    }
}

}  // namespace
}  // namespace kitvu
