#include "batch/render_command.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "batch/font_command_line.h"
#include "batch/late_header.h"
#include "batch/parallel_render.h"
#include "batch/picture_png.h"
#include "batch/render_command_line.h"
#include "batch/render_engine.h"
#include "batch/render_fonts.h"
#include "batch/requested_glyph_chain.h"
#include "batch/unicode_line_breaks.h"
#include "codes/shown_value.h"
#include "codes/utf8.h"
#include "font/default_glyph_sources.h"
#include "font/font_loader.h"
#include "font/glyph_cells.h"
#include "font/glyph_chain.h"
#include "font/kitvu_font_source.h"
#include "font/locked_glyph_source.h"
#include "options/option_docs.h"
#include "platform/modules/typeface_loader.h"
#include "platform/places/font_search.h"
#include "platform/places/module_places.h"
#include "platform/posix/font_file.h"
#include "platform/posix/posix_io.h"
#include "platform/terminal/terminal_answers.h"
#include "render/font_export.h"
#include "render/text_renderer.h"

namespace kitvu {

namespace {

constexpr std::size_t outputBufferSize = 1024 * 1024;  // written in pieces of at least this
// Small enough that the art of one piece stays near the output buffer's size.
constexpr std::size_t inputPieceSize = 4 * 1024;

enum class WriteState { fine, readerGone, failed };

// Writes all of `bytes` to standard output; the errno of a failure goes to `error`.
WriteState writeAll(const std::string& bytes, int& error, int fd = STDOUT_FILENO) {
    if (posixIo::writeAll(fd, bytes.data(), bytes.size(), posixIo::WhenFull::wait)) {
        return WriteState::fine;
    }
    if (errno == EPIPE) {
        return WriteState::readerGone;
    }
    error = errno;
    return WriteState::failed;
}

int sayWriteFailure(WriteState state, int error, const LateHeaderOutput* late = nullptr);

}  // namespace

int writeHelp(std::string_view text) {
    // As GNU programs do: output that does not arrive is a failure (a full disk, a closed pipe
    // under SIGPIPE ignored); the default SIGPIPE ends the program quietly as ever.
    if (posixIo::writeAll(STDOUT_FILENO, text.data(), text.size(), posixIo::WhenFull::wait)) {
        return 0;
    }
    return sayWriteFailure(WriteState::failed, errno);
}

namespace {

int sayWriteFailure(WriteState state, int error, const LateHeaderOutput* late) {
    if (state == WriteState::failed) {
        if (late != nullptr) {
            late->sayWriteFailure(error);
        } else {
            std::cerr << "kitvu: standard output: " << std::strerror(error) << "\n";
        }
        return 1;
    }
    return 0;
}

void sayMissing(std::span<const MissingCharacter> characters) {
    for (const MissingCharacter& missing : characters) {
        char text[64];
        if (missing.invalidByte) {
            std::snprintf(text, sizeof text, "kitvu: invalid UTF-8 (byte 0x%02X)",
                          static_cast<unsigned>(missing.value));
            std::cerr << text << ", shown as \xE2\x96\xA1\n";
        } else {
            std::snprintf(text, sizeof text, "kitvu: U+%04X", static_cast<unsigned>(missing.value));
            std::cerr << text;
            // The character itself too, unless it would show as nothing or act on the line.
            if (const std::string character = utf8::encode(missing.value);
                shownValue(character) == character) {
                std::cerr << " " << character;
            }
            std::cerr << " is not in the font, shown as \xE2\x96\xA1\n";
        }
    }
}

// Writes standard output in big pieces from a thread of its own, so that the art of the next
// piece is made while the last one is written: to a file or a pipe the run then takes about
// as long as the write alone. A reader that went away (EPIPE) ends the run quietly; any other
// failure is said once, at the end.
class Output final : public ArtSink {
  public:
    // Into the late header's file where there is one, which names it in a failure.
    explicit Output(int fd, const LateHeaderOutput* late = nullptr) : fd_(fd), late_(late) {}
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() {
        if (writer_.joinable()) {
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                stop_ = true;
            }
            changed_.notify_all();
            writer_.join();
        }
    }

    // Hands `pending` over once it is big enough; it comes back empty.
    void add(std::string& pending) {
        if (pending.size() >= outputBufferSize) {
            hand(pending, false);
        }
    }
    // Hands `pending` over and waits until it is written.
    void flush(std::string& pending) { hand(pending, true); }

    void take(std::string& art, bool now) override { now ? flush(art) : add(art); }
    std::size_t gathers() const override { return outputBufferSize; }
    void missing(std::span<const MissingCharacter> characters) override { sayMissing(characters); }

    WriteState state() const { return state_.load(); }
    int exitStatus() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return sayWriteFailure(state_.load(), error_, late_);
    }

  private:
    void hand(std::string& pending, bool wait) {
        if (!writer_.joinable()) {
            if (wait) {
                // All the art in one piece (a few words): nothing to make meanwhile, so it is
                // written here, without the cost of starting a thread.
                int error = 0;
                const WriteState written =
                    pending.empty() ? WriteState::fine : writeAll(pending, error, fd_);
                if (written != WriteState::fine) {
                    error_ = error;
                    state_.store(written);
                }
                pending.clear();
                return;
            }
            writer_ = std::thread([this] { run(); });
        }
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !busy_; });
        if (state_.load() == WriteState::fine && !pending.empty()) {
            writing_.swap(pending);  // pending gets the written buffer back, with its room
            busy_ = true;
            changed_.notify_all();
        }
        pending.clear();
        if (wait) {
            changed_.wait(lock, [this] { return !busy_; });
        }
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return busy_ || stop_; });
            if (!busy_) {
                return;
            }
            lock.unlock();
            int error = 0;
            const WriteState written = writeAll(writing_, error, fd_);
            writing_.clear();
            lock.lock();
            if (written != WriteState::fine) {
                error_ = error;
                state_.store(written);
            }
            busy_ = false;
            changed_.notify_all();
        }
    }

    int fd_;
    const LateHeaderOutput* late_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string writing_;  // what the writer writes while busy_
    bool busy_ = false;
    bool stop_ = false;
    int error_ = 0;
    std::atomic<WriteState> state_{WriteState::fine};
    std::thread writer_;
};

int terminalWidth() {
    struct winsize size {};
    if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
        size.ws_col > 0) {
        return size.ws_col;
    }
    return 80;
}

// The rows of the terminal on standard output, less one for the prompt that follows; 0 when
// standard output is no terminal.
int terminalHeight() {
    struct winsize size {};
    if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
        size.ws_row > 1) {
        return size.ws_row - 1;
    }
    return 0;
}

// Text output is coloured as --color, $NO_COLOR and the terminal say.
ColorDepth textColorDepth(const RenderRequest& request) {
    const char* term = std::getenv("TERM");
    if (!colorWanted(request.colorWhen, ::isatty(STDOUT_FILENO) != 0, std::getenv("NO_COLOR"),
                     term)) {
        return ColorDepth::none;
    }
    // Asked for always on a terminal that says it has none: the 16 colours every terminal has.
    return std::max(ColorDepth::sixteen, terminalColorDepth(std::getenv("COLORTERM"), term));
}

// An effect's colours written to a terminal, with no --bg, are chosen for the terminal's own
// background: it is asked where standard output is a terminal (never through a pipe or into a
// file), and not while the text is read from the terminal, which the question's answer would
// come into.
bool asksTheTerminalsBackground(const RenderOptions& options, bool textFromInput) {
    const ColorOptions& color = options.effects.color;
    const bool effect = color.rainbow || color.metal || !color.gradient.empty();
    return options.format == RenderFormat::text && options.effects.depth != ColorDepth::none &&
           effect && !color.background && ::isatty(STDOUT_FILENO) != 0 &&
           !(textFromInput && ::isatty(STDIN_FILENO) != 0);
}

int usageError(const std::string& command, const std::string& message) {
    if (!message.empty()) {
        std::cerr << "kitvu " << command << ": " << message << "\n";
    }
    std::cerr << "Try 'kitvu " << command << " --help' for more information.\n";
    return 2;
}

// With --verbose: which source drew the characters, one line a source, in the order the
// sources were first used.
void sayWhereGlyphsCameFrom(const GlyphChain& chain) {
    std::vector<std::pair<std::string, std::string>> lines;
    for (const char32_t c : chain.drawn()) {
        const std::string source = chain.sourceOf(c);
        auto line = std::find_if(lines.begin(), lines.end(),
                                 [&](const auto& entry) { return entry.first == source; });
        if (line == lines.end()) {
            line = lines.insert(lines.end(), {source, ""});
        }
        const std::string character = utf8::encode(c);
        line->second += shownValue(character) == character ? character : "\xEF\xBF\xBD";
    }
    for (const auto& [source, characters] : lines) {
        std::cerr << "kitvu: from " << shownValue(source) << ": " << characters << "\n";
    }
}

int listTypefaces() {
    const auto& found = typefaceModule(modulePlaces(typefaceModuleFile));
    const kitvu_typeface_table* module = found.table;
    if (module == nullptr) {
        std::cerr << "kitvu: " << found.problem << "\n";
        return 1;
    }
    std::string problem;
    std::vector<std::string> lines;
    if (!kitvu::listTypefaces(*module, lines, problem)) {
        std::cerr << "kitvu: " << problem << "\n";
        return 1;
    }
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    int error = 0;
    return sayWriteFailure(writeAll(text, error), error);
}

// The chain of glyph sources for the request, its notices said; nullptr after the problem is
// said.
std::unique_ptr<GlyphChain> openGlyphChain(const RenderRequest& request,
                                           std::vector<NamedGlyphSource> defaults,
                                           DrawAhead& drawAhead) {
    RequestedGlyphChain opened =
        openRequestedGlyphChain(request, std::move(defaults), modulePlaces(typefaceModuleFile));
    if (!opened.chain) {
        std::cerr << "kitvu: " << opened.problem << "\n";
        return nullptr;
    }
    for (const std::string& notice : opened.notices) {
        std::cerr << "kitvu: " << notice << "\n";
    }
    drawAhead = std::move(opened.drawAhead);
    return std::move(opened.chain);
}

// How reading the start of the input ended: with more to come at once, at its end, with input
// that comes slowly (a terminal, a pipe that is not full), or with a failure.
enum class InputEnd { more, ended, slow, failed };

constexpr std::size_t parallelPieceSize = 64 * 1024;

// Standard output is a pipe, a socket or a terminal: its reader sets the pace.
bool toAReader() {
    struct stat info {};
    return ::isatty(STDOUT_FILENO) != 0 || (::fstat(STDOUT_FILENO, &info) == 0 &&
                                            (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)));
}

bool inputWaiting() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return ::poll(&input, 1, 0) > 0;
}

// Reads the start of standard input, up to parallelStartBytes, in the pieces the one-thread
// path reads, stopping early where the input ends or does not arrive at once.
InputEnd readHead(std::string& head, int& error) {
    std::vector<char> piece(inputPieceSize);
    while (head.size() < parallelStartBytes) {
        const ssize_t n = ::read(STDIN_FILENO, piece.data(), piece.size());
        if (n == 0) {
            return InputEnd::ended;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return InputEnd::failed;
        }
        head.append(piece.data(), static_cast<std::size_t>(n));
        if (static_cast<std::size_t>(n) < piece.size() && !inputWaiting()) {
            return InputEnd::slow;
        }
    }
    return InputEnd::more;
}

// What is left to read of standard input, if it is a file (0: not known).
std::size_t inputLeft() {
    struct stat info {};
    if (::fstat(STDIN_FILENO, &info) != 0 || !S_ISREG(info.st_mode)) {
        return 0;
    }
    const off_t at = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
    return at >= 0 && info.st_size > at ? static_cast<std::size_t>(info.st_size - at) : 0;
}

// The rest of a long text on standard input, after its head, drawn on several threads, each
// worker with its own chain over the run's sources (those that cannot serve several threads
// behind one lock), written as one thread writes it.
int renderInParallel(const std::string& head, const RenderOptions& options, GlyphChain& chain,
                     const FaceConverter* faces, const DrawAhead& drawAhead, bool strict,
                     LateHeaderOutput* late,
                     const std::function<int(const std::string&)>& finishLate) {
    const int outFd = late != nullptr ? late->fd() : STDOUT_FILENO;
    auto sourceLock = std::make_shared<std::mutex>();
    const std::unique_ptr<GlyphChain> shared = chain.twin(
        [&](std::shared_ptr<const GlyphSource> source) -> std::shared_ptr<const GlyphSource> {
            if (source->concurrent()) {
                return source;
            }
            return std::make_shared<LockedGlyphSource>(std::move(source), sourceLock);
        });
    const auto makePipeline = [&]() {
        RenderPipeline pipeline;
        pipeline.chain =
            shared->twin([](std::shared_ptr<const GlyphSource> source) { return source; });
        pipeline.renderer = std::make_unique<TextRenderer>(
            options, std::vector<const GlyphSource*>{pipeline.chain.get()}, faces,
            unicodeLineBreaks());
        pipeline.chain->forgetDrawn();  // the renderer's own look-up of □
        return pipeline;
    };
    WriteState state = WriteState::fine;
    int writeError = 0;
    std::vector<iovec> pieces;
    const auto writeOut = [&](std::span<const std::string> art) {
        pieces.clear();
        for (const std::string& piece : art) {
            pieces.push_back(iovec{const_cast<char*>(piece.data()), piece.size()});
        }
        if (posixIo::writeAllPieces(outFd, pieces.data(), static_cast<int>(pieces.size()),
                                    posixIo::WhenFull::wait)) {
            return true;
        }
        const int error = errno;
        state = error == EPIPE ? WriteState::readerGone : WriteState::failed;
        writeError = error == EPIPE ? 0 : error;
        return false;
    };
    ParallelSettings settings;
    settings.threads = parallelThreads();
    const std::size_t left = inputLeft();
    settings.textBytes = left > 0 ? head.size() + left : 0;
    // Ended before the output kept aside is finished: a PNG is made after it, in memory of its
    // own.
    std::optional<ParallelRender> running;
    running.emplace(makePipeline, writeOut, settings);
    ParallelRender& parallel = *running;
    const auto take = [&](std::string_view text) {
        drawAheadOf(text, drawAhead);  // as soon as it is read, for the drawing threads
        parallel.write(text);
        sayMissing(parallel.takeMissing());
    };
    take(head);
    std::vector<char> piece(parallelPieceSize);
    while (!parallel.stopped()) {
        const ssize_t n = ::read(STDIN_FILENO, piece.data(), piece.size());
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            parallel.finish(false);
            sayMissing(parallel.takeMissing());
            std::cerr << "kitvu: standard input: " << std::strerror(error) << "\n";
            return 1;
        }
        take(std::string_view(piece.data(), static_cast<std::size_t>(n)));
    }
    parallel.finish();
    sayMissing(parallel.takeMissing());
    if (parallel.stopped()) {
        return sayWriteFailure(state, writeError, late);
    }
    const bool anyMissing = parallel.anyMissing();
    running.reset();
    if (late != nullptr) {
        if (const int status = finishLate(std::string()); status != 0) {
            return status;
        }
    }
    return strict && anyMissing ? 1 : 0;
}

// The PNG of the records kept aside, written to standard output; the exit status.
int writePicture(const LateHeaderOutput& late, const RenderOptions& options, int scale) {
    PicturePngOptions png;
    png.scale = scale;
    png.invert = options.invert;
    png.lineGap = options.effects.lineGap;
    png.vertical = options.effects.vertical;
    png.frames = options.effects.frames;
    png.color = options.effects.color;
    // In bounded memory (ulimit -v) the threads' stacks could take what the picture needs.
    png.threads = addressSpaceBounded() ? 1 : static_cast<int>(parallelThreads());
    const PngOutcome outcome = writePicturePng(late.fd(), late.keptBytes(), png, STDOUT_FILENO);
    switch (outcome.kind) {
        case PngOutcome::Kind::written:
        case PngOutcome::Kind::readerGone:
            return 0;
        case PngOutcome::Kind::cannotMake:
            std::cerr << "kitvu: the PNG picture cannot be made: " << outcome.why << "\n";
            return 1;
        case PngOutcome::Kind::readFailed:
            late.sayWriteFailure(outcome.error);
            return 1;
        case PngOutcome::Kind::writeFailed:
            return sayWriteFailure(WriteState::failed, outcome.error);
    }
    return 1;
}

}  // namespace

int runRenderCommand(int argc, char** argv) {
    const ParsedRenderCommandLine parsed =
        parseRenderCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (!parsed.error.empty()) {
        return usageError("render", parsed.error);
    }
    const RenderRequest& request = parsed.request;
    if (request.help) {
        return writeHelp(helpText(Command::render));
    }
    const bool picture = request.options.format == RenderFormat::png;
    const RenderSurroundings around{terminalWidth(), terminalHeight(), textColorDepth(request)};
    SettledOptions settled = settleRenderOptions(request, around);
    if (!settled.problem.empty()) {
        return usageError("render", settled.problem);
    }
    RenderOptions& options = settled.options;
    if (asksTheTerminalsBackground(options, parsed.text.empty())) {
        if (const std::optional<TerminalColor> answer = askTerminalBackground(STDOUT_FILENO)) {
            options.effects.color.terminalBackground =
                Rgb{answer->red, answer->green, answer->blue};
        }
    }
    const bool strict = request.strict;
    const std::string& fontOption = request.fontFile;
    // A write to a reader that went away fails with EPIPE, which ends the run quietly.
    std::signal(SIGPIPE, SIG_IGN);
    if (request.listTypefaces) {
        return listTypefaces();
    }
    if (picture && ::isatty(STDOUT_FILENO)) {
        std::cerr << "kitvu: standard output: a terminal; --format=png writes a picture, so "
                     "send it to a file (> art.png)\n";
        return 1;
    }

    const std::optional<LoadedFonts> fonts = LoadedFonts::load(fontOption, options.face);
    if (!fonts) {
        return 1;
    }
    std::vector<NamedGlyphSource> defaults = defaultGlyphSources(
        fonts->font(), fonts->glyphData(), options.face, fonts->faces() != nullptr);
    const std::size_t defaultCount = defaults.size();
    DrawAhead drawAhead;
    const std::unique_ptr<GlyphChain> chain =
        openGlyphChain(request, std::move(defaults), drawAhead);
    if (!chain) {
        return 1;
    }

    std::optional<LateHeaderOutput> late;
    if (options.format == RenderFormat::svg || picture) {
        late.emplace();
        if (!late->open(picture)) {
            return 1;
        }
    }
    // The end of the output kept aside: SVG's header over its start, a PNG made of its records.
    const auto finishLate = [&](const std::string& header) {
        return picture ? writePicture(*late, options, request.scale) : late->finish(header);
    };
    Output output(late ? late->fd() : STDOUT_FILENO, late ? &*late : nullptr);
    RenderEngine engine(options, *chain, fonts->faces(), output, drawAhead);
    engine.handOnLongLines();
    if (!parsed.text.empty()) {
        std::string text;
        for (const std::string& argument : parsed.text) {
            text += &argument == &parsed.text.front() ? "" : " ";
            text += argument;
        }
        engine.write(text);
    } else {
        // A long text may go to several threads; a short one, and input that comes slowly (a
        // terminal), is drawn here as it comes.
        std::string head;
        InputEnd end = InputEnd::more;
        int readError = 0;
        ThreadsQuestion run;
        run.ownGlyphsOnly = chain->sourceCount() == defaultCount && request.size == 16;
        run.namesSources = request.verbose;
        // A PNG's records are kept aside in a file, whatever reads the picture.
        run.toAReader = toAReader() && !(late && late->keptAside());
        if (goesToThreads(options, run)) {
            end = readHead(head, readError);
            if (end == InputEnd::more) {
                return renderInParallel(head, options, *chain, fonts->faces(), drawAhead, strict,
                                        late ? &*late : nullptr, finishLate);
            }
        }
        // The head as the pieces it would have been read in; input that comes slowly is shown
        // as soon as it is drawn.
        for (std::size_t at = 0; at < head.size(); at += inputPieceSize) {
            const std::string_view read = std::string_view(head).substr(at, inputPieceSize);
            engine.write(read, end == InputEnd::slow && at + inputPieceSize >= head.size());
        }
        std::vector<char> piece(inputPieceSize);
        while ((end == InputEnd::more || end == InputEnd::slow) &&
               output.state() == WriteState::fine) {
            const ssize_t n = ::read(STDIN_FILENO, piece.data(), piece.size());
            if (n == 0) {
                break;
            }
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                std::cerr << "kitvu: standard input: " << std::strerror(errno) << "\n";
                engine.flush();
                return 1;
            }
            // A short read: the input comes slowly (a terminal, a pipe that is not full), so
            // each line of art is shown as soon as it is complete.
            engine.write(std::string_view(piece.data(), static_cast<std::size_t>(n)),
                         static_cast<std::size_t>(n) < piece.size());
        }
        if (end == InputEnd::failed) {
            std::cerr << "kitvu: standard input: " << std::strerror(readError) << "\n";
            engine.flush();
            return 1;
        }
    }
    if (output.state() == WriteState::readerGone) {
        return 0;
    }
    engine.finish();
    if (request.verbose) {
        sayWhereGlyphsCameFrom(*chain);
    }
    if (output.state() == WriteState::failed) {
        return output.exitStatus();
    }
    if (output.state() == WriteState::fine && late) {
        if (const int status = finishLate(engine.finalHeader()); status != 0) {
            return status;
        }
    }
    return strict && engine.anyMissing() ? 1 : 0;
}

int runFontCommand(int argc, char** argv) {
    const ParsedFontCommandLine parsed =
        parseFontCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (!parsed.error.empty()) {
        return usageError("font", parsed.error);
    }
    const FontRequest& request = parsed.request;
    if (request.help) {
        return writeHelp(helpText(Command::font));
    }
    // The export converts no phrases: each character takes the glyph of its face's form.
    const std::optional<LoadedFonts> fonts =
        LoadedFonts::load(request.fontFile, FaceChoice::asTyped);
    if (!fonts) {
        return 1;
    }
    std::signal(SIGPIPE, SIG_IGN);
    GlyphChain chain(fontGlyphSize);
    for (NamedGlyphSource& named :
         defaultGlyphSources(fonts->font(), fonts->glyphData(), request.face, false)) {
        chain.add(std::move(named.source), std::move(named.name));
    }
    const std::vector<char32_t> characters =
        exportedCharacterSet(chain, fonts->glyphData(), request.characters, request.charactersText);
    std::string text = request.format == FontExport::flf
                           ? exportFiglet(chain, characters, request.face)
                           : exportBdf(chain, characters);
    // The error is read only once the write has set it.
    int error = 0;
    const WriteState written = writeAll(text, error);
    return sayWriteFailure(written, error);
}

}  // namespace kitvu
