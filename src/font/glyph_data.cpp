#include "font/glyph_data.h"

namespace kitvu {

namespace {

constexpr char magic[] = "kitvuGD1";
constexpr std::size_t headerBytes = 16;
constexpr std::size_t rangeBytes = 16;

}  // namespace

std::uint32_t GlyphData::u32(std::size_t at) const {
    const std::uint8_t* const bytes = bytes_.data() + at;
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint32_t GlyphData::rangeCount(int section) const {
    return u32(headerBytes + 8 * static_cast<std::size_t>(section) + 4);
}

GlyphData::Range GlyphData::rangeAt(int section, std::uint32_t index) const {
    const std::size_t at =
        u32(headerBytes + 8 * static_cast<std::size_t>(section)) + rangeBytes * index;
    return {u32(at), u32(at + 4), u32(at + 8),
            static_cast<std::uint16_t>(bytes_[at + 12] | bytes_[at + 13] << 8),
            static_cast<std::uint16_t>(bytes_[at + 14] | bytes_[at + 15] << 8)};
}

std::optional<GlyphData> GlyphData::open(std::span<const std::uint8_t> bytes,
                                         std::string& problem) {
    GlyphData data(bytes);
    if (bytes.size() < headerBytes ||
        std::string(reinterpret_cast<const char*>(bytes.data()), 8) != magic) {
        problem = "not kitvu glyph data";
        return std::nullopt;
    }
    data.sections_ = data.u32(8);
    if (data.sections_ < 2 || data.sections_ > 16 ||
        bytes.size() < headerBytes + 8 * data.sections_) {
        problem = "not kitvu glyph data: a broken header";
        return std::nullopt;
    }
    // Every range table must lie within the file, so that no look-up reads past it. Each
    // range's glyphs are checked when a look-up lands in it (find): checking all 7,000 ranges
    // here was half of what `kitvu render 你好` did, for characters kitvu.fnt holds anyway.
    for (std::uint32_t s = 0; s < data.sections_; ++s) {
        const std::uint64_t start = data.u32(headerBytes + 8 * s);
        const std::uint64_t count = data.rangeCount(static_cast<int>(s));
        if (start + count * rangeBytes > bytes.size()) {
            problem = "not kitvu glyph data: cut short";
            return std::nullopt;
        }
    }
    return data;
}

std::optional<GlyphDataEntry> GlyphData::find(int section, char32_t c) const {
    if (section < 0 || static_cast<std::uint32_t>(section) >= sections_) {
        return std::nullopt;
    }
    std::uint32_t low = 0;
    std::uint32_t high = rangeCount(section);
    const std::size_t table = u32(headerBytes + 8 * static_cast<std::size_t>(section));
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        // The search reads a range's first character and count alone; the rest of the range
        // only where the character is found.
        const std::size_t at = table + rangeBytes * middle;
        const std::uint32_t first = u32(at);
        if (c < first) {
            high = middle;
        } else if (c >= first + u32(at + 4)) {
            low = middle + 1;
        } else {
            const Range range = rangeAt(section, middle);
            const std::uint64_t glyphBytes =
                static_cast<std::uint64_t>((range.width + 7) / 8) * range.height;
            // A broken range holds nothing: its glyphs would not lie within the file.
            if (range.width == 0 || range.width > 64 || range.height != 16 ||
                range.offset + glyphBytes * range.count > bytes_.size()) {
                return std::nullopt;
            }
            return GlyphDataEntry{bytes_.data() + range.offset + glyphBytes * (c - range.first),
                                  static_cast<std::int16_t>(range.width),
                                  static_cast<std::int16_t>(range.height)};
        }
    }
    return std::nullopt;
}

bool GlyphDataSource::glyph(char32_t c, GlyphBitmap& out) const {
    const std::optional<GlyphDataEntry> entry = data_.find(section_, c);
    if (!entry) {
        return false;
    }
    out.width = entry->width;
    out.height = entry->height;
    out.rows.assign(entry->rows,
                    entry->rows + static_cast<std::size_t>(out.stride()) * entry->height);
    return true;
}

InPlace GlyphDataSource::glyphInPlace(char32_t c, GlyphView& view) const {
    const std::optional<GlyphDataEntry> entry = data_.find(section_, c);
    if (!entry) {
        return InPlace::notHeld;
    }
    view = {entry->rows, entry->width, entry->height};
    return InPlace::held;
}

}  // namespace kitvu
