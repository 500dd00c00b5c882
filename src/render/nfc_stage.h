// Part of decoding: the text in Unicode's composed form (NFC), so that a character typed as a
// letter and its combining marks, or as Hangul jamo, is looked up as the one character a font
// holds. Characters are held back only while a later one could still compose with them:
// a run ends at the next character that starts a new cluster, at a line end, at an invalid
// byte and at the end of the text.
#pragma once

#include <vector>

#include "render/character_sink.h"

namespace kitvu {

// CJK Unified Ideographs and their Extension A: characters that normalisation never changes
// and that never compose with what comes before or after them.
constexpr bool unifiedIdeograph(char32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF);
}

class NfcStage final : public CharacterSink {
  public:
    explicit NfcStage(CharacterSink& next) : next_(next) {}

    void character(char32_t c) override;
    void invalidByte(std::uint8_t byte) override;
    void lineEnd() override;
    void textEnd() override;

  private:
    void flush();

    CharacterSink& next_;
    std::vector<char32_t> run_;
    bool runNeedsWork_ = false;  // the run holds something normalisation may change
};

}  // namespace kitvu
