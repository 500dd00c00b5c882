#include "platform/typefaces/freetype_source.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "font/glyph_cells.h"
#include "platform/posix/font_file.h"

#include FT_OUTLINE_H

namespace kitvu {

namespace {

// The ideograph whose box every CJK design fills much alike: the baseline is put where it fits.
constexpr char32_t referenceIdeograph = U'\u4E2D';  // 中

// Below this size an outline's thinnest strokes are narrower than a pixel, and in one bit they
// fall between the pixels' centres and break into specks (AR PL UKai's at 12 to 16 px). Grown
// by 3 % of the em (0.36 px at 12) after hinting, they keep their strokes and their counters
// open, with fewer breaks than grey levels cut at a quarter and without their filled 2 x 2
// blocks (the stroke test counts the pieces of ink against a drawing at 64 px). More growth
// would fill Song's counters at 14 and 16, where its hinting makes stems two pixels wide.
constexpr int smallestPlainSize = 20;

int strikeIndex(FT_Face face, int size) {
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        if (strikePixels(face->available_sizes[i]) == size) {
            return i;
        }
    }
    return -1;
}

}  // namespace

int strikePixels(const FT_Bitmap_Size& strike) {
    const FT_Pos pixels = (strike.y_ppem + 32) / 64;
    return pixels >= 0 && pixels <= std::numeric_limits<int>::max() ? static_cast<int>(pixels) : 0;
}

std::unique_ptr<FontFace> FontFace::open(std::shared_ptr<FreeTypeLibrary> library,
                                         const std::string& file, int index, std::string& problem) {
    // Opened and mapped by us, never by FreeType, so that a FIFO or a device is refused at
    // once rather than waited on or read without end.
    std::optional<MappedFile> mapping = mapFontFile(file, problem);
    if (!mapping) {
        return nullptr;
    }
    const FontFace unopened(nullptr, std::make_shared<const MappedFile>(std::move(*mapping)), file,
                            0, nullptr);
    if (library == nullptr || library->handle() == nullptr) {
        problem = "FreeType cannot start";
        return nullptr;
    }
    std::unique_ptr<FontFace> face = unopened.another(std::move(library), index);
    if (face == nullptr) {
        problem = "not a font file that FreeType can read";
    }
    return face;
}

std::unique_ptr<FontFace> FontFace::another(std::shared_ptr<FreeTypeLibrary> library,
                                            int index) const {
    FT_Face face = nullptr;
    const std::span<const std::uint8_t> bytes = bytes_->bytes();
    if (bytes.empty() ||
        FT_New_Memory_Face(library->handle(), bytes.data(), static_cast<FT_Long>(bytes.size()),
                           index, &face) != 0) {
        return nullptr;
    }
    return std::unique_ptr<FontFace>(new FontFace(std::move(library), bytes_, file_, index, face));
}

FontFace::~FontFace() {
    // Null for the object open() starts from. The face is closed here in the body, before the
    // members, the bytes among them, are released.
    if (face_ != nullptr) {
        FT_Done_Face(face_);
    }
}

std::unique_ptr<FreeTypeSource> FreeTypeSource::open(std::shared_ptr<FreeTypeLibrary> library,
                                                     const std::string& file, int index,
                                                     int drawSize, Cells cells,
                                                     std::string& problem) {
    std::unique_ptr<FontFace> face = FontFace::open(std::move(library), file, index, problem);
    return face != nullptr ? open(std::move(face), drawSize, cells, problem) : nullptr;
}

std::unique_ptr<FreeTypeSource> FreeTypeSource::open(std::unique_ptr<FontFace> face, int drawSize,
                                                     Cells cells, std::string& problem) {
    std::unique_ptr<FreeTypeSource> source = sized(std::move(face), drawSize, problem);
    if (source == nullptr) {
        return nullptr;
    }
    // A height above zero means the caller has settled the cells, as for a fallback that must line
    // up with another typeface; otherwise they are measured.
    if (cells.height > 0) {
        source->cells_ = cells;
        return source;
    }
    const Cells own = source->ownCells();
    // From rows at the drawing size to rows at the cell's size, rounded to the nearest: 17 rows
    // drawn at 16 for a cell of 24 give (17 * 24 + 8) / 16 = 26.
    auto scaled = [&](int rows) { return (rows * cells.size + drawSize / 2) / drawSize; };
    source->cells_ = {cells.size, scaled(own.height), scaled(own.baseline)};
    return source;
}

// Sets the face to the size but leaves the cells unset; both open() and copy() fill them in
// afterwards.
std::unique_ptr<FreeTypeSource> FreeTypeSource::sized(std::unique_ptr<FontFace> opened,
                                                      int drawSize, std::string& problem) {
    FT_Face face = opened->handle();
    const int strike = strikeIndex(face, drawSize);
    bool sized = false;
    if (FT_IS_SCALABLE(face)) {
        // A strike of the same size is used for the glyphs it holds, the outline for the rest.
        sized = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(drawSize)) == 0;
    } else if (strike >= 0) {
        sized = FT_Select_Size(face, strike) == 0;
    }
    if (!sized) {
        problem = "has no " + std::to_string(drawSize) + "-pixel glyphs";
        return nullptr;
    }
    // The face pointer stays good after the move, which passes on ownership and leaves the face
    // where it is.
    std::unique_ptr<FreeTypeSource> source(new FreeTypeSource(std::move(opened), drawSize));
    source->strike_ = strike >= 0;
    return source;
}

std::unique_ptr<FreeTypeSource> FreeTypeSource::copy(
    std::shared_ptr<FreeTypeLibrary> library) const {
    std::unique_ptr<FontFace> face = fontFace_->another(std::move(library), fontFace_->index());
    if (face == nullptr) {
        return nullptr;
    }
    std::string ignored;
    // By way of sized() rather than open(), so the cells are taken over as they are and nothing is
    // measured again.
    std::unique_ptr<FreeTypeSource> other = sized(std::move(face), drawSize_, ignored);
    if (other != nullptr) {
        other->cells_ = cells_;
    }
    return other;
}

bool FreeTypeSource::loaded(FT_UInt index) const {
    if (index == 0 || FT_Load_Glyph(face_, index, FT_LOAD_TARGET_MONO) != 0) {
        return false;
    }
    FT_GlyphSlot slot = face_->glyph;
    if (slot->format == FT_GLYPH_FORMAT_BITMAP) {
        return true;  // its pixels are the file's own, already read
    }
    // An outline that reaches far beyond its cell would be rasterised whole (FreeType allows
    // bitmaps of 32,767 pixels a side) only to be cut: such a glyph is not drawn.
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_BBox box{};
        FT_Outline_Get_CBox(&slot->outline, &box);
        const FT_Pos reach = static_cast<FT_Pos>(glyphReach * drawSize_) * 64;
        if (box.xMin < -reach || box.xMax > reach || box.yMin < -reach || box.yMax > reach) {
            return false;
        }
        if (drawSize_ < smallestPlainSize &&
            FT_Outline_Embolden(&slot->outline, drawSize_ * 64 * 3 / 100) != 0) {
            return false;
        }
    }
    return FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0;
}

FreeTypeSource::Cells FreeTypeSource::ownCells() const {
    // The baseline an eighth of the em above the bottom, moved so that 中 fits whole, and the
    // cell made taller where the descenders reach below it (Noto CJK's do, by about a tenth
    // of the em).
    Cells own{drawSize_, drawSize_, cellBaseline(drawSize_)};
    auto measure = [this](char32_t c, int& top, int& depth) {
        if (!loaded(FT_Get_Char_Index(face_, c)) || face_->glyph->bitmap.rows == 0) {
            return false;
        }
        top = face_->glyph->bitmap_top;
        depth = static_cast<int>(face_->glyph->bitmap.rows) - top;
        return top <= drawSize_ && depth < drawSize_;
    };
    // A face without ideographs keeps room for those of its fallbacks, as high as the em's.
    int ideographTop = own.baseline;
    int depth = 0;
    int deepest = 0;
    if (measure(referenceIdeograph, ideographTop, depth)) {
        deepest = depth;
        if (ideographTop > own.baseline) {
            own.baseline = ideographTop;
        } else if (own.baseline + depth > own.height) {
            own.baseline = std::max(ideographTop, own.height - depth);
        }
    }
    for (const char32_t c : {U'g', U'j', U'p', U'q', U'y'}) {
        int top = 0;
        if (measure(c, top, depth)) {
            deepest = std::max(deepest, depth);
        }
    }
    if (own.baseline + deepest > own.height) {
        own.baseline = std::max(ideographTop, own.height - deepest);
        own.height = std::max(own.height, own.baseline + deepest);
    }
    return own;
}

bool FreeTypeSource::holds(char32_t c) const {
    return FT_Get_Char_Index(face_, c) != 0;
}

std::string FreeTypeSource::family() const {
    return face_->family_name != nullptr ? face_->family_name : "";
}

bool FreeTypeSource::holdsCjk() const {
    // One character stands for each script, ideographs, hiragana and hangul, and any one of them
    // is enough.
    return holds(U'\u4E2D') || holds(U'\u3042') || holds(U'\uAC00');
}

bool FreeTypeSource::drawn(char32_t c, int height, int baseline, GlyphBitmap& out) const {
    if (!loaded(FT_Get_Char_Index(face_, c))) {
        return false;
    }
    FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        return false;  // colour bitmaps (emoji) are no one-bit glyph: a later source draws it
    }
    // A glyph of a BDF may claim a box and bring no bitmap: FreeType then gives no buffer.
    const int width = bitmap.buffer != nullptr ? static_cast<int>(bitmap.width) : 0;
    const int inkHeight = bitmap.buffer != nullptr ? static_cast<int>(bitmap.rows) : 0;
    const std::uint8_t* ink = bitmap.buffer;
    int pitch = bitmap.pitch;
    std::vector<std::uint8_t> packed;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && width > 0 && inkHeight > 0) {
        // A strike of grey levels: ink where at least half.
        pitch = (width + 7) / 8;
        packed.assign(static_cast<std::size_t>(pitch * inkHeight), 0);
        for (int y = 0; y < inkHeight; ++y) {
            for (int x = 0; x < width; ++x) {
                if (bitmap.buffer[y * bitmap.pitch + x] >= 128) {
                    packed[static_cast<std::size_t>(y * pitch + x / 8)] |=
                        static_cast<std::uint8_t>(0x80 >> (x % 8));
                }
            }
        }
        ink = packed.data();
    }
    // A font may give any advance (a BDF's DWIDTH of two thousand million): a cell is at most
    // glyphReach ems wide, so that no glyph costs more than that many cells of pixels.
    const int advance = static_cast<int>(
        std::clamp<FT_Pos>((slot->advance.x + 32) >> 6, 0, glyphReach * drawSize_));
    out = placeGlyph(ink, width, inkHeight, pitch, slot->bitmap_left, slot->bitmap_top, advance,
                     height, baseline);
    return true;
}

bool FreeTypeSource::glyph(char32_t c, GlyphBitmap& out) const {
    if (cells_.size == drawSize_) {
        return drawn(c, cells_.height, cells_.baseline, out);
    }
    // Drawn at the strike's size in a cell of the same proportion, then scaled.
    auto atDrawSize = [&](int rows) { return (rows * drawSize_ + cells_.size / 2) / cells_.size; };
    GlyphBitmap cell;
    // The reverse of the scaling in open(): a height of 26 in a cell of 24 becomes (26 * 16 + 12)
    // / 24 = 17 rows at drawing size 16.
    if (!drawn(c, atDrawSize(cells_.height), atDrawSize(cells_.baseline), cell)) {
        return false;
    }
    // The whole cell is scaled, empty rows included, so the baseline moves in proportion with the
    // ink.
    out = scaledCell(cell, cells_.height);
    return true;
}

}  // namespace kitvu
