// The renderer's second stage: the text as the chosen face writes it. As typed, characters go
// on unchanged; a converter (OpenCC's phrase tables, for the simplified, traditional and Hong
// Kong faces) sees whole runs of text, so that a phrase converts as one: runs end at a line end,
// at an invalid byte, at a NUL (which goes on as typed) and at the end of the text.
#pragma once

#include <memory>
#include <string>

#include "render/character_sink.h"

namespace kitvu {

// Turns a run of text into the face's forms, UTF-8 in and out.
class FaceConverter {
  public:
    virtual ~FaceConverter() = default;
    virtual std::string convert(const std::string& run) const = 0;
};

class FaceStage final : public CharacterSink {
  public:
    // converter nullptr: characters go on as they come.
    FaceStage(const FaceConverter* converter, CharacterSink& next)
        : converter_(converter), next_(next) {}

    void character(char32_t c) override;
    void invalidByte(std::uint8_t byte) override;
    void lineEnd() override;
    void textEnd() override;

  private:
    void flush();

    const FaceConverter* converter_;
    CharacterSink& next_;
    std::string run_;  // UTF-8 of the run not yet converted
};

}  // namespace kitvu
