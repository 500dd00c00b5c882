// Measures how each way of turning a CJK outline into one-bit pixels treats the strokes, so
// that the rule kitvu renders outlines by rests on figures rather than on taste:
//
//   kitvu_raster_measure [SIZE]... (default 12 16 24 32 48)
//
// For each font file below that is installed, each size and each mode, it rasterises 量書繁鬱中国
// and prints the ink (inked pixels) and the merge figure: solid 2 x 2 blocks per 100 inked
// pixels. A stroke one pixel wide has none; strokes that have run together into blots have
// many. Hand-made bitmaps (a strike of the font itself, Unifont) score about 0.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Mode {
    const char* name;
    FT_Int32 loadFlags;
    bool antiAliased;  // rendered in grey and cut at half
};

const Mode modes[] = {
    {"strike", FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME, false},
    {"mono-native", FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO, false},
    {"mono-auto", FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO | FT_LOAD_FORCE_AUTOHINT, false},
    {"mono-unhinted", FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING, false},
    {"aa-light-half", FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT, true},
};

struct FontFile {
    const char* label;
    const char* path;
    int index;
};

const FontFile fonts[] = {
    {"Unifont", "/usr/share/fonts/opentype/unifont/unifont.otf", 0},
    {"WenQuanYi Bitmap 12", "/usr/share/fonts/X11/misc/wenquanyi_9pt.pcf", 0},
    {"WenQuanYi Bitmap 16", "/usr/share/fonts/X11/misc/wenquanyi_12pt.pcf", 0},
    {"AR PL UMing CN", "/usr/share/fonts/truetype/arphic/uming.ttc", 0},
    {"AR PL UKai CN", "/usr/share/fonts/truetype/arphic/ukai.ttc", 0},
    {"WenQuanYi Zen Hei", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 0},
    {"Noto Serif CJK SC", "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc", 2},
    {"Noto Sans CJK SC", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2},
    {"LXGW WenKai", "/usr/share/fonts/truetype/lxgw-wenkai/LXGWWenKai-Regular.ttf", 0},
};

const char32_t sample[] = {U'量', U'書', U'繁', U'鬱', U'中', U'国'};

// One glyph's pixels, 0 or 1, row by row; empty when the mode cannot make it.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> ink;
};

Pixels rasterise(FT_Face face, char32_t c, const Mode& mode) {
    Pixels out;
    const FT_UInt index = FT_Get_Char_Index(face, c);
    if (index == 0 || FT_Load_Glyph(face, index, mode.loadFlags) != 0) {
        return out;
    }
    const bool fromStrike = face->glyph->format == FT_GLYPH_FORMAT_BITMAP;
    if ((mode.loadFlags & FT_LOAD_MONOCHROME) != 0 && !fromStrike) {
        return out;  // the strike mode measures embedded bitmaps only
    }
    if (!fromStrike && FT_Render_Glyph(face->glyph, mode.antiAliased ? FT_RENDER_MODE_NORMAL
                                                                     : FT_RENDER_MODE_MONO) != 0) {
        return out;
    }
    const FT_Bitmap& b = face->glyph->bitmap;
    out.width = static_cast<int>(b.width);
    out.height = static_cast<int>(b.rows);
    out.ink.assign(static_cast<std::size_t>(out.width * out.height), 0);
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* row = b.buffer + y * b.pitch;
        for (int x = 0; x < out.width; ++x) {
            const bool inked = b.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x / 8] >> (7 - x % 8)) & 1
                                                                  : row[x] >= 128;
            out.ink[static_cast<std::size_t>(y * out.width + x)] = inked ? 1 : 0;
        }
    }
    return out;
}

struct Figures {
    long ink = 0;
    long solidBlocks = 0;
    bool complete = true;
};

void count(const Pixels& p, Figures& figures) {
    auto at = [&](int x, int y) { return p.ink[static_cast<std::size_t>(y * p.width + x)]; };
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            figures.ink += at(x, y);
            if (x + 1 < p.width && y + 1 < p.height && at(x, y) && at(x + 1, y) && at(x, y + 1) &&
                at(x + 1, y + 1)) {
                ++figures.solidBlocks;
            }
        }
    }
}

bool setSize(FT_Face face, int size) {
    if (FT_IS_SCALABLE(face)) {
        return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) == 0;
    }
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        if ((face->available_sizes[i].y_ppem + 32) / 64 == size) {
            return FT_Select_Size(face, i) == 0;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {12, 16, 24, 32, 48};
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "kitvu_raster_measure: FreeType does not start\n");
        return 1;
    }
    std::printf("| font | px | mode | ink | 2x2 blocks / 100 ink |\n|---|---|---|---|---|\n");
    for (const FontFile& font : fonts) {
        FT_Face face = nullptr;
        if (FT_New_Face(library, font.path, font.index, &face) != 0) {
            continue;
        }
        for (const int size : sizes) {
            if (!setSize(face, size)) {
                continue;
            }
            for (const Mode& mode : modes) {
                Figures figures;
                for (const char32_t c : sample) {
                    const Pixels p = rasterise(face, c, mode);
                    figures.complete = figures.complete && p.width > 0;
                    count(p, figures);
                }
                if (!figures.complete) {
                    continue;
                }
                std::printf("| %s | %d | %s | %ld | %.1f |\n", font.label, size, mode.name,
                            figures.ink,
                            figures.ink > 0 ? 100.0 * figures.solidBlocks / figures.ink : 0.0);
            }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return 0;
}
