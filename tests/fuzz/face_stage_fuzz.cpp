// The face stage's input: any bytes, decoded as the renderer decodes them, through each phrase
// face (the build's tables of OpenCC's simplified, Taiwan and Hong Kong configurations), cut
// into pieces anywhere. What comes out is what OpenCC itself makes of each run, character for
// character; the line ends and invalid bytes come out the same and in the same places as the
// text typed, and no ASCII character is lost, added or moved across them (no dictionary holds
// one); every character is a Unicode scalar value, and the text ends once.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_checks.h"
#include "render/face_stage.h"
#include "render/face_table.h"
#include "render/text_decoder.h"
#include "support/opencc_reference.h"

namespace {

// What reaches the glyph stage: the characters, and a mark for each other event. `ascii` keeps
// only the ASCII characters and the marks, to compare with the text as typed.
class Recorder final : public kitvu::CharacterSink {
  public:
    void character(char32_t c) override {
        kitvu::fuzz::check(!ended, "nothing comes after the text's end");
        kitvu::fuzz::check(c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF),
                           "a character is a Unicode scalar value");
        all.push_back(c);
        if (c < 0x80) {
            ascii.push_back(c);
        }
    }
    void invalidByte(std::uint8_t byte) override { mark(0x110000 + byte); }
    void lineEnd() override { mark(0x110100); }
    void textEnd() override {
        kitvu::fuzz::check(!ended, "the text ends once");
        ended = true;
    }

    std::u32string all;
    std::u32string ascii;
    bool ended = false;

  private:
    void mark(char32_t event) {
        kitvu::fuzz::check(!ended, "nothing comes after the text's end");
        all.push_back(event);
        ascii.push_back(event);
    }
};

// OpenCC itself behind the face stage's interface.
class OpenccConverter final : public kitvu::FaceConverter {
  public:
    explicit OpenccConverter(const char* name) : opencc_(name) {}
    std::string convert(const std::string& run) const override { return opencc_.convert(run); }

  private:
    kitvu::test::OpenccReference opencc_;
};

struct Face {
    std::unique_ptr<kitvu::FaceConverter> table;
    std::unique_ptr<kitvu::FaceConverter> opencc;
};

const std::vector<Face>& faces() {
    static const std::string bytes = [] {
        std::ifstream in(KITVU_FACE_TABLE, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    static const std::vector<Face> made = [] {
        std::string problem;
        const std::optional<kitvu::FaceTable> table = kitvu::FaceTable::open(
            {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, problem);
        kitvu::fuzz::check(table.has_value(), "the build's phrase tables open");
        std::vector<Face> faces;
        for (const char* name : {"t2s", "s2tw", "s2hk"}) {
            faces.push_back({table->converter(name), std::make_unique<OpenccConverter>(name)});
            kitvu::fuzz::check(faces.back().table != nullptr, "the tables hold each face");
        }
        return faces;
    }();
    return made;
}

Recorder through(const kitvu::FaceConverter* converter, std::string_view text, std::size_t piece) {
    Recorder recorder;
    kitvu::FaceStage stage(converter, recorder);
    kitvu::TextDecoder decoder(stage);
    for (std::size_t at = 0; at < text.size(); at += piece) {
        decoder.write(text.substr(at, piece));
    }
    decoder.finish();
    kitvu::fuzz::check(recorder.ended, "the text ends");
    return recorder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kitvu;
    if (size < 1) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t piece = 1 + data[0] % 61;
    const Recorder asTyped = through(nullptr, text, text.size() + 1);
    for (const Face& face : faces()) {
        const Recorder converted = through(face.table.get(), text, piece);
        fuzz::check(converted.ascii == asTyped.ascii,
                    "line ends, invalid bytes and ASCII come through the face as typed");
        fuzz::check(converted.all == through(face.opencc.get(), text, text.size() + 1).all,
                    "the tables give what OpenCC gives");
    }
    return 0;
}
