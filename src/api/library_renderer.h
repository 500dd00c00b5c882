// A renderer of the library: the options of a request settled and its glyph sources opened
// once, then any number of texts drawn through the one engine, whole or in pieces, into a
// string or a sink of the caller's. Nothing here prints, exits or lets an exception out: every
// call gives a status, and the message and the missing characters of the last call stay with
// the renderer. Calls on one renderer from several threads wait for each other.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "batch/render_engine.h"
#include "batch/render_fonts.h"
#include "options/option_table.h"

namespace kitvu {

// The statuses of kitvu.h, with the same numbers.
enum class LibraryStatus {
    ok = 0,
    option = 1,
    data = 2,
    missing = 3,
    sink = 4,
    output = 5,
    usage = 6,
};

// Takes the bytes of the art; false stops the stream.
using LibrarySink = std::function<bool(std::string_view bytes)>;

class LibraryRenderer {
  public:
    struct Made {
        std::unique_ptr<LibraryRenderer> renderer;  // nullptr: `status` and `message` say why
        LibraryStatus status = LibraryStatus::ok;
        std::string message;
    };
    static Made make(std::span<const std::string> options);

    ~LibraryRenderer();

    // The whole of a text into `art`.
    LibraryStatus render(std::string_view text, std::string& art);

    LibraryStatus begin(LibrarySink sink);
    LibraryStatus write(std::string_view piece);
    LibraryStatus end();

    // Of the last call.
    const std::string& message() const { return message_; }
    const std::vector<std::uint32_t>& missing() const { return missing_; }

  private:
    class Stream;
    LibraryRenderer() = default;

    LibraryStatus fail(LibraryStatus status, std::string message);
    LibraryStatus startCall();
    LibraryStatus beginLocked(LibrarySink sink);
    LibraryStatus writeLocked(std::string_view piece, bool now);
    LibraryStatus endLocked();

    RenderRequest request_;
    RenderOptions options_;
    std::shared_ptr<const LoadedFonts> fonts_;
    std::unique_ptr<GlyphChain> chain_;
    DrawAhead drawAhead_;
    std::unique_ptr<Stream> stream_;
    std::string message_;
    std::vector<std::uint32_t> missing_;
    std::mutex mutex_;
};

// The installed typefaces that hold CJK, one a line, as `kitvu render --list-typefaces` lists
// them; false with `problem` said.
bool libraryTypefaces(std::string& list, std::string& problem);

}  // namespace kitvu
