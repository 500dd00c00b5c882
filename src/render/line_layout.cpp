#include "render/line_layout.h"

#include <algorithm>

namespace kitvu {

void LineLayout::addPastTheWidth(char32_t c, const PlacedGlyph& glyph, int cells) {
    if (c == U' ') {
        // A space hangs past the end of the line it ends.
        emit(line_.size(), true);
        return;
    }
    breakBefore(c);
    while (!line_.empty() && lineCells_ + cells > options_.wrapCells) {
        emit(line_.size(), true);  // what is carried over still does not fit with c
    }
    append(c, glyph, cells);
}

void LineLayout::addTab(const PlacedGlyph& space) {
    constexpr int spacesPerStop = 8;
    if (space.width <= 0) {
        return;
    }
    const std::int32_t stop = spacesPerStop * space.width;
    const std::int32_t room = stop - linePixels_ % stop;
    for (std::int32_t filled = 0; filled < room; filled += space.width) {
        add(U' ', space);
    }
}

void LineLayout::addMark(const PlacedGlyph& mark) {
    if (line_.empty()) {
        add(U'\u25CC', mark);  // nothing to go over: the mark stands alone, as on a dotted circle
        return;
    }
    const PlacedGlyph base = line_.back();
    std::vector<std::uint8_t>& rows = drawn_.emplace_back(
        base.rows, base.rows + static_cast<std::size_t>(base.stride) * options_.lineHeight);
    const int offset = (base.width - mark.width) / 2;
    for (int row = 0; row < options_.lineHeight; ++row) {
        for (int x = 0; x < mark.width; ++x) {
            const int to = x + offset;
            if (to < 0 || to >= base.width ||
                ((mark.rows[row * mark.stride + x / 8] >> (7 - x % 8)) & 1) == 0) {
                continue;
            }
            rows[static_cast<std::size_t>(row * base.stride + to / 8)] |=
                static_cast<std::uint8_t>(0x80 >> (to % 8));
        }
    }
    line_.back().rows = rows.data();
}

namespace {

// Whether the rules allow a break before `next` at the end of `line`, known without asking them
// (see LineBreakRules): after spaces only an opening bracket or quote before them keeps them
// with what follows, and it is none of these.
bool breaksAtTheEnd(const std::vector<char32_t>& line, char32_t next) {
    if (!breaksEitherSide(next)) {
        return false;
    }
    std::size_t end = line.size();
    while (end > 0 && line[end - 1] == U' ') {
        --end;
    }
    if (end == 0) {
        return false;
    }
    const char32_t before = line[end - 1];
    return breaksEitherSide(before) || (before >= U'0' && before <= U'9') ||
           (before >= U'A' && before <= U'Z') || (before >= U'a' && before <= U'z');
}

}  // namespace

void LineLayout::breakBefore(char32_t next) {
    if (breaksAtTheEnd(characters_, next)) {
        emit(line_.size(), true);
        return;
    }
    // The buffers are the layout's, kept from break to break.
    breakText_.assign(characters_.begin(), characters_.end());
    breakText_.push_back(next);
    breaks_.assign(breakText_.size(), 1);
    if (options_.breakRules != nullptr) {
        options_.breakRules(breakText_, breaks_);
    }
    std::size_t keep = line_.size();
    for (std::size_t i = line_.size(); i-- > 0;) {
        if (breaks_[i] != 0) {
            keep = i + 1;
            break;
        }
        if (i == 0) {
            keep = line_.size();  // no break anywhere: the word is broken before `next`
        }
    }
    emit(keep, true);
}

void LineLayout::lineEnd() {
    emit(line_.size(), false);
    lineOpen_ = false;
}

void LineLayout::finish() {
    if (lineOpen_) {
        lineEnd();
    }
    next_.end();
}

int LineLayout::paddingCells(int cells, bool empty) const {
    const int wrap = options_.wrapCells;
    if (wrap == 0 || empty || cells >= wrap || options_.align == RenderAlign::left) {
        return 0;
    }
    const int room = wrap - cells;
    return options_.align == RenderAlign::right ? room : room / 2;
}

void LineLayout::emit(std::size_t count, bool atBreak) {
    // Spaces at a break hang past the width and are not drawn.
    std::size_t shown = count;
    while (atBreak && shown > 0 && characters_[shown - 1] == U' ') {
        --shown;
    }
    int cells = 0;
    std::int32_t pixels = 0;
    for (std::size_t i = 0; i < shown; ++i) {
        cells += cellsOf(line_[i].width + (i == 0 ? 0 : options_.spacing));
        pixels += line_[i].width;
    }
    ArtBlock block;
    block.glyphs = std::span<const PlacedGlyph>(line_.data(), shown);
    block.height = options_.lineHeight;
    block.width = pixels;
    block.leftPadding = paddingCells(cells, shown == 0) * options_.cellPixels;
    block.wrapWidth = options_.wrapCells * options_.cellPixels;
    next_.block(block);

    // The glyphs after `count` begin the next line.
    line_.erase(line_.begin(), line_.begin() + static_cast<std::ptrdiff_t>(count));
    characters_.erase(characters_.begin(),
                      characters_.begin() + static_cast<std::ptrdiff_t>(count));
    lineCells_ = 0;
    linePixels_ = 0;
    for (std::size_t i = 0; i < line_.size(); ++i) {
        lineCells_ += cellsOf(line_[i].width + (i == 0 ? 0 : options_.spacing));
        linePixels_ += line_[i].width;
    }
    if (line_.empty()) {
        drawn_.clear();
    }
}

}  // namespace kitvu
