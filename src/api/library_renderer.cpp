/*
 * Draws texts for the C functions, whole or in pieces, with one engine per text. Making a renderer
 * parses and settles the options, gets the shared fonts and opens the glyph chain, each step
 * needing the one before. A text then goes through begin, write and end: the engine draws into a
 * Stream, which passes the art to the caller's sink or keeps it until the end. The public calls
 * take the renderer's mutex and leave the work to the ...Locked methods, which expect it to be
 * held. A failed write drops the stream, and a new begin is needed.
 */
#include "api/library_renderer.h"

#include <cstdio>
#include <exception>
#include <new>
#include <optional>

#include "api/library_options.h"
#include "api/picture_in_memory.h"
#include "api/shared_fonts.h"
#include "batch/requested_glyph_chain.h"
#include "codes/shown_value.h"
#include "codes/utf8.h"
#include "font/default_glyph_sources.h"
#include "platform/places/library_place.h"
#include "platform/places/module_places.h"
#ifndef __EMSCRIPTEN__
#include "platform/modules/typeface_loader.h"
#endif

namespace kitvu {

namespace {

// Art is handed to a sink in pieces of about this size, or at once where a line is complete and
// the caller waits for it.
constexpr std::size_t sinkPieceSize = 64 * 1024;

// The program file that the library finds its files from, asked once.
const std::string& standIn() {
    // A function-local static is initialised once even when several threads arrive together, so no
    // lock is needed here.
    static const std::string file = libraryStandIn();
    return file;
}

// Opening typefaces goes through the module's one FreeType and fontconfig: one renderer at a
// time opens them, while drawing with faces already open may go on at once.
std::mutex& typefaceOpening() {
    // Shared by make() and libraryTypefaces(), across all renderers of the process, unlike the
    // mutex that each renderer has for its own calls.
    static std::mutex mutex;
    return mutex;
}

// Where the typeface module is looked for; WebAssembly has none (requested_glyph_chain.h).
std::vector<std::string> typefaceModulePlaces() {
#ifdef __EMSCRIPTEN__
    return {};
#else
    return modulePlaces(typefaceModuleFile, standIn());
#endif
}

// An SVG's header is written over its start after the last line, and a PNG is encoded from all its
// records at once, so neither can be passed on piece by piece.
bool heldToTheEnd(RenderFormat format) {
    return format == RenderFormat::svg || format == RenderFormat::png;
}

// One line for each value, with newlines between them and none after the last; an empty span gives
// "". Values from 0xDC80 to 0xDCFF are bytes that Stream::missing() moved there: 0xDCE4 is
// reported as byte 0xE4, while 0x4F60 is reported as U+4F60.
std::string missingLines(std::span<const std::uint32_t> missing) {
    std::string lines;
    for (const std::uint32_t value : missing) {
        char text[64];
        if (value >= 0xDC80 && value <= 0xDCFF) {
            std::snprintf(text, sizeof text, "invalid UTF-8 (byte 0x%02X)", value - 0xDC00);
        } else {
            std::snprintf(text, sizeof text, "U+%04X is not in the font",
                          static_cast<unsigned>(value));
        }
        lines += (lines.empty() ? "" : "\n") + std::string(text);
    }
    return lines;
}

}  // namespace

// One text on its way: the engine, and where its art goes.
class LibraryRenderer::Stream final : public ArtSink {
  public:
    Stream(LibraryRenderer& owner, LibrarySink sink) : owner_(owner), sink_(std::move(sink)) {
        // Set before the engine is built, because the engine is given *this and gathers() and
        // take() depend on it.
        held_ = heldToTheEnd(owner.options_.format);
        engine_.emplace(owner.options_, *owner.chain_, owner.fonts_->faces(), *this,
                        owner.drawAhead_);
        engine_->handOnLongLines();
    }

    // Clearing `art` is how a piece is taken; left as it is, it goes on growing in the engine's
    // hands. With `now` false, 10,000 bytes stay there and 70,000 are passed on. After a stop the
    // art is thrown away, and the stop itself is seen by writeLocked or endLocked through
    // stopped().
    void take(std::string& art, bool now) override {
        if (stopped_) {
            art.clear();
        } else if (held_) {
            kept_ += art;
            art.clear();
        } else if (now || art.size() >= sinkPieceSize) {
            pass(art);
            art.clear();
        }
    }
    // The same size at which take() passes art on. Held art is taken at any size, so there is
    // nothing to wait for and the answer is 0.
    std::size_t gathers() const override { return held_ ? 0 : sinkPieceSize; }
    void missing(std::span<const MissingCharacter> characters) override {
        for (const MissingCharacter& missing : characters) {
            // An invalid byte is moved to 0xDC00 plus its value, so 0xFF becomes 0xDCFF and cannot
            // be mistaken for the character U+00FF. missingLines() undoes this.
            owner_.missing_.push_back(missing.invalidByte
                                          ? 0xDC00 + (missing.value & 0xFF)
                                          : static_cast<std::uint32_t>(missing.value));
        }
    }

    RenderEngine& engine() { return *engine_; }
    bool stopped() const { return stopped_; }

    // The art kept to the end, finished: SVG's header over its start, a PNG made of its
    // records. False with `error` set when the picture cannot be made.
    bool finishKept(std::string& error) {
        // True means only that nothing went wrong in making the picture; the caller still has to
        // ask stopped().
        if (!held_ || stopped_) {
            return true;
        }
        if (owner_.options_.format == RenderFormat::svg) {
            const std::string header = engine_->finalHeader();
            // Overwrites as many bytes as the final header has, so the start that the engine wrote
            // must have the same length. For a header of 200 bytes, the first 200 of kept_ are
            // replaced and the drawing after them stays in place.
            kept_.replace(0, std::min(header.size(), kept_.size()), header);
            pass(kept_);
            return true;
        }
        const RenderOptions& options = owner_.options_;
        PicturePngOptions png;
        png.scale = owner_.request_.scale;
        png.invert = options.invert;
        png.lineGap = options.effects.lineGap;
        png.vertical = options.effects.vertical;
        png.frames = options.effects.frames;
        png.color = options.effects.color;
        PictureInMemory picture = encodePicture(kept_, png);
        // Swapping with an empty string gives the memory back, which clear() need not do. The
        // records are no longer needed once the picture exists.
        std::string().swap(kept_);
        if (!picture.error.empty()) {
            error = "the PNG picture cannot be made: " + picture.error;
            return false;
        }
        pass(picture.png);
        return true;
    }

  private:
    void pass(const std::string& art) {
        // Empty art never reaches the sink, so a sink is not called with 0 bytes. A false answer
        // is remembered for the rest of the text.
        if (!art.empty() && !sink_(art)) {
            stopped_ = true;
        }
    }

    LibraryRenderer& owner_;
    LibrarySink sink_;
    bool held_ = false;
    bool stopped_ = false;
    std::string kept_;
    // Last, so that it is destroyed first, while the sink and the kept art are still there. It is
    // optional because it can be built only after held_ is set.
    std::optional<RenderEngine> engine_;
};

// Defined here because Stream is complete only in this file, and destroying the renderer destroys
// the stream it may still hold.
LibraryRenderer::~LibraryRenderer() = default;

LibraryRenderer::Made LibraryRenderer::make(std::span<const std::string> options) {
    Made made;
    try {
        LibraryRequest parsed = parseLibraryOptions(options);
        if (!parsed.error.empty()) {
            made.status = LibraryStatus::option;
            made.message = std::move(parsed.error);
            return made;
        }
        SettledLibraryOptions settled = settleLibraryOptions(parsed.request);
        if (!settled.error.empty()) {
            made.status = LibraryStatus::option;
            made.message = std::move(settled.error);
            return made;
        }
        std::unique_ptr<LibraryRenderer> renderer(new LibraryRenderer());
        // Moved only after settling, which reads the parsed request. The renderer keeps both:
        // options_ for drawing, request_ for the font file, the scale and `strict`.
        renderer->request_ = std::move(parsed.request);
        renderer->options_ = std::move(settled.options);
        FontsProblem problem;
        renderer->fonts_ =
            sharedFonts(renderer->request_.fontFile, renderer->options_.face, standIn(), problem);
        if (!renderer->fonts_) {
            made.status = LibraryStatus::data;
            made.message = std::move(problem.problem);
            return made;
        }
        const LoadedFonts& fonts = *renderer->fonts_;
        std::vector<NamedGlyphSource> defaults = defaultGlyphSources(
            fonts.font(), fonts.glyphData(), renderer->options_.face, fonts.faces() != nullptr);
        RequestedGlyphChain chain;
        {
            // The lock covers only the opening of the chain. Parsing, the shared fonts and the
            // default sources are done before it, so renderers wait for each other no longer than
            // needed.
            const std::lock_guard<std::mutex> lock(typefaceOpening());
            chain = openRequestedGlyphChain(renderer->request_, std::move(defaults),
                                            typefaceModulePlaces());
        }
        if (!chain.chain) {
            made.status = LibraryStatus::data;
            made.message = std::move(chain.problem);
            return made;
        }
        renderer->chain_ = std::move(chain.chain);
        renderer->drawAhead_ = std::move(chain.drawAhead);
        made.renderer = std::move(renderer);
    } catch (const std::bad_alloc&) {
        // Replaces the whole result, so no renderer comes with an error status; the half-made one
        // was freed as the exception left the block.
        made = Made{nullptr, LibraryStatus::output, "out of memory"};
    } catch (const std::exception& error) {
        made = Made{nullptr, LibraryStatus::output, error.what()};
    }
    return made;
}

// Keeps the message for message() and returns the status, so that a failing step can end in one
// statement. The renderer's mutex must be held.
LibraryStatus LibraryRenderer::fail(LibraryStatus status, std::string message) {
    message_ = std::move(message);
    return status;
}

// An old message must not outlive a call that succeeds. render() runs this at each of its steps
// but stops at the first failure, so that failure's message stays.
LibraryStatus LibraryRenderer::startCall() {
    message_.clear();
    return LibraryStatus::ok;
}

LibraryStatus LibraryRenderer::render(std::string_view text, std::string& art) {
    // Held over all three steps, so no other thread's text can come in between. The ...Locked
    // methods are used because a std::mutex must not be locked twice by one thread.
    const std::lock_guard<std::mutex> lock(mutex_);
    art.clear();
    std::string made;
    // The sink refers to the local `made`. That is sound because a stream that has begun is gone
    // before this method returns: a failed write resets it and endLocked takes it away. A stream
    // that the caller had begun and not ended is dropped here too.
    LibraryStatus status = beginLocked([&made](std::string_view bytes) {
        made += bytes;
        return true;
    });
    if (status == LibraryStatus::ok) {
        // `now` is false since nobody waits for single lines; the art may gather into larger
        // pieces.
        status = writeLocked(text, false);
    }
    if (status == LibraryStatus::ok) {
        status = endLocked();
    }
    if (status == LibraryStatus::ok || status == LibraryStatus::missing) {
        art = std::move(made);
    }
    return status;
}

LibraryStatus LibraryRenderer::begin(LibrarySink sink) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return beginLocked(std::move(sink));
}

LibraryStatus LibraryRenderer::write(std::string_view piece) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return writeLocked(piece, true);
}

LibraryStatus LibraryRenderer::end() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return endLocked();
}

LibraryStatus LibraryRenderer::beginLocked(LibrarySink sink) {
    startCall();
    // The old stream goes first: it refers to this renderer and adds to missing_, which is emptied
    // next for the new text.
    stream_.reset();
    missing_.clear();
    try {
        stream_ = std::make_unique<Stream>(*this, std::move(sink));
    } catch (const std::bad_alloc&) {
        stream_.reset();
        return fail(LibraryStatus::output, "out of memory");
    }
    return LibraryStatus::ok;
}

LibraryStatus LibraryRenderer::writeLocked(std::string_view piece, bool now) {
    startCall();
    if (!stream_) {
        return fail(LibraryStatus::usage, "no text has begun (kitvu_stream_begin)");
    }
    try {
        stream_->engine().write(piece, now);
    } catch (const std::bad_alloc&) {
        // Each failure in this method drops the stream, as the engine may have stopped halfway
        // through a piece. Further writes then give `usage` until a new begin, while missing_ can
        // still be read.
        stream_.reset();
        return fail(LibraryStatus::output, "out of memory");
    } catch (const std::exception& error) {
        stream_.reset();
        return fail(LibraryStatus::output, error.what());
    }
    if (stream_->stopped()) {
        stream_.reset();
        return fail(LibraryStatus::sink, "the sink stopped the text");
    }
    return LibraryStatus::ok;
}

LibraryStatus LibraryRenderer::endLocked() {
    startCall();
    if (!stream_) {
        return fail(LibraryStatus::usage, "no text has begun (kitvu_stream_begin)");
    }
    // Taken out of the member at once, so the text is over however this method returns, and a
    // second end gives `usage`.
    const std::unique_ptr<Stream> stream = std::move(stream_);
    std::string error;
    try {
        stream->engine().finish();
        // Has to follow finish(), which draws the rest of the text; only then are the SVG header
        // and the PNG's records final.
        if (!stream->finishKept(error)) {
            return fail(LibraryStatus::output, std::move(error));
        }
    } catch (const std::bad_alloc&) {
        return fail(LibraryStatus::output, "out of memory");
    } catch (const std::exception& caught) {
        return fail(LibraryStatus::output, caught.what());
    }
    // Asked after finishKept(), because a held picture reaches the sink only there and may be
    // refused then. A stopped sink comes before missing characters in the status.
    if (stream->stopped()) {
        return fail(LibraryStatus::sink, "the sink stopped the text");
    }
    // Reached when all the art has been delivered, so this status takes nothing back. Without
    // `strict` the call gives ok, and missing_ still lists the characters.
    if (request_.strict && stream->engine().anyMissing()) {
        return fail(LibraryStatus::missing, missingLines(missing_));
    }
    return LibraryStatus::ok;
}

bool libraryTypefaces(std::string& list, std::string& problem) {
#ifdef __EMSCRIPTEN__
    (void)list;
    problem = "installed typefaces are not in this build of kitvu";
    return false;
#else
    // Held until the end, so the module is not listing typefaces while a renderer opens some
    // through it.
    const std::lock_guard<std::mutex> lock(typefaceOpening());
    const auto& found = typefaceModule(modulePlaces(typefaceModuleFile, standIn()));
    if (found.table == nullptr) {
        problem = found.problem;
        return false;
    }
    std::vector<std::string> lines;
    if (!listTypefaces(*found.table, lines, problem)) {
        return false;
    }
    // Touched only after the listing has succeeded, so a failure leaves the caller's string as it
    // was. Unlike in missingLines(), the last line ends with a newline too.
    list.clear();
    for (const std::string& line : lines) {
        list += line + "\n";
    }
    return true;
#endif
}

}  // namespace kitvu
