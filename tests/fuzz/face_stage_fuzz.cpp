// The face stage's input: any bytes, decoded as the renderer decodes them, through each face
// that converts phrases (OpenCC's simplified, traditional and Hong Kong forms), cut into pieces
// anywhere. Against the same bytes as typed: the line ends and invalid bytes come out the same
// and in the same places, no ASCII character is lost, added or moved across them (no
// dictionary holds one), every character is a Unicode scalar value, and the text ends once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/opencc_faces.h"
#include "fuzz_checks.h"
#include "render/face_stage.h"
#include "render/text_decoder.h"

namespace {

// What reaches the glyph stage, as the fuzzer compares it: the ASCII characters and every
// other event as they come, and the rest only checked.
class Recorder final : public kitvu::CharacterSink {
  public:
    void character(char32_t c) override {
        kitvu::fuzz::check(!ended, "nothing comes after the text's end");
        kitvu::fuzz::check(c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF),
                           "a character is a Unicode scalar value");
        if (c < 0x80) {
            events.push_back(static_cast<char32_t>(c));
        }
    }
    void invalidByte(std::uint8_t byte) override {
        kitvu::fuzz::check(!ended, "nothing comes after the text's end");
        events.push_back(0x110000 + byte);
    }
    void lineEnd() override {
        kitvu::fuzz::check(!ended, "nothing comes after the text's end");
        events.push_back(0x110100);
    }
    void textEnd() override {
        kitvu::fuzz::check(!ended, "the text ends once");
        ended = true;
    }

    std::vector<char32_t> events;
    bool ended = false;
};

const kitvu::FaceConverter* converter(kitvu::FaceChoice face) {
    struct Opened {
        std::unique_ptr<kitvu::FaceConverter> simplified, traditional, hongkong;
    };
    static const Opened opened = [] {
        std::string problem;
        Opened made;
        made.simplified = kitvu::openFaceConverter(kitvu::FaceChoice::simplified, problem);
        made.traditional = kitvu::openFaceConverter(kitvu::FaceChoice::traditional, problem);
        made.hongkong = kitvu::openFaceConverter(kitvu::FaceChoice::hongkong, problem);
        kitvu::fuzz::check(problem.empty() && made.simplified && made.traditional && made.hongkong,
                           "OpenCC's faces open");
        return made;
    }();
    switch (face) {
        case kitvu::FaceChoice::simplified:
            return opened.simplified.get();
        case kitvu::FaceChoice::traditional:
            return opened.traditional.get();
        default:
            return opened.hongkong.get();
    }
}

std::vector<char32_t> through(const kitvu::FaceConverter* faces, std::string_view text,
                              std::size_t piece) {
    Recorder recorder;
    kitvu::FaceStage stage(faces, recorder);
    kitvu::TextDecoder decoder(stage);
    for (std::size_t at = 0; at < text.size(); at += piece) {
        decoder.write(text.substr(at, piece));
    }
    decoder.finish();
    kitvu::fuzz::check(recorder.ended, "the text ends");
    return recorder.events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kitvu;
    if (size < 1) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t piece = 1 + data[0] % 61;
    const std::vector<char32_t> asTyped = through(nullptr, text, text.size() + 1);
    for (const FaceChoice face :
         {FaceChoice::simplified, FaceChoice::traditional, FaceChoice::hongkong}) {
        fuzz::check(through(converter(face), text, piece) == asTyped,
                    "line ends, invalid bytes and ASCII come through the face as typed");
    }
    return 0;
}
