/*
 * Answers for a character in two ways that must agree: glyph copies the bitmap into the caller's
 * buffer, glyphInPlace points the view at the rows themselves. Both leave the decision to
 * chooseGlyph.
 */
#include "font/kitvu_font_source.h"

namespace kitvu {

bool KitvuFontSource::glyph(char32_t c, GlyphBitmap& out) const {
    const std::optional<GlyphChoice> choice = chooseGlyph(c, face_);
    if (!choice) {
        return false;
    }
    out.height = fontGlyphSize;
    // At 8 pixels wide a row is one byte, so fontGlyphSize zero bytes make the blank.
    if (choice->glyph == 0) {
        out.width = fontGlyphSize / 2;
        out.rows.assign(static_cast<std::size_t>(fontGlyphSize), 0);
        return true;
    }
    const std::uint8_t* record = glyphRecord(font_, choice->face, choice->glyph);
    out.width = fontGlyphSize;
    out.rows.assign(record, record + glyphRecordBytes);
    return true;
}

InPlace KitvuFontSource::glyphInPlace(char32_t c, GlyphView& view) const {
    // Static, because the view still points at these rows after the call.
    static constexpr std::uint8_t blankRows[fontGlyphSize] = {};
    const std::optional<GlyphChoice> choice = chooseGlyph(c, face_);
    if (!choice) {
        return InPlace::notHeld;
    }
    view.height = fontGlyphSize;
    if (choice->glyph == 0) {
        view.width = fontGlyphSize / 2;
        view.rows = blankRows;
        return InPlace::held;
    }
    view.width = fontGlyphSize;
    view.rows = glyphRecord(font_, choice->face, choice->glyph);
    return InPlace::held;
}

}  // namespace kitvu
