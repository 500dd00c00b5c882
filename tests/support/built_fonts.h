// kitvu.fnt and the glyph data of the build, as `kitvu render` draws with them (without OpenCC:
// the faces convert through the font, one character at a time), for tests of the renderer.
#pragma once

#include <string>
#include <string_view>

#include "render/text_renderer.h"

namespace kitvu::test {

const FontImage& builtFont();
const RenderFonts& builtRenderFonts();

// The whole text through a renderer over the built fonts, as renderText does over a font.
std::string renderWithBuiltFonts(std::string_view text, const RenderOptions& options);

}  // namespace kitvu::test
