// The typeface chosen for a run, drawn from the glyphs an earlier run drew with it where it can,
// so that a run whose characters were all drawn before opens no font with FreeType at all:
// once fontconfig's answer is kept, opening the face (parsing a bitmap font's metrics, the
// auto-hinter's look at every character of an outline font) is most of what is left of the
// start-up of `kitvu render --size`.
//
// What is kept of a face at a size (in the user's cache, typeface_cache.h, valid while the font
// file and kitvu are as they were): its cells, whether it draws from a strike, the glyphs drawn
// and the characters asked for that it lacks. The face is opened only for a character of
// neither; what it answers then is kept for the next run when the source is done with.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/typefaces/freetype_source.h"
#include "platform/typefaces/typeface_cache.h"

namespace kitvu {

struct KeptFace {
    FreeTypeSource::Cells cells;
    bool strike = false;  // its glyphs are copied from a strike of the size
    std::map<char32_t, GlyphBitmap> glyphs;
    std::set<char32_t> missing;  // asked for, and not held
};

class KeptGlyphsSource : public GlyphSource {
  public:
    // The face `index` of `file` drawn at `drawSize` into cells of `size`: what `cache` keeps of
    // it, else the face opened now (null with `problem` set when it cannot be).
    static std::shared_ptr<KeptGlyphsSource> open(const TypefaceCache& cache,
                                                  std::shared_ptr<FreeTypeLibrary> library,
                                                  const std::string& file, int index, int drawSize,
                                                  int size, std::string& problem);
    // Keeps the glyphs drawn for the next run.
    ~KeptGlyphsSource() override;

    std::int16_t lineHeight() const override {
        return static_cast<std::int16_t>(kept_.cells.height);
    }
    bool holds(char32_t c) const override;
    bool glyph(char32_t c, GlyphBitmap& out) const override;
    bool concurrent() const override { return true; }

    int baseline() const { return kept_.cells.baseline; }
    bool drawsFromStrike() const { return kept_.strike; }
    // The key its entry is kept under (for tests).
    static std::string cacheKey(const std::string& file, int index, int drawSize, int size);
    // Whether an earlier run's glyphs are drawn from (for tests).
    bool fromCache() const { return fromCache_; }
    // The face itself, opened the first time it is needed; null when it cannot open.
    std::shared_ptr<const FreeTypeSource> face() const;

  private:
    KeptGlyphsSource(TypefaceCache cache, std::string key, std::shared_ptr<FreeTypeLibrary> library,
                     std::string file, int index, int drawSize)
        : cache_(std::move(cache)),
          key_(std::move(key)),
          library_(std::move(library)),
          file_(std::move(file)),
          index_(index),
          drawSize_(drawSize) {}
    std::shared_ptr<const FreeTypeSource> faceLocked() const;

    TypefaceCache cache_;
    std::string key_;
    std::shared_ptr<FreeTypeLibrary> library_;
    std::string file_;
    int index_;
    int drawSize_;
    bool fromCache_ = false;

    mutable std::mutex mutex_;  // over all that follows
    mutable KeptFace kept_;
    mutable std::shared_ptr<const FreeTypeSource> face_;
    mutable bool triedFace_ = false;
    mutable std::size_t keptBytes_ = 0;  // the rows of kept_.glyphs
    mutable bool changed_ = false;       // glyphs drawn or characters missed that were not kept
};

}  // namespace kitvu
