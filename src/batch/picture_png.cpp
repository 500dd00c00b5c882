#include "batch/picture_png.h"

#ifndef __EMSCRIPTEN__
#include <malloc.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/png/png_encoder.h"
#include "platform/posix/posix_io.h"
#include "render/block_frame.h"

namespace kitvu {

namespace {

// PNG's own bound on each side.
constexpr std::int64_t pngSideMax = 0x7FFFFFFF;

// Records read from the file at once, and bytes of the PNG written at once.
constexpr std::size_t readBytes = 1024 * 1024;

std::string withSeparators(std::int64_t n) {
    std::string digits = std::to_string(n);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), ",");
    }
    return digits;
}

std::string sizeText(std::int64_t width, std::int64_t height) {
    return withSeparators(width) + " x " + withSeparators(height) + " pixels";
}

// A failure on the way, carried out of the loops to the one place that reports it.
struct Stop {
    PngOutcome outcome;
};

[[noreturn]] void stopWith(PngOutcome::Kind kind, int error, std::string why = {}) {
    PngOutcome outcome;
    outcome.kind = kind;
    outcome.error = error;
    outcome.why = std::move(why);
    throw Stop{std::move(outcome)};
}

// The PNG's bytes on their way to the output, in pieces of about a megabyte.
class PngOutput {
  public:
    explicit PngOutput(int fd) : fd_(fd) { bytes_.reserve(2 * readBytes); }

    void append(const std::uint8_t* data, std::size_t length) {
        bytes_.insert(bytes_.end(), data, data + length);
        if (bytes_.size() >= readBytes) {
            flush();
        }
    }
    void flush() {
        if (!posixIo::writeAll(fd_, reinterpret_cast<const char*>(bytes_.data()), bytes_.size(),
                               posixIo::WhenFull::wait)) {
            stopWith(errno == EPIPE ? PngOutcome::Kind::readerGone : PngOutcome::Kind::writeFailed,
                     errno);
        }
        bytes_.clear();
    }

  private:
    int fd_;
    std::vector<std::uint8_t> bytes_;
};

[[noreturn]] void zlibFailed() {
    stopWith(PngOutcome::Kind::cannotMake, 0,
             "zlib (libz.so.1) cannot be loaded, or cannot compress the rows");
}

// The records of the file, read in order in big pieces (a record's head and body together).
class RecordReader {
  public:
    RecordReader(int fd, long long end) : fd_(fd), end_(end) {}

    bool done() const { return at_ >= end_ && used_ == filled_; }
    // The next record's head and body, which stays valid until the next call.
    const std::uint8_t* next(PictureRecordHead& head) {
        need(sizeof head);
        std::memcpy(&head, buffer_.data() + used_, sizeof head);
        if (head.lineWidth < 0 || head.rows < 0) {
            stopWith(PngOutcome::Kind::readFailed, EIO);
        }
        need(sizeof head + head.bodyBytes());
        const std::uint8_t* body = buffer_.data() + used_ + sizeof head;
        used_ += sizeof head + head.bodyBytes();
        return body;
    }
    // Back to the first record, for the second pass.
    void rewind() {
        at_ = 0;
        used_ = filled_ = 0;
    }

  private:
    // At least `length` bytes from used_ on in the buffer.
    void need(std::size_t length) {
        if (filled_ - used_ >= length) {
            return;
        }
        if (filled_ > used_) {
            std::memmove(buffer_.data(), buffer_.data() + used_, filled_ - used_);
        }
        filled_ -= used_;
        used_ = 0;
        if (buffer_.size() < std::max(length, readBytes)) {
            buffer_.resize(std::max(length, readBytes));
        }
        while (filled_ < length) {
            if (at_ >= end_) {
                stopWith(PngOutcome::Kind::readFailed, EIO);  // a record cut short
            }
            const std::size_t want = static_cast<std::size_t>(
                std::min<long long>(static_cast<long long>(buffer_.size() - filled_), end_ - at_));
            const ssize_t n = ::pread(fd_, buffer_.data() + filled_, want, static_cast<off_t>(at_));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                stopWith(PngOutcome::Kind::readFailed, n < 0 ? errno : EIO);
            }
            filled_ += static_cast<std::size_t>(n);
            at_ += n;
        }
    }

    int fd_;
    long long end_;
    long long at_ = 0;  // in the file, of the buffer's end
    std::vector<std::uint8_t> buffer_;
    std::size_t used_ = 0;
    std::size_t filled_ = 0;
};

std::uint32_t packed(const Rgb& c) {
    return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

void setBits(std::uint8_t* row, std::int64_t from, std::int64_t to) {
    for (std::int64_t x = from; x < to;) {
        if (x % 8 == 0 && to - x >= 8) {
            const std::int64_t bytes = (to - x) / 8;
            std::memset(row + x / 8, 0xFF, static_cast<std::size_t>(bytes));
            x += 8 * bytes;
            continue;
        }
        row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        ++x;
    }
}

bool bitAt(const std::uint8_t* row, std::int64_t x) {
    return ((row[x / 8] >> (7 - x % 8)) & 1) != 0;
}

// How each picture row is made: the ink of the art and the borders as bits at the output's
// resolution, then the kind of row the file holds.
class PictureRows {
  public:
    PictureRows(const PicturePngOptions& options, std::int64_t width)
        : options_(options),
          plan_(options.color, Paper::white),
          scale_(options.scale),
          frame_(options.frames),
          ring_(frame_.pixels()),
          outWidth_(width * options.scale),
          ink_(static_cast<std::size_t>((outWidth_ + 7) / 8) + 1),
          art_(ink_.size()) {}

    const ColorPlan& plan() const { return plan_; }
    std::int64_t outWidth() const { return outWidth_; }

    // The block whose rows come next, `boxWidth` x `boxHeight` pixels with its frames; its art
    // rows are `head.rows` rows of `body`.
    void startBox(const PictureRecordHead& head, const std::uint8_t* body) {
        head_ = head;
        body_ = body;
        boxWidth_ = head.lineWidth + 2 * ring_;
        boxHeight_ = head.rows + 2 * ring_;
    }
    std::int64_t boxWidth() const { return boxWidth_; }
    std::int64_t boxHeight() const { return boxHeight_; }

    // The art of pixel row `y` of the box (y >= boxHeight: a line gap after it), at the
    // output's resolution, into the art row kept for its `scale` output rows.
    void artRow(std::int64_t y) {
        std::fill(art_.begin(), art_.end(), 0);
        const std::int64_t artY = y - ring_;
        if (artY < 0 || artY >= head_.rows) {
            return;
        }
        const std::uint8_t* from = body_ + head_.rowBytes() * static_cast<std::size_t>(artY);
        const std::int64_t left = static_cast<std::int64_t>(ring_) * scale_;
        const std::size_t bytes = head_.rowBytes();
        if (scale_ == 1) {
            // A copy, shifted where the frames are not whole bytes wide.
            std::uint8_t* to = art_.data() + ring_ / 8;
            const int shift = ring_ % 8;
            if (shift == 0) {
                std::memcpy(to, from, bytes);
                return;
            }
            for (std::size_t b = 0; b < bytes; ++b) {
                to[b] |= static_cast<std::uint8_t>(from[b] >> shift);
                to[b + 1] |= static_cast<std::uint8_t>(from[b] << (8 - shift));
            }
            return;
        }
        for (std::size_t b = 0; b < bytes; ++b) {
            for (unsigned value = from[b]; value != 0; value &= value - 1) {
                // The set bits of the byte, lowest first: pixel 8b + 7 - (its place).
                const std::int64_t x =
                    8 * static_cast<std::int64_t>(b) + 7 - std::countr_zero(value);
                setBits(art_.data(), left + x * scale_, left + (x + 1) * scale_);
            }
        }
    }

    // Output row `outY` of the box (in output pixels from its top): the art row with the
    // borders over it, inverted where asked.
    const std::uint8_t* inkRow(std::int64_t outY) {
        std::copy(art_.begin(), art_.end(), ink_.begin());
        if (outY < boxHeight_ * scale_) {
            drawBorders(outY);
        }
        if (options_.invert) {
            for (std::uint8_t& b : ink_) {
                b = static_cast<std::uint8_t>(~b);
            }
        }
        if (const int spare = static_cast<int>(outWidth_ % 8); spare != 0) {
            ink_[static_cast<std::size_t>(outWidth_ / 8)] &=
                static_cast<std::uint8_t>(0xFF00 >> spare);
        }
        return ink_.data();
    }

  private:
    // The borders, from the innermost out, as the SVG writer strokes them: a line a pixel
    // thick at the outer pixel of the border's two, a heavy one over both, a double one as
    // two half-pixel lines, a rounded one without its corners, an ASCII one dashed.
    void drawBorders(std::int64_t outY) {
        const std::int64_t s = scale_;
        const std::int64_t w = boxWidth_ * s;
        const std::int64_t h = boxHeight_ * s;
        for (const BlockFrame::PictureBorder& layer : frame_.pictureBorders()) {
            const std::int64_t inset = layer.inset;
            const std::int64_t thin = std::max<std::int64_t>(1, s / 2);
            switch (layer.style) {
                case BorderStyle::heavy:
                    line(outY, w, h, inset * s, 2 * s, false, false);
                    break;
                case BorderStyle::doubleLine:
                    line(outY, w, h, inset * s + (s - thin) / 2, thin, false, false);
                    line(outY, w, h, (inset + 1) * s + (s - thin) / 2, thin, false, false);
                    break;
                case BorderStyle::rounded:
                    line(outY, w, h, inset * s, s, true, false);
                    break;
                case BorderStyle::ascii:
                    line(outY, w, h, inset * s, s, false, true);
                    break;
                case BorderStyle::single:
                    line(outY, w, h, inset * s, s, false, false);
                    break;
            }
        }
    }

    // A rectangle's outline `thick` output pixels wide, `at` in from the box's edges.
    void line(std::int64_t y, std::int64_t w, std::int64_t h, std::int64_t at, std::int64_t thick,
              bool rounded, bool dashed) {
        const std::int64_t left = at;
        const std::int64_t right = w - at;  // past the last
        const std::int64_t top = at;
        const std::int64_t bottom = h - at;
        if (y < top || y >= bottom || right - left < 1) {
            return;
        }
        // Rounded: the corner squares, `thick` across, left out.
        const std::int64_t cut = rounded ? thick : 0;
        const auto dash = [&](std::int64_t from, std::int64_t to, std::int64_t along) {
            if (!dashed) {
                setBits(ink_.data(), from, to);
                return;
            }
            // On for 8 output pixels, off for 4, counted along the side from its start.
            for (std::int64_t x = from; x < to; ++x) {
                if ((x - from + along) % 12 < 8) {
                    setBits(ink_.data(), x, x + 1);
                }
            }
        };
        if (y < top + thick || y >= bottom - thick) {
            const bool corner = rounded && (y < top + cut || y >= bottom - cut);
            dash(left + (corner ? cut : 0), right - (corner ? cut : 0), 0);
            if (!corner) {
                return;
            }
        }
        if (!dashed || (y - top) % 12 < 8) {
            const bool corner = rounded && (y < top + cut || y >= bottom - cut);
            if (!corner) {
                setBits(ink_.data(), left, std::min(left + thick, right));
                setBits(ink_.data(), std::max(right - thick, left), right);
            }
        }
    }

    const PicturePngOptions& options_;
    ColorPlan plan_;
    int scale_;
    BlockFrame frame_;
    int ring_;
    std::int64_t outWidth_;
    std::vector<std::uint8_t> ink_;
    std::vector<std::uint8_t> art_;
    PictureRecordHead head_;
    const std::uint8_t* body_ = nullptr;
    std::int64_t boxWidth_ = 0;
    std::int64_t boxHeight_ = 0;
};

// The ink's colour along the plan's direction for a box of one size: a table of positions
// (x, y or x + y, within the period where the plan repeats).
class InkColours {
  public:
    explicit InkColours(const ColorPlan& plan) : plan_(plan) {}

    // The palette's index of each colour, once the palette is chosen.
    void usePalette(const std::unordered_map<std::uint32_t, std::uint8_t>* indexOf) {
        indexOf_ = indexOf;
        made_ = false;
    }

    // The positions of a box `width` x `height`, made anew when its size needs another table.
    void forBox(std::int64_t width, std::int64_t height) {
        std::int64_t extent = 0;
        switch (plan_.direction()) {
            case GradientDirection::horizontal:
                extent = width - 1;
                break;
            case GradientDirection::vertical:
                extent = height - 1;
                break;
            case GradientDirection::diagonal:
                extent = width + height - 2;
                break;
        }
        if (plan_.period() > 0 || !plan_.varies()) {
            extent = 0;  // one table for every box
        }
        if (made_ && extent == extent_) {
            return;  // the plan reads the size only through the extent
        }
        made_ = true;
        extent_ = extent;
        const std::int64_t count =
            plan_.period() > 0 ? plan_.period() : std::max<std::int64_t>(1, extent + 1);
        colours_.resize(static_cast<std::size_t>(count));
        for (std::int64_t p = 0; p < count; ++p) {
            colours_[static_cast<std::size_t>(p)] = colourAtPosition(p, width, height);
        }
        if (indexOf_ != nullptr) {
            indices_.resize(colours_.size());
            for (std::size_t p = 0; p < colours_.size(); ++p) {
                indices_[p] = indexOf_->at(packed(colours_[p]));
            }
        }
    }
    // The colour of ink at pixel (x, y) of the box given last, and its palette's index.
    const Rgb& at(std::int64_t x, std::int64_t y) const { return colours_[slot(x, y)]; }
    std::uint8_t indexAt(std::int64_t x, std::int64_t y) const { return indices_[slot(x, y)]; }
    const std::vector<Rgb>& all() const { return colours_; }

  private:
    std::size_t slot(std::int64_t x, std::int64_t y) const {
        std::int64_t p = 0;
        switch (plan_.direction()) {
            case GradientDirection::horizontal:
                p = x;
                break;
            case GradientDirection::vertical:
                p = y;
                break;
            case GradientDirection::diagonal:
                p = x + y;
                break;
        }
        const auto count = static_cast<std::int64_t>(colours_.size());
        p = plan_.period() > 0 ? p % count : std::min(p, count - 1);
        return static_cast<std::size_t>(p);
    }

    Rgb colourAtPosition(std::int64_t p, std::int64_t width, std::int64_t height) const {
        if (!plan_.colorsInk()) {
            return Rgb{0, 0, 0};
        }
        // A pixel at position p of the direction: the plan reads x, y or x + y.
        const int clampedWidth = static_cast<int>(std::min<std::int64_t>(width, pngSideMax));
        const int clampedHeight = static_cast<int>(std::min<std::int64_t>(height, pngSideMax));
        switch (plan_.direction()) {
            case GradientDirection::horizontal:
                return plan_.inkAt(static_cast<int>(p), 0, clampedWidth, clampedHeight).rgb;
            case GradientDirection::vertical:
                return plan_.inkAt(0, static_cast<int>(p), clampedWidth, clampedHeight).rgb;
            case GradientDirection::diagonal:
                return plan_.inkAt(static_cast<int>(p), 0, clampedWidth, clampedHeight).rgb;
        }
        return Rgb{0, 0, 0};
    }

    const ColorPlan& plan_;
    const std::unordered_map<std::uint32_t, std::uint8_t>* indexOf_ = nullptr;
    bool made_ = false;
    std::int64_t extent_ = 0;
    std::vector<Rgb> colours_;
    std::vector<std::uint8_t> indices_;
};

enum class RowKind { grey, twoColours, palette, rgb };

struct Layout {
    std::int64_t blocks = 0;
    std::int64_t width = 0;  // pixels, before the scale
    std::int64_t height = 0;
    // The sizes of the boxes, with their frames, where the colours depend on them.
    std::set<std::pair<std::int64_t, std::int64_t>> boxSizes;
};

// The first pass over the records: only their heads are read.
Layout layoutOf(RecordReader& reader, const PicturePngOptions& options, bool keepSizes) {
    Layout layout;
    const int ring = BlockFrame(options.frames).pixels();
    while (!reader.done()) {
        PictureRecordHead head;
        reader.next(head);
        if (layout.blocks > 0 && !options.vertical) {
            layout.height += options.lineGap;
        }
        ++layout.blocks;
        const std::int64_t width = head.lineWidth + 2 * ring;
        const std::int64_t height = head.rows + 2 * ring;
        layout.width = std::max(layout.width, width);
        layout.height += height;
        if (keepSizes) {
            layout.boxSizes.emplace(width, height);
        }
    }
    reader.rewind();
    return layout;
}

}  // namespace

PngOutcome writePicturePng(int records, long long end, const PicturePngOptions& options, int out) {
    // What the threads that drew the records freed goes back to the system before the rows
    // are made, so that the two steps' memory does not add up (the browser's allocator has no
    // such call, and draws on one thread).
#ifndef __EMSCRIPTEN__
    ::malloc_trim(0);
#endif
    try {
        RecordReader reader(records, end);
        const ColorPlan sizesPlan(options.color, Paper::white);
        const Layout layout = layoutOf(reader, options, sizesPlan.varies());
        const bool empty = layout.width == 0 || layout.height == 0;
        const std::int64_t s = options.scale;
        const std::int64_t outWidth = empty ? 1 : layout.width * s;
        const std::int64_t outHeight = empty ? 1 : layout.height * s;
        if (outWidth > pngSideMax || outHeight > pngSideMax) {
            stopWith(PngOutcome::Kind::cannotMake, 0,
                     "it would be " + sizeText(outWidth, outHeight) + ", and a PNG is at most " +
                         withSeparators(pngSideMax) + " pixels wide and high");
        }
        PictureRows rows(options, empty ? 1 : layout.width);
        const ColorPlan& plan = rows.plan();
        const Rgb paper = plan.background() ? plan.background()->rgb : Rgb{255, 255, 255};
        InkColours inks(plan);

        // The kind of file the colours need: every ink colour of every size of box counted,
        // up to the palette's 256 with the paper.
        RowKind kind = RowKind::grey;
        std::vector<Rgb> palette{paper};
        std::unordered_map<std::uint32_t, std::uint8_t> indexOf;
        if (plan.background() || plan.colorsInk()) {
            kind = plan.varies() ? RowKind::palette : RowKind::twoColours;
            std::set<std::pair<std::int64_t, std::int64_t>> sizes = layout.boxSizes;
            if (sizes.empty()) {
                sizes.emplace(1, 1);
            }
            for (const auto& [w, h] : sizes) {
                inks.forBox(w, h);
                for (const Rgb& c : inks.all()) {
                    if (indexOf.emplace(packed(c), static_cast<std::uint8_t>(palette.size()))
                            .second) {
                        palette.push_back(c);
                    }
                    if (palette.size() > 256) {
                        break;
                    }
                }
                if (palette.size() > 256) {
                    kind = RowKind::rgb;
                    break;
                }
            }
        }
        int bitDepth = 1;
        int colourType = 0;
        std::size_t rowBytes = static_cast<std::size_t>((outWidth + 7) / 8);
        if (kind == RowKind::twoColours) {
            colourType = 3;
            palette.resize(2);  // the paper, then the one ink colour
        } else if (kind == RowKind::palette) {
            colourType = 3;
            bitDepth = 8;
            rowBytes = static_cast<std::size_t>(outWidth);
            inks.usePalette(&indexOf);
        } else if (kind == RowKind::rgb) {
            colourType = 2;
            bitDepth = 8;
            rowBytes = 3 * static_cast<std::size_t>(outWidth);
        }

        PngHeader header;
        header.width = static_cast<std::uint32_t>(outWidth);
        header.height = static_cast<std::uint32_t>(outHeight);
        header.bitDepth = static_cast<std::uint8_t>(bitDepth);
        header.colour = static_cast<PngHeader::Colour>(colourType);
        if (colourType == 3) {
            for (const Rgb& c : palette) {
                header.palette.insert(header.palette.end(), {c.r, c.g, c.b});
            }
        }
        PngOutput png(out);
        PngEncoder encoder(
            [&png](const std::uint8_t* bytes, std::size_t length) { png.append(bytes, length); },
            header, options.threads);
        // A row the same as the one before goes as a repeat, which costs zlib next to nothing
        // (the scale's copies, blank rows).
        std::vector<std::uint8_t> row(rowBytes);
        std::vector<std::uint8_t> last(rowBytes);
        bool anyRow = false;
        const auto emit = [&]() {
            if (anyRow && std::equal(row.begin(), row.end(), last.begin())) {
                if (!encoder.repeatRow()) {
                    zlibFailed();
                }
                return;
            }
            if (!encoder.row(row.data())) {
                zlibFailed();
            }
            row.swap(last);
            anyRow = true;
        };
        const auto makeRow = [&](const std::uint8_t* ink, std::int64_t boxY) {
            std::uint8_t* to = row.data();
            switch (kind) {
                case RowKind::grey:
                    // One bit, 1 white: the ink's bits the other way round.
                    for (std::size_t b = 0; b < rowBytes; ++b) {
                        to[b] = static_cast<std::uint8_t>(~ink[b]);
                    }
                    if (const int spare = static_cast<int>(outWidth % 8); spare != 0) {
                        to[rowBytes - 1] |= static_cast<std::uint8_t>(0xFF >> spare);
                    }
                    break;
                case RowKind::twoColours:
                    std::memcpy(to, ink, rowBytes);
                    break;
                case RowKind::palette:
                    for (std::int64_t x = 0; x < outWidth; ++x) {
                        to[x] = bitAt(ink, x) ? inks.indexAt(x / s, boxY) : 0;
                    }
                    break;
                case RowKind::rgb:
                    for (std::int64_t x = 0; x < outWidth; ++x) {
                        const Rgb& c = bitAt(ink, x) ? inks.at(x / s, boxY) : paper;
                        to[3 * x] = c.r;
                        to[3 * x + 1] = c.g;
                        to[3 * x + 2] = c.b;
                    }
                    break;
            }
            // Row by row, prev's bytes are this row's when it repeats.
            emit();
        };

        if (empty) {
            // One pixel of paper (of ink, inverted), without frames.
            inks.forBox(1, 1);
            const std::uint8_t blank[2] = {static_cast<std::uint8_t>(options.invert ? 0x80 : 0), 0};
            makeRow(blank, 0);
        } else {
            for (std::int64_t r = 0; r < layout.blocks; ++r) {
                PictureRecordHead head;
                const std::uint8_t* body = reader.next(head);
                rows.startBox(head, body);
                inks.forBox(rows.boxWidth(), rows.boxHeight());
                const std::int64_t gap =
                    r + 1 < layout.blocks && !options.vertical ? options.lineGap : 0;
                for (std::int64_t y = 0; y < rows.boxHeight() + gap; ++y) {
                    rows.artRow(y);
                    for (std::int64_t sub = 0; sub < s; ++sub) {
                        makeRow(rows.inkRow(y * s + sub), y);
                    }
                }
            }
        }
        if (!encoder.finish()) {
            zlibFailed();
        }
        png.flush();
        return {};
    } catch (const Stop& stop) {
        return stop.outcome;
    } catch (const std::bad_alloc&) {
        PngOutcome outcome;
        outcome.kind = PngOutcome::Kind::cannotMake;
        outcome.why = "not enough memory to make it";
        return outcome;
    }
}

}  // namespace kitvu
