#include "render/face_stage.h"

#include "codes/utf8.h"

namespace kitvu {

namespace {

// A run this long is converted at the next character that no phrase goes through (a space or
// punctuation), so that one long line is converted piece by piece with flat memory.
constexpr std::size_t runLimit = 4096;

bool endsPhrases(char32_t c) {
    return c < 0x80 || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFF65);
}

}  // namespace

void FaceStage::character(char32_t c) {
    if (converter_ == nullptr) {
        next_.character(c);
        return;
    }
    if (c == 0) {
        // A converter reads its run as a C string: a NUL would end it there, and the run's
        // rest would be lost. It ends the run instead and goes on as typed.
        flush();
        next_.character(c);
        return;
    }
    utf8::append(run_, c);
    if (run_.size() >= runLimit && endsPhrases(c)) {
        flush();
    }
}

void FaceStage::invalidByte(std::uint8_t byte) {
    flush();
    next_.invalidByte(byte);
}

void FaceStage::lineEnd() {
    flush();
    next_.lineEnd();
}

void FaceStage::textEnd() {
    flush();
    next_.textEnd();
}

void FaceStage::flush() {
    if (run_.empty()) {
        return;
    }
    const std::string converted = converter_->convert(run_);
    run_.clear();
    std::string_view rest = converted;
    while (!rest.empty()) {
        const utf8::Decoded d = utf8::decodeFirst(rest);
        if (d.status != utf8::Status::ok) {
            next_.invalidByte(static_cast<unsigned char>(rest[0]));
            rest.remove_prefix(1);
            continue;
        }
        next_.character(d.character);
        rest.remove_prefix(d.length);
    }
}

}  // namespace kitvu
