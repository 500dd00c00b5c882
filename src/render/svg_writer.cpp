#include "render/svg_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "render/block_frame.h"
#include "render/text_title.h"

namespace kitvu {

namespace {

// The width of each number of the header: room for any picture.
constexpr int sizeDigits = 15;

// Row fragments up to this long are copied at this one size.
constexpr std::size_t fragmentCopy = SvgRowFragments::copyBytes;

// Glyphs of a row that room is made for at once.
constexpr std::size_t fragmentBatch = 256;

// Puts a row's fragment at `at` and returns its end: a short one as one copy of a fixed size,
// which the pool leaves room for after every fragment.
char* putFragment(char* at, const SvgRowFragments::Fragment& fragment) {
    if (fragment.length <= fragmentCopy) {
        std::memcpy(at, fragment.text, fragmentCopy);
    } else {
        std::memcpy(at, fragment.text, fragment.length);
    }
    return at + fragment.length;
}

// The pixels of a byte (the leftmost highest) where ink starts or stops, for a byte met
// outside a run [0] or inside one [1].
struct ByteEdges {
    std::uint8_t count = 0;
    std::uint8_t at[8] = {};
};

const std::array<std::array<ByteEdges, 256>, 2>& byteEdges() {
    static const std::array<std::array<ByteEdges, 256>, 2> table = [] {
        std::array<std::array<ByteEdges, 256>, 2> edges{};
        for (int inside = 0; inside < 2; ++inside) {
            for (int value = 0; value < 256; ++value) {
                ByteEdges& e =
                    edges[static_cast<std::size_t>(inside)][static_cast<std::size_t>(value)];
                int previous = inside;
                for (int bit = 0; bit < 8; ++bit) {
                    const int ink = (value >> (7 - bit)) & 1;
                    if (ink != previous) {
                        e.at[e.count++] = static_cast<std::uint8_t>(bit);
                        previous = ink;
                    }
                }
            }
        }
        return edges;
    }();
    return table;
}

// A number as std::to_chars writes it, without its general loop for the short numbers that
// most of a path is made of.
constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// 0 <= u < 10000.
inline char* writeShortNumber(char* at, unsigned u) {
    if (u < 10) {
        *at = static_cast<char>('0' + u);
        return at + 1;
    }
    if (u < 100) {
        std::memcpy(at, digitPairs + 2 * u, 2);
        return at + 2;
    }
    if (u < 1000) {
        *at = static_cast<char>('0' + u / 100);
        std::memcpy(at + 1, digitPairs + 2 * (u % 100), 2);
        return at + 3;
    }
    std::memcpy(at, digitPairs + 2 * (u / 100), 2);
    std::memcpy(at + 2, digitPairs + 2 * (u % 100), 2);
    return at + 4;
}

char* writeNumber(char* at, long long value) {
    unsigned long long u = static_cast<unsigned long long>(value);
    if (value < 0) {
        *at++ = '-';
        u = 0 - u;
    }
    if (u < 10000) {
        return writeShortNumber(at, static_cast<unsigned>(u));
    }
    if (u < 100000000) {
        // The rows' places further down: the high digits as above, then four more.
        const auto low = static_cast<unsigned>(u % 10000);
        at = writeShortNumber(at, static_cast<unsigned>(u / 10000));
        std::memcpy(at, digitPairs + 2 * (low / 100), 2);
        std::memcpy(at + 2, digitPairs + 2 * (low % 100), 2);
        return at + 4;
    }
    return std::to_chars(at, at + 20, u).ptr;
}

bool inked(const PlacedGlyph& glyph, int height, int row, int x, bool invert) {
    const bool set = row < height && ((glyph.rows[row * glyph.stride + x / 8] >> (7 - x % 8)) & 1);
    return set != invert;
}

std::string header(long long width, long long height, int scale, long long widthPixels,
                   long long heightPixels) {
    char text[400];
    const int n =
        std::snprintf(text, sizeof text,
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%lld\" height=\"%lld\" "
                      "viewBox=\"0 0 %lld %lld\"",
                      width * scale, height * scale, widthPixels * scale, heightPixels * scale);
    std::string line(text, static_cast<std::size_t>(n));
    // Spaces between attributes keep the length whatever the numbers are.
    const std::size_t length = 130 + 4 * sizeDigits;
    line.resize(std::max(line.size(), length), ' ');
    return line;
}

}  // namespace

SvgWriter::SvgWriter(const RenderOptions& options)
    : options_(options),
      plan_(options.effects.color, Paper::white),
      scale_(options.effects.scale),
      fragments_(std::make_unique<SvgRowFragments>(options.effects.scale)) {
    // The moves and runs of up to shortSpan pixels, as the path writes them (fewer where a
    // scale beyond the command line's would not fit the slots).
    for (std::size_t span = 0; span < static_cast<std::size_t>(shortSpan); ++span) {
        const auto units = static_cast<long long>(span) * scale_;
        char move[64];
        char* end = move;
        *end++ = 'm';
        end = writeNumber(end, units);
        *end++ = ' ';
        *end++ = '0';
        char run[96];
        char* runEnd = run;
        *runEnd++ = 'h';
        runEnd = writeNumber(runEnd, units);
        *runEnd++ = 'v';
        runEnd = writeNumber(runEnd, scale_);
        *runEnd++ = 'h';
        runEnd = writeNumber(runEnd, -units);
        *runEnd++ = 'z';
        if (end - move > static_cast<std::ptrdiff_t>(moveSlot) ||
            runEnd - run > static_cast<std::ptrdiff_t>(runSlot)) {
            break;
        }
        std::memcpy(moveText_[span].data(), move, static_cast<std::size_t>(end - move));
        moveLength_[span] = static_cast<std::uint8_t>(end - move);
        std::memcpy(runText_[span].data(), run, static_cast<std::size_t>(runEnd - run));
        runLength_[span] = static_cast<std::uint8_t>(runEnd - run);
        shortSpans_ = static_cast<long long>(span) + 1;
    }
}

void SvgWriter::begin() {
    out() += header(0, 0, scale_, 0, 0);
    out() += " shape-rendering=\"crispEdges\">\n";
    if (plan_.background()) {
        out() += "<rect width=\"100%\" height=\"100%\" fill=\"" +
                 hexColor(plan_.background()->rgb) + "\"/>\n";
    }
}

char* SvgWriter::growPath(char* at, std::size_t need) {
    const auto used = static_cast<std::size_t>(at - pathBuffer_.data());
    pathBuffer_.resize(std::max(2 * pathBuffer_.size(), used + need));
    return pathBuffer_.data() + used;
}

std::string SvgWriter::finalHeader() const {
    return header(width_, height_, scale_, width_, height_);
}

void SvgWriter::text(std::string_view text) {
    title_.add(text);
}

bool SvgWriter::rowShowsInk(const ArtBlock& block, int row) const {
    for (const PlacedGlyph& glyph : block.glyphs) {
        for (int x = 0; x < glyph.width; ++x) {
            if (inked(glyph, block.height, row, x, options_.invert)) {
                return true;
            }
        }
    }
    return false;
}

// The fill of a block's ink whose box is given in pixels: a colour, or a gradient laid over
// the box as the colour plan lays it.
std::string SvgWriter::inkFill(int left, int top, int width, int height) {
    if (!plan_.colorsInk()) {
        return "#000";
    }
    if (!plan_.varies()) {
        return hexColor(plan_.inkAt(0, 0, 1, 1).rgb);
    }
    // The gradient's vector: from the box's first pixel along the plan's direction, as long
    // as the plan runs before it repeats or ends.
    const int period = plan_.period();
    double dx = 0;
    double dy = 0;
    switch (plan_.direction()) {
        case GradientDirection::horizontal:
            dx = period > 0 ? period : std::max(width - 1, 1);
            break;
        case GradientDirection::vertical:
            dy = period > 0 ? period : std::max(height - 1, 1);
            break;
        case GradientDirection::diagonal:
            dx = dy = (period > 0 ? period : std::max(width + height - 2, 1)) / 2.0;
            break;
    }
    const std::string id = "k" + std::to_string(gradients_++);
    char line[256];
    std::snprintf(line, sizeof line,
                  "<linearGradient id=\"%s\" gradientUnits=\"userSpaceOnUse\" x1=\"%d\" "
                  "y1=\"%d\" x2=\"%g\" y2=\"%g\"%s>\n",
                  id.c_str(), left * scale_, top * scale_, (left + dx) * scale_,
                  (top + dy) * scale_, period > 0 ? " spreadMethod=\"repeat\"" : "");
    out() += line;
    for (const ColorStop& stop : plan_.stops()) {
        std::snprintf(line, sizeof line, "<stop offset=\"%g\" stop-color=\"%s\"/>\n", stop.at,
                      hexColor(stop.color.rgb).c_str());
        out() += line;
    }
    out() += "</linearGradient>\n";
    return "url(#" + id + ")";
}

SvgWriter::Box SvgWriter::boxOf(const ArtBlock& block) const {
    Box box;
    box.bottom = block.height;
    if (options_.trim) {
        while (box.top < box.bottom && !rowShowsInk(block, box.top)) {
            ++box.top;
        }
        while (box.bottom > box.top && !rowShowsInk(block, box.bottom - 1)) {
            --box.bottom;
        }
    }
    box.ring = block.frame != nullptr ? block.frame->pixels() : 0;
    int artWidth = block.leftPadding + block.width;
    if (block.wrapWidth > 0 && options_.align != RenderAlign::left) {
        artWidth = std::max(artWidth, static_cast<int>(block.wrapWidth));
    }
    box.width = artWidth + 2 * box.ring;
    box.height = box.bottom - box.top + 2 * box.ring;
    return box;
}

void SvgWriter::block(const ArtBlock& block) {
    writeBlock(block, boxOf(block));
}

void SvgWriter::writeBlock(const ArtBlock& block, const Box& box) {
    if (wroteBlock_ && !options_.effects.vertical) {
        height_ += options_.effects.lineGap;
    }
    wroteBlock_ = true;
    const int top = box.top;
    const int bottom = box.bottom;
    const int ring = box.ring;
    const int boxWidth = box.width;
    const int boxHeight = box.height;
    const auto y0 = static_cast<int>(height_);
    const int artLeft = ring + block.leftPadding;
    const int artTop = y0 + ring;

    // One fill for every block unless each has a gradient of its own: made once.
    if (numbersGradients() || fixedFill_.empty()) {
        fixedFill_ = inkFill(0, y0, boxWidth, boxHeight);
        fixedPathStart_ = "<path fill=\"" + fixedFill_ + "\" d=\"";
    }
    const std::string& fill = fixedFill_;
    const std::string& pathStart = fixedPathStart_;
    // The path is written through a pointer into room made ahead, in a buffer kept from block
    // to block, and goes out in one copy. A line of any length goes out in paths of some tens
    // of kilobytes as they are made, never held whole (a million glyphs on one line are
    // hundreds of megabytes of path).
    char* at = pathBuffer_.data();
    char* limit = at + pathBuffer_.size();
    auto room = [&](std::size_t need) {
        if (static_cast<std::size_t>(limit - at) < need) [[unlikely]] {
            at = growPath(at, need);
            limit = pathBuffer_.data() + pathBuffer_.size();
        }
    };
    auto writePath = [&] {
        if (at != pathBuffer_.data()) {
            std::string& o = out();
            o += pathStart;
            o.append(pathBuffer_.data(), static_cast<std::size_t>(at - pathBuffer_.data()));
            o += "\"/>\n";
            at = pathBuffer_.data();
            handOn();
        }
    };
    const long long scale = scale_;
    // A run is at most six numbers and a few letters.
    constexpr std::size_t runRoom = 6 * 21 + 8;
    // Each run of a row is a subpath: the first of the row placed absolutely, the others moved
    // to from the one before, so that most numbers are short.
    long long y = 0;
    long long last = -1;  // where the row's last subpath began, in pixels; -1: none yet
    auto moveTo = [&](long long left) {
        if (last < 0) {
            *at++ = 'M';
            at = writeNumber(at, left * scale);
            *at++ = ' ';
            at = writeNumber(at, y);
        } else if (const long long gap = left - last; gap < shortSpans_) {
            // Most moves are short: as made once.
            std::memcpy(at, moveText_[static_cast<std::size_t>(gap)].data(), moveSlot);
            at += moveLength_[static_cast<std::size_t>(gap)];
        } else {
            *at++ = 'm';
            at = writeNumber(at, gap * scale);
            *at++ = ' ';
            *at++ = '0';
        }
    };
    auto endIfLong = [&] {
        if (at - pathBuffer_.data() >= 64 * 1024) {
            writePath();
            last = -1;  // a new path starts absolutely
        }
    };
    auto addRun = [&](int start, int end) {
        room(runRoom);
        moveTo(start);
        if (const int width = end - start; width < shortSpans_) {
            std::memcpy(at, runText_[static_cast<std::size_t>(width)].data(), runSlot);
            at += runLength_[static_cast<std::size_t>(width)];
        } else {
            const long long units = static_cast<long long>(width) * scale;
            *at++ = 'h';
            at = writeNumber(at, units);
            *at++ = 'v';
            at = writeNumber(at, scale);
            *at++ = 'h';
            at = writeNumber(at, -units);
            *at++ = 'z';
        }
        last = start;
        endIfLong();
    };
    const unsigned flip = options_.invert ? 0xFF : 0x00;
    const unsigned flipPair = flip << 8 | flip;
    SvgRowFragments& fragments = *fragments_;
    const int height = block.height;
    const bool allHanzi = std::all_of(block.glyphs.begin(), block.glyphs.end(),
                                      [](const PlacedGlyph& glyph) { return glyph.width == 16; });
    for (int row = top; row < bottom && allHanzi; ++row) {
        // Every glyph 16 across (the common case): each row of each is one fragment, with no
        // run across the glyphs' edges; room is made for a batch of glyphs at a time. What the
        // loop reads of the writer is in locals: the path's bytes could alias its fields.
        y = static_cast<long long>(artTop + row - top) * scale;
        // " <y>", for each path of the row that starts absolutely.
        char yText[24] = {' '};
        const auto yLength = static_cast<std::size_t>(writeNumber(yText + 1, y) - yText);
        last = -1;
        long long x = artLeft;
        const std::size_t count = block.glyphs.size();
        const PlacedGlyph* glyphs = block.glyphs.data();
        const long long spans = shortSpans_;
        std::size_t longest = longestFragment_;
        char* base = pathBuffer_.data();
        for (std::size_t g = 0; g < count; ++g, x += 16) {
            if (g % fragmentBatch == 0) {
                room(std::min(fragmentBatch, count - g) * (runRoom + fragmentCopy + longest));
                base = pathBuffer_.data();
            }
            const std::uint8_t* bytes =
                glyphs[g].rows + static_cast<std::ptrdiff_t>(row) * glyphs[g].stride;
            const unsigned value = static_cast<unsigned>(bytes[0] << 8 | bytes[1]) ^ flipPair;
            const SvgRowFragments::Fragment fragment = fragments.fragment(value);
            if (fragment.length > longest) [[unlikely]] {
                // A longer fragment than any before: room for it for the rest of the batch.
                longest = fragment.length;
                longestFragment_ = longest;
                room((fragmentBatch - g % fragmentBatch) * (runRoom + fragmentCopy + longest));
                base = pathBuffer_.data();
            }
            if (fragment.length == 0) {
                continue;
            }
            const long long left = x + fragment.first;
            if (last < 0) {
                *at++ = 'M';
                at = writeNumber(at, left * scale);
                std::memcpy(at, yText, sizeof yText);
                at += yLength;
            } else if (const long long gap = left - last; gap < spans) {
                std::memcpy(at, moveText_[static_cast<std::size_t>(gap)].data(), moveSlot);
                at += moveLength_[static_cast<std::size_t>(gap)];
            } else {
                moveTo(left);
            }
            at = putFragment(at, fragment);
            last = x + fragment.lastStart;
            if (at - base >= 64 * 1024) {
                writePath();
                last = -1;  // a new path starts absolutely
            }
        }
    }
    for (int row = top; row < bottom && !allHanzi; ++row) {
        y = static_cast<long long>(artTop + row - top) * scale;
        last = -1;
        int x = artLeft;
        int runStart = -1;
        for (const PlacedGlyph& glyph : block.glyphs) {
            const std::uint8_t* bytes =
                row < height ? glyph.rows + static_cast<std::ptrdiff_t>(row) * glyph.stride
                             : nullptr;
            if (glyph.width == 16) {
                // A hanzi's row: its runs as made once for these sixteen pixels. A run left
                // open by the glyph before ends at this glyph's edge.
                if (runStart >= 0) {
                    addRun(runStart, x);
                    runStart = -1;
                }
                const unsigned value =
                    (bytes != nullptr ? static_cast<unsigned>(bytes[0] << 8 | bytes[1]) : 0u) ^
                    flipPair;
                const SvgRowFragments::Fragment fragment = fragments.fragment(value);
                if (fragment.length != 0) {
                    // Moved to, then the rest as it was made.
                    room(runRoom + fragmentCopy + fragment.length);
                    moveTo(x + fragment.first);
                    at = putFragment(at, fragment);
                    last = x + fragment.lastStart;
                    endIfLong();
                }
                x += 16;
                continue;
            }
            for (int px = 0; px < glyph.width; px += 8, x += 8) {
                const int n = std::min(8, glyph.width - px);
                const unsigned mask = 0xFFu << (8 - n) & 0xFFu;
                const unsigned value = ((bytes != nullptr ? bytes[px / 8] : 0u) ^ flip) & mask;
                // Eight pixels at a time where nothing changes: blank outside a run, ink
                // inside one.
                if (value == (runStart < 0 ? 0u : mask)) {
                    continue;
                }
                // Where the ink starts or stops within these eight pixels.
                const ByteEdges& edges = byteEdges()[runStart < 0 ? 0 : 1][value];
                for (int e = 0; e < edges.count; ++e) {
                    if (runStart < 0) {
                        runStart = x + edges.at[e];
                    } else {
                        addRun(runStart, x + edges.at[e]);
                        runStart = -1;
                    }
                }
            }
            x += glyph.width - (glyph.width + 7) / 8 * 8;  // back to the glyph's true edge
        }
        if (runStart >= 0) {
            addRun(runStart, x);
        }
    }
    writePath();
    // The borders, from the innermost out.
    const std::span<const BlockFrame::PictureBorder> borders =
        block.frame != nullptr ? block.frame->pictureBorders()
                               : std::span<const BlockFrame::PictureBorder>();
    for (const BlockFrame::PictureBorder& layer : borders) {
        const int inset = layer.inset;
        const double half = layer.style == BorderStyle::heavy ? 1.0 : 0.5;
        // The stroke is centred on the rectangle's edge: `half` in from the border's outer
        // pixel, so that it lies within the border's two pixels.
        const double x = (inset + half) * scale_;
        const double y = (y0 + inset + half) * scale_;
        const double w = (boxWidth - 2 * inset - 2 * half) * scale_;
        const double h = (boxHeight - 2 * inset - 2 * half) * scale_;
        char rect[320];
        const char* extra = "";
        switch (layer.style) {
            case BorderStyle::rounded:
                extra = " rx=\"24\"";
                break;
            case BorderStyle::ascii:
                extra = " stroke-dasharray=\"8 4\"";
                break;
            default:
                break;
        }
        std::snprintf(rect, sizeof rect,
                      "<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" fill=\"none\" "
                      "stroke=\"%s\" stroke-width=\"%g\"%s/>\n",
                      x, y, w, h, fill.c_str(),
                      2 * half * scale_ * (layer.style == BorderStyle::doubleLine ? 0.5 : 1.0),
                      extra);
        out() += rect;
        if (layer.style == BorderStyle::doubleLine) {
            std::snprintf(rect, sizeof rect,
                          "<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" fill=\"none\" "
                          "stroke=\"%s\" stroke-width=\"%g\"/>\n",
                          x + scale_, y + scale_, w - 2 * scale_, h - 2 * scale_, fill.c_str(),
                          0.5 * scale_);
            out() += rect;
        }
    }
    width_ = std::max<long long>(width_, boxWidth);
    height_ += boxHeight;
    handOn();
}

void SvgWriter::finish() {
    if (!title_.text().empty()) {
        out() += "<title>" + escapeMarkup(title_.text()) + "</title>\n";
    }
    out() += "</svg>\n";
}

}  // namespace kitvu
