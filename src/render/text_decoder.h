// The renderer's first stage: UTF-8 arriving in pieces cut anywhere (even inside a character)
// becomes characters, invalid bytes and line ends ('\n'; a '\r' is dropped).
#pragma once

#include <string>
#include <string_view>

#include "render/character_sink.h"

namespace kitvu {

class TextDecoder {
  public:
    explicit TextDecoder(CharacterSink& next) : next_(next) {}

    void write(std::string_view text);
    // A sequence cut off by the end of the text counts as one invalid byte.
    void finish();

  private:
    void decode(std::string_view text);

    CharacterSink& next_;
    std::string carry_;  // the start of a character cut off at the end of a piece
};

}  // namespace kitvu
