// How the text stages of the renderer hand characters on: decode, then faces, then glyphs.
#pragma once

#include <cstdint>

namespace kitvu {

class CharacterSink {
  public:
    virtual ~CharacterSink() = default;
    virtual void character(char32_t c) = 0;
    // A byte that starts no valid UTF-8 sequence (or starts one the text cuts off).
    virtual void invalidByte(std::uint8_t byte) = 0;
    virtual void lineEnd() = 0;
    // The text is over: whatever a stage holds back goes on now.
    virtual void textEnd() = 0;
};

}  // namespace kitvu
