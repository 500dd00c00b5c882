// The renderer's last stage: blocks of art into the bytes of a format. A writer appends to
// the string it is attached to; the front end hands that string on to the output.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "render/art_block.h"
#include "render/render_options.h"
#include "render/text_title.h"

namespace kitvu {

// Where the art of the parts of a text drawn before a part ended, for a writer whose bytes
// depend on it (see FormatWriter::placesArt).
struct ArtPlace {
    long long height = 0;     // pixels from the top
    long long width = 0;      // of the widest block, in pixels
    long long gradients = 0;  // numbered so far
    bool anyBlock = false;
    TextTitle title;  // of all the text so far
};

class FormatWriter : public BlockSink {
  public:
    void attach(std::string& out) { out_ = &out; }
    // Called with the attached string whenever what is in it may go out, in the middle of a
    // block too; the callee may take the bytes (and leave the string empty). Without it, the
    // string takes everything until the caller hands it on.
    void setHandOn(std::function<void(std::string&)> handOn) { handOn_ = std::move(handOn); }
    // For a writer that holds its blocks back (see placesArt) and would hold too much: where
    // the art before it ends, known once the parts before are drawn (it waits for them); it
    // then writes its blocks as they come.
    void setPlaceBefore(std::function<ArtPlace()> placeBefore) {
        placeBefore_ = std::move(placeBefore);
    }
    // What comes before the first block (HTML: the <pre>) and after the last.
    virtual void begin() {}
    virtual void finish() {}
    // Pixels across one output cell, and the terminal columns one cell takes: the layout wraps
    // and aligns in whole cells.
    virtual int cellPixels() const { return 1; }
    virtual int cellColumns() const { return 1; }
    // The text as it comes, for a writer that names the art by it (SVG's title).
    virtual void text(std::string_view) {}
    // The text that follows what was given to text(), which another writer will see: for a
    // writer that names the art by the text it has seen when it writes its first block (HTML).
    virtual void textAhead(std::string_view more) { text(more); }
    // A writer whose first bytes are known only at the end (SVG's size) writes a placeholder of
    // the same length in begin() and gives the real bytes here after finish(); "" for others.
    virtual std::string finalHeader() const { return {}; }
    // Pixel rows in one output row: page heights are whole rows.
    virtual int cellRows() const { return 1; }
    // What this writer writes goes on from blocks another writer of the same options wrote
    // (a later part of the text, drawn on another thread): no head, and its first block comes
    // after others. The cell writer's art can be cut so, and SVG's, placed (see placesArt).
    virtual void continueArt() {}
    // The bytes of its blocks depend on where the art before them ended (SVG: places counted
    // from the top, numbered gradients). Such a writer, when it continues art, holds its blocks
    // (and its end, at finish) back. placeAfter() gives it where the parts before ended and
    // returns where its own part ends; it is called once a part's text is all given, for the
    // first part too (whose blocks went out as they came unless holdArt() held them).
    // writeHeld() then writes what it held.
    virtual bool placesArt() const { return false; }
    // The first part's writer holds its blocks back too (after begin()).
    virtual void holdArt() {}
    virtual ArtPlace placeAfter(const ArtPlace& before) { return before; }
    virtual void writeHeld() {}

  protected:
    std::string& out() { return *out_; }
    void handOn() {
        if (handOn_) {
            handOn_(*out_);
        }
    }

    bool canPlaceEarly() const { return static_cast<bool>(placeBefore_); }
    ArtPlace placeBefore() { return placeBefore_(); }

  private:
    std::string* out_ = nullptr;
    std::function<void(std::string&)> handOn_;
    std::function<ArtPlace()> placeBefore_;
};

std::unique_ptr<FormatWriter> makeFormatWriter(const RenderOptions& options);

// The bits of n pixels (n <= 8) of a glyph row from pixel x on, the leftmost highest; pixels
// outside the glyph give `outside`.
unsigned glyphBits(const PlacedGlyph& glyph, int height, int row, int x, int n, unsigned outside);

}  // namespace kitvu
