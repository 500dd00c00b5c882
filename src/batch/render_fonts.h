// What `kitvu render` and `kitvu font` draw with, found and opened once: kitvu.fnt and the
// glyph data beside it mapped (only the glyphs a text uses are ever read), and the converter
// of a face that converts phrases (kitvu.faces, mapped too), opened only when that face is
// chosen.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "font/font_image.h"
#include "font/glyph_data.h"
#include "platform/posix/mapped_file.h"
#include "render/face_stage.h"
#include "render/text_renderer.h"

namespace kitvu {

// What a load could not do, for the caller to say: each line as `FILE: reason`.
struct FontsProblem {
    std::vector<std::string> passedOver;  // places of $KITVU_FONT passed over, said in any case
    std::string problem;                  // empty when the fonts were loaded
    std::string searchHelp;               // where fonts are looked for, when none was found
};

class LoadedFonts {
  public:
    // Says what is wrong on standard error (`kitvu: FILE: reason`) and gives nullopt when the
    // font, the glyph data or the face's converter cannot serve.
    static std::optional<LoadedFonts> load(const std::string& fontOption, FaceChoice face);
    // The same for a caller that says it itself; `programPath` is the file that the places
    // beside the program are found from (runningExecutable() for the program).
    static std::optional<LoadedFonts> load(const std::string& fontOption, FaceChoice face,
                                           const std::string& programPath, FontsProblem& problem);

    RenderFonts view() const;
    const FontImage& font() const { return font_; }
    const GlyphData* glyphData() const { return data_ ? &*data_ : nullptr; }
    const FaceConverter* faces() const { return faces_.get(); }

  private:
    LoadedFonts() = default;

    FontImage font_;
    // The mapping lives on the heap, so that the data that points into it survives a move.
    std::unique_ptr<MappedFile> mapping_;
    std::optional<GlyphData> data_;
    std::unique_ptr<FaceConverter> faces_;
};

}  // namespace kitvu
