// The renderer's last stage: blocks of art into the bytes of a format. A writer appends to
// the string it is attached to; the front end hands that string on to the output.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "render/art_block.h"
#include "render/render_options.h"

namespace kitvu {

class FormatWriter : public BlockSink {
  public:
    void attach(std::string& out) { out_ = &out; }
    // Called with the attached string whenever what is in it may go out, in the middle of a
    // block too; the callee may take the bytes (and leave the string empty). Without it, the
    // string takes everything until the caller hands it on.
    void setHandOn(std::function<void(std::string&)> handOn) { handOn_ = std::move(handOn); }
    // What comes before the first block (HTML: the <pre>) and after the last. A writer that is
    // never begun writes blocks alone, going on from art that another writer of the same
    // options began: no head, and its first block comes after others (a text cut at a line
    // end and drawn in parts). The cell and picture formats can be cut so.
    virtual void begin() {}
    virtual void finish() {}
    // Pixels across one output cell, and the terminal columns one cell takes: the layout wraps
    // and aligns in whole cells.
    virtual int cellPixels() const { return 1; }
    virtual int cellColumns() const { return 1; }
    // The text as it comes, for a writer that names the art by it (SVG's and HTML's title).
    virtual void text(std::string_view) {}
    // A writer whose first bytes are known only at the end (SVG's size) writes a placeholder of
    // the same length in begin() and gives the real bytes here after finish(); "" for others.
    virtual std::string finalHeader() const { return {}; }
    // Pixel rows in one output row: page heights are whole rows.
    virtual int cellRows() const { return 1; }

  protected:
    std::string& out() { return *out_; }
    void handOn() {
        if (handOn_) {
            handOn_(*out_);
        }
    }

  private:
    std::string* out_ = nullptr;
    std::function<void(std::string&)> handOn_;
};

std::unique_ptr<FormatWriter> makeFormatWriter(const RenderOptions& options);

// The bits of n pixels (n <= 8) of a glyph row from pixel x on, the leftmost highest; pixels
// outside the glyph give `outside`.
unsigned glyphBits(const PlacedGlyph& glyph, int height, int row, int x, int n, unsigned outside);

}  // namespace kitvu
