// A glyph source that may be asked from several threads at once, made of one that may not:
// each question is asked under a lock, which the sources of one run share (and so may whatever
// else must not run beside them).
#pragma once

#include <memory>
#include <mutex>

#include "font/glyph_source.h"

namespace kitvu {

class LockedGlyphSource final : public GlyphSource {
  public:
    LockedGlyphSource(std::shared_ptr<const GlyphSource> source, std::shared_ptr<std::mutex> lock)
        : source_(std::move(source)), lock_(std::move(lock)), lineHeight_(source_->lineHeight()) {}

    std::int16_t lineHeight() const override { return lineHeight_; }
    bool holds(char32_t c) const override {
        const std::lock_guard<std::mutex> held(*lock_);
        return source_->holds(c);
    }
    bool glyph(char32_t c, GlyphBitmap& out) const override {
        const std::lock_guard<std::mutex> held(*lock_);
        return source_->glyph(c, out);
    }
    bool concurrent() const override { return true; }

  private:
    std::shared_ptr<const GlyphSource> source_;
    std::shared_ptr<std::mutex> lock_;
    std::int16_t lineHeight_;
};

}  // namespace kitvu
