/*
 * Turns text into glyph art on standard output, or writes the font itself there in another tool's
 * format. Both commands go the same way: parse the options, load and check the font, then make
 * bytes, so a bad option or font is reported before any art or export appears. Rendering uses two
 * threads: the main one reads input and fills a string of art while Output's writer thread sends
 * the string before it, the two being swapped under a mutex. Parse helpers throw UsageError, which
 * the running command catches and turns into exit status 2; status 1 stands for a failure at run
 * time.
 */
#include "app/render_command.h"

#include <fcntl.h>
#include <getopt.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/font_search.h"
#include "codes/utf8.h"
#include "platform/posix/posix_io.h"
#include "render/font_export.h"
#include "render/text_renderer.h"

namespace kitvu {

namespace {

constexpr std::size_t outputBufferSize = 256 * 1024;  // written in pieces of at least this
// Small enough that the art of one piece stays near the output buffer's size.
constexpr std::size_t inputPieceSize = 4 * 1024;

// In these strings a \x escape takes in as many hex digits as follow it, so the character after
// one must not be 0-9 or a-f; a space, a quote or another escape ends it.
constexpr const char* renderUsage =
    "Usage: kitvu render [OPTION]... [TEXT]...\n"
    "Print TEXT (the arguments joined by spaces; with none, standard input line by line) as\n"
    "text art of 16 x 16 glyphs on standard output.\n"
    "\n"
    "  --style=STYLE    pixels (default), wide, half, quadrant or braille\n"
    "  --face=FACE      as-typed (default), simplified or traditional\n"
    "  --ink=S          the string of an inked pixel (pixels: \"+\", wide: \"\xE2\x96\x88\")\n"
    "  --blank=S        the string of a blank pixel or cell (\" \"; braille: U+2800)\n"
    "  --invert         swap ink and blank\n"
    "  --width=N        wrap at N columns (default: the terminal's width, else 80; 0: never)\n"
    "  --align=ALIGN    left (default), center or right, within the width\n"
    "  --trim           drop blank rows above and below each line of art, and trailing blanks\n"
    "  --crlf           end lines with CR LF\n"
    "  --format=FORMAT  text (default), html or svg\n"
    "  --font=FILE      the font file (default: found as the interactive program finds it)\n"
    "  --strict         exit with status 1 when a character is not in the font\n"
    "  -h, --help       show this help and exit\n"
    "\n"
    "A character the font does not hold, and invalid UTF-8, show as \xE2\x96\xA1 and are named on\n"
    "standard error.\n";

constexpr const char* fontUsage =
    "Usage: kitvu font --export=FORMAT [--face=FACE] [--font=FILE]\n"
    "Write the font on standard output for other tools.\n"
    "\n"
    "  --export=FORMAT  flf (a FIGlet font: figlet -C utf8, toilet) or bdf (X11 BDF, 16 x 16)\n"
    "  --face=FACE      as-typed (default), simplified or traditional\n"
    "  --font=FILE      the font file (default: found as the interactive program finds it)\n"
    "  -h, --help       show this help and exit\n";

// Thrown while options are parsed and caught in the command being run. The message carries no
// "kitvu render:" prefix and no newline, as usageError adds both.
struct UsageError {
    std::string message;
};

// readerGone is kept apart from failed because it counts as a normal end: no message and exit
// status 0.
enum class WriteState { fine, readerGone, failed };

// Writes all of `bytes` to standard output; the errno of a failure goes to `error`.
WriteState writeAll(const std::string& bytes, int& error) {
    if (posixIo::writeAll(STDOUT_FILENO, bytes.data(), bytes.size(), posixIo::WhenFull::wait)) {
        return WriteState::fine;
    }
    // EPIPE can be seen here because both commands ignore SIGPIPE before they write; with the
    // default action the signal would end the process first.
    if (errno == EPIPE) {
        return WriteState::readerGone;
    }
    // errno belongs to the calling thread, which for rendering is the writer thread, so its value
    // must be carried out for the main thread to report.
    error = errno;
    return WriteState::failed;
}

// Gives the exit status for a write: 1 with a message for failed, 0 for the other two states. So
// output cut short by `head` still ends with 0.
int sayWriteFailure(WriteState state, int error) {
    if (state == WriteState::failed) {
        std::cerr << "kitvu: standard output: " << std::strerror(error) << "\n";
        return 1;
    }
    return 0;
}

// Writes standard output in big pieces from a thread of its own, so that the art of the next
// piece is made while the last one is written: to a file or a pipe the run then takes about
// as long as the write alone. A reader that went away (EPIPE) ends the run quietly; any other
// failure is said once, at the end.
class Output {
  public:
    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    // Needed on early returns too, since destroying a std::thread that is still joinable ends the
    // program. stop_ is set under the mutex so that the writer cannot miss it between its test and
    // its sleep. A buffer already handed over is still written, because run() looks at busy_
    // before it gives up.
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
        // With 100 KB pending nothing happens and the string goes on growing; at 256 KB or more it
        // is handed over. What remains below the mark needs a flush at the end.
        if (pending.size() >= outputBufferSize) {
            hand(pending, false);
        }
    }
    // Hands `pending` over and waits until it is written.
    void flush(std::string& pending) { hand(pending, true); }

    // Atomic, so the main thread can ask without the mutex. The answer may lag: a write still
    // under way has not reported yet, and only a flush makes it current.
    WriteState state() const { return state_.load(); }
    // Call it after a flush, and once, as it prints the message at each call. The mutex covers
    // error_, which is a plain int set by the writer thread.
    int exitStatus() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return sayWriteFailure(state_.load(), error_);
    }

  private:
    // At most one buffer is being written and one being filled: a caller that is faster than the
    // output waits here, which bounds the memory used.
    void hand(std::string& pending, bool wait) {
        // The thread starts with the first hand-over, by which time all members it uses have been
        // constructed.
        if (!writer_.joinable()) {
            writer_ = std::thread([this] { run(); });
        }
        std::unique_lock<std::mutex> lock(mutex_);
        // The writer reads writing_ without the lock while busy_ is true, so the swap must wait
        // for busy_ to fall.
        changed_.wait(lock, [this] { return !busy_; });
        // After a failed write nothing more is sent; the text is dropped by the clear() below, so
        // callers need no check of their own before handing over.
        if (state_.load() == WriteState::fine && !pending.empty()) {
            writing_.swap(pending);  // pending gets the written buffer back, with its room
            busy_ = true;
            changed_.notify_all();
        }
        pending.clear();
        if (wait) {
            // The same condition variable serves both directions, work for the writer and
            // completion for the caller, hence notify_all and a predicate on each wait.
            changed_.wait(lock, [this] { return !busy_; });
        }
    }

    // The writer's loop. It holds the mutex except during the write itself; busy_ is what keeps
    // writing_ its own in that time.
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return busy_ || stop_; });
            // Awake without work means that stop_ is set and the last buffer is done.
            if (!busy_) {
                return;
            }
            lock.unlock();
            int error = 0;
            const WriteState written = writeAll(writing_, error);
            writing_.clear();
            lock.lock();
            if (written != WriteState::fine) {
                // The result is stored before busy_ falls, so a flush that wakes up sees the
                // outcome of its own write.
                error_ = error;
                state_.store(written);
            }
            busy_ = false;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::string writing_;  // what the writer writes while busy_
    bool busy_ = false;
    bool stop_ = false;
    int error_ = 0;
    std::atomic<WriteState> state_{WriteState::fine};
    std::thread writer_;
};

// Reads the whole font once; nullopt after the message is said.
std::optional<FontImage> loadFont(const std::string& fontOption) {
    const std::optional<FontLocation> location = findFont(fontOption, runningExecutable());
    if (!location) {
        std::cerr << "kitvu: kitvu.fnt: no font file found\n"
                  << fontSearchHelp(runningExecutable());
        return std::nullopt;
    }
    const std::string& path = location->path;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::cerr << "kitvu: " << path << ": " << std::strerror(errno) << "\n";
        return std::nullopt;
    }
    FontImage font;
    struct stat info {};
    std::string problem;
    // Opening a directory for reading succeeds, so it is caught here and given the system's own
    // message. If fstat fails, the read below decides.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        problem = std::strerror(EISDIR);
    } else {
        std::vector<std::uint8_t>& bytes = font.bytes;
        // One byte more than the largest font: a file that is too long ends with a size of maximum
        // + 1, which sets it apart from one of exactly the maximum, and no more of it is read.
        bytes.resize(fontImageMaximumSize + 1);
        std::size_t size = 0;
        while (size < bytes.size()) {
            // read may return fewer bytes than asked for, so it goes on from `size` until the end
            // of the file or a full buffer. A call interrupted by a signal (EINTR) is simply
            // repeated.
            const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
            if (n > 0) {
                size += static_cast<std::size_t>(n);
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                problem = std::strerror(errno);
                break;
            }
        }
        bytes.resize(size);
        // The contents are checked only when reading went well, so that a read error is not hidden
        // by a complaint about a truncated font.
        if (problem.empty()) {
            problem = fontImageProblem(font).value_or("");
        }
    }
    ::close(fd);
    // An empty `problem` is the sign of success; every failure after the open sets a text and
    // leaves through here, with the descriptor already closed.
    if (!problem.empty()) {
        std::cerr << "kitvu: " << path << ": " << problem << "\n";
        return std::nullopt;
    }
    return font;
}

// Values must match in full and in case: "simp" is refused, although getopt_long itself accepts
// shortened option names such as --fac.
FaceChoice parseFace(const std::string& value) {
    if (value == "as-typed") {
        return FaceChoice::asTyped;
    }
    if (value == "simplified") {
        return FaceChoice::simplified;
    }
    if (value == "traditional") {
        return FaceChoice::traditional;
    }
    throw UsageError{"invalid --face '" + value + "' (as-typed, simplified, traditional)"};
}

// Callers must name T, as it cannot be deduced from nested braces. The names passed over are
// gathered on the way, so a value that matches none gets the full list: --align=x gives "invalid
// --align 'x' (left, center, right)".
template <typename T>
T parseChoice(const std::string& option, const std::string& value,
              std::initializer_list<std::pair<const char*, T>> choices) {
    std::string names;
    for (const auto& [name, choice] : choices) {
        if (value == name) {
            return choice;
        }
        names += names.empty() ? name : std::string(", ") + name;
    }
    throw UsageError{"invalid --" + option + " '" + value + "' (" + names + ")"};
}

// Steps through the value one character at a time; a three-byte block character moves `i` from 0
// to 3 and ends the loop. An empty value passes unchanged.
std::string checkedText(const std::string& option, const std::string& value) {
    for (std::size_t i = 0; i < value.size();) {
        const utf8::Decoded d = utf8::decodeFirst(std::string_view(value).substr(i));
        if (d.status != utf8::Status::ok) {
            throw UsageError{"--" + option + " is not valid UTF-8"};
        }
        i += d.length;
    }
    return value;
}

// Asks about standard output, not input, so art sent to a file or pipe gets 80 columns. A terminal
// may report 0 columns when its size is unset, which also gives 80. The width is taken once per
// run; resizing later has no effect.
int terminalWidth() {
    struct winsize size {};
    if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
        size.ws_col > 0) {
        return size.ws_col;
    }
    return 80;
}

void sayMissing(TextRenderer& renderer) {
    for (const MissingCharacter& missing : renderer.takeMissing()) {
        char text[64];
        if (missing.invalidByte) {
            std::snprintf(text, sizeof text, "kitvu: invalid UTF-8 (byte 0x%02X)",
                          static_cast<unsigned>(missing.value));
            std::cerr << text << ", shown as \xE2\x96\xA1\n";
        } else {
            std::snprintf(text, sizeof text, "kitvu: U+%04X", static_cast<unsigned>(missing.value));
            std::cerr << text;
            // Control characters (below U+0020, U+007F and U+0080 to U+009F) are named by number
            // only, since printing them could act on the terminal: U+0007 would ring the bell.
            if (missing.value >= 0x20 && missing.value != 0x7F &&
                !(missing.value >= 0x80 && missing.value < 0xA0)) {
                std::cerr << " " << utf8::encode(missing.value);
            }
            std::cerr << " is not in the font, shown as \xE2\x96\xA1\n";
        }
    }
}

// getopt_long keeps its place in globals: every parse starts afresh, with "kitvu" as the name
// in its messages.
std::vector<char*> argumentsForGetopt(int argc, char** argv, std::string& programName) {
    // The returned vector points into programName's own buffer, so the caller must keep that
    // string alive and unchanged while parsing. argv[0] is replaced by it.
    programName = "kitvu";
    std::vector<char*> arguments;
    arguments.push_back(programName.data());
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(argv[i]);
    }
    // The closing null is part of the argv convention but not of the count, which is why callers
    // subtract one from the vector's size.
    arguments.push_back(nullptr);
    // glibc takes 0 as the order to start over completely, including its hidden position inside a
    // group of short options.
    optind = 0;
    opterr = 1;
    return arguments;
}

// Pass an empty message when getopt_long has already printed its own; the hint follows in both
// cases.
int usageError(const std::string& command, const std::string& message) {
    if (!message.empty()) {
        std::cerr << "kitvu " << command << ": " << message << "\n";
    }
    std::cerr << "Try 'kitvu " << command << " --help' for more information.\n";
    return 2;
}

// Starts at 256, above any character code, so no long option can be mistaken for a short one such
// as 'h'. Both commands' tables use these values.
enum RenderOption {
    optStyle = 256,
    optFace,
    optInk,
    optBlank,
    optInvert,
    optWidth,
    optAlign,
    optTrim,
    optCrlf,
    optFormat,
    optFont,
    optStrict,
    optExport,
};

}  // namespace

// Returns 0 on success or when the reader went away, 1 for a font, input or output failure or a
// missing character under --strict, and 2 for wrong usage.
int runRenderCommand(int argc, char** argv) {
    static const option longOptions[] = {
        {"style", required_argument, nullptr, optStyle},
        {"face", required_argument, nullptr, optFace},
        {"ink", required_argument, nullptr, optInk},
        {"blank", required_argument, nullptr, optBlank},
        {"invert", no_argument, nullptr, optInvert},
        {"width", required_argument, nullptr, optWidth},
        {"align", required_argument, nullptr, optAlign},
        {"trim", no_argument, nullptr, optTrim},
        {"crlf", no_argument, nullptr, optCrlf},
        {"format", required_argument, nullptr, optFormat},
        {"font", required_argument, nullptr, optFont},
        {"strict", no_argument, nullptr, optStrict},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    std::string programName;
    std::vector<char*> arguments = argumentsForGetopt(argc, argv, programName);
    const int count = static_cast<int>(arguments.size()) - 1;

    RenderOptions options;
    // -1 means that --width was not given. 0 cannot serve, as it asks for no wrapping.
    options.width = -1;
    std::string fontOption;
    bool strict = false;
    try {
        int option = 0;
        // By default glibc's getopt_long moves options ahead of plain arguments, so `render hello
        // --trim` works. It reorders the copied pointer list, not argv, and leaves optind at the
        // first plain argument.
        while ((option = getopt_long(count, arguments.data(), "h", longOptions, nullptr)) != -1) {
            const std::string value = optarg != nullptr ? optarg : "";
            switch (option) {
                case optStyle:
                    options.style = parseChoice<RenderStyle>("style", value,
                                                             {{"pixels", RenderStyle::pixels},
                                                              {"wide", RenderStyle::wide},
                                                              {"half", RenderStyle::half},
                                                              {"quadrant", RenderStyle::quadrant},
                                                              {"braille", RenderStyle::braille}});
                    break;
                case optFace:
                    options.face = parseFace(value);
                    break;
                case optInk:
                    options.ink = checkedText("ink", value);
                    break;
                case optBlank:
                    options.blank = checkedText("blank", value);
                    break;
                case optInvert:
                    options.invert = true;
                    break;
                case optWidth: {
                    char* end = nullptr;
                    // strtol leaves errno alone on success, so it is cleared first to tell an
                    // overflow. "80" passes; "80x" stops at the x and is refused, as are "" and
                    // "-1". The upper limit also keeps the cast to int within range.
                    errno = 0;
                    const long width = std::strtol(value.c_str(), &end, 10);
                    if (value.empty() || *end != '\0' || errno != 0 || width < 0 ||
                        width > 1000000) {
                        throw UsageError{"invalid --width '" + value +
                                         "' (a number of columns, 0 for no wrapping)"};
                    }
                    options.width = static_cast<int>(width);
                    break;
                }
                case optAlign:
                    options.align = parseChoice<RenderAlign>("align", value,
                                                             {{"left", RenderAlign::left},
                                                              {"center", RenderAlign::center},
                                                              {"right", RenderAlign::right}});
                    break;
                case optTrim:
                    options.trim = true;
                    break;
                case optCrlf:
                    options.crlf = true;
                    break;
                case optFormat:
                    options.format = parseChoice<RenderFormat>("format", value,
                                                               {{"text", RenderFormat::text},
                                                                {"html", RenderFormat::html},
                                                                {"svg", RenderFormat::svg}});
                    break;
                case optFont:
                    fontOption = value;
                    // An empty fontOption stands for "not given", so an explicit empty name is
                    // refused here instead of being taken for the default search.
                    if (fontOption.empty()) {
                        throw UsageError{"--font needs a file name"};
                    }
                    break;
                case optStrict:
                    strict = true;
                    break;
                case 'h':
                    std::cout << renderUsage;
                    return 0;
                default:
                    return usageError("render", "");  // getopt_long has said what is wrong
            }
        }
    } catch (const UsageError& error) {
        return usageError("render", error.message);
    }
    // Decided after the loop because the default depends on --format, which may come after or
    // before other options: SVG is not wrapped, the rest follow the terminal.
    if (options.width < 0) {
        options.width = options.format == RenderFormat::svg ? 0 : terminalWidth();
    }

    const std::optional<FontImage> font = loadFont(fontOption);
    if (!font) {
        return 1;
    }
    // A write to a reader that went away fails with EPIPE, which ends the run quietly.
    std::signal(SIGPIPE, SIG_IGN);

    TextRenderer renderer(options, *font);
    Output output;
    std::string pending;
    // A string is handed over only after it has passed outputBufferSize, so it needs room beyond
    // that mark to avoid growing by reallocation.
    pending.reserve(2 * outputBufferSize);
    renderer.begin(pending);
    // Even one empty argument counts as text: `render ""` does not go on to read standard input.
    if (optind < count) {
        std::string text;
        for (int i = optind; i < count; ++i) {
            text += i > optind ? " " : "";
            text += arguments[static_cast<std::size_t>(i)];
        }
        renderer.write(text, pending);
        sayMissing(renderer);
    } else {
        std::vector<char> piece(inputPieceSize);
        // Stops reading once a write has failed, so an endless input cannot keep the run alive
        // with nowhere to write.
        while (output.state() == WriteState::fine) {
            const ssize_t n = ::read(STDIN_FILENO, piece.data(), piece.size());
            if (n == 0) {
                break;
            }
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                std::cerr << "kitvu: standard input: " << std::strerror(errno) << "\n";
                // The art made before the read error is still written, and the status is 1
                // whatever becomes of that write.
                output.flush(pending);
                return 1;
            }
            // A piece may end in the middle of a multi-byte character; the bytes are passed on
            // just as they were read.
            renderer.write(std::string_view(piece.data(), static_cast<std::size_t>(n)), pending);
            sayMissing(renderer);
            if (static_cast<std::size_t>(n) < piece.size()) {
                // The input comes slowly (a terminal, a pipe that is not full): show each line
                // of art as soon as it is complete.
                output.flush(pending);
            } else {
                output.add(pending);
            }
        }
    }
    // Nobody is left to read the rest, so finishing is skipped and --strict is not consulted.
    if (output.state() == WriteState::readerGone) {
        return 0;
    }
    // finish may still add art and find missing characters, so it must come before the last report
    // and the last flush.
    renderer.finish(pending);
    sayMissing(renderer);
    output.flush(pending);
    // The flush has waited for the writer, so this state is final and covers all that was handed
    // over.
    if (output.state() == WriteState::failed) {
        return output.exitStatus();
    }
    return strict && renderer.anyMissing() ? 1 : 0;
}

int runFontCommand(int argc, char** argv) {
    static const option longOptions[] = {
        {"export", required_argument, nullptr, optExport},
        {"face", required_argument, nullptr, optFace},
        {"font", required_argument, nullptr, optFont},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    std::string programName;
    std::vector<char*> arguments = argumentsForGetopt(argc, argv, programName);
    const int count = static_cast<int>(arguments.size()) - 1;
    // `none` lets the check after the loop tell that --export was left out; it has no default.
    enum class Export { none, flf, bdf };
    Export format = Export::none;
    FaceChoice face = FaceChoice::asTyped;
    std::string fontOption;
    try {
        int option = 0;
        while ((option = getopt_long(count, arguments.data(), "h", longOptions, nullptr)) != -1) {
            const std::string value = optarg != nullptr ? optarg : "";
            switch (option) {
                case optExport:
                    format = parseChoice<Export>("export", value,
                                                 {{"flf", Export::flf}, {"bdf", Export::bdf}});
                    break;
                case optFace:
                    face = parseFace(value);
                    break;
                case optFont:
                    fontOption = value;
                    if (fontOption.empty()) {
                        throw UsageError{"--font needs a file name"};
                    }
                    break;
                case 'h':
                    std::cout << fontUsage;
                    return 0;
                default:
                    return usageError("font", "");
            }
        }
        // Unlike render, this command takes no plain arguments, and the first one found is named
        // in the message.
        if (optind < count) {
            throw UsageError{std::string("unexpected argument '") +
                             arguments[static_cast<std::size_t>(optind)] + "'"};
        }
        if (format == Export::none) {
            throw UsageError{"--export=flf or --export=bdf is needed"};
        }
    } catch (const UsageError& error) {
        return usageError("font", error.message);
    }
    const std::optional<FontImage> font = loadFont(fontOption);
    if (!font) {
        return 1;
    }
    std::signal(SIGPIPE, SIG_IGN);
    // `none` was turned away above, so whatever is not flf is bdf here. The whole export is built
    // in memory and written by this thread, without Output.
    std::string text = format == Export::flf ? exportFiglet(*font, face) : exportBdf(*font, face);
    int error = 0;
    return sayWriteFailure(writeAll(text, error), error);
}

}  // namespace kitvu
