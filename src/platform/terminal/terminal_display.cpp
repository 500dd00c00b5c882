#include "platform/terminal/terminal_display.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/posix/posix_io.h"
#include "platform/terminal/terminal_answers.h"

namespace kitvu {

namespace {

// Setting the system clock does not move this one, so deadlines hold. The key decoder is given the
// same clock, which makes its holdDeadline() comparable with it.
double monotonicSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Works with standard input and output redirected. O_CLOEXEC keeps the descriptor out of programs
// started from here.
int openControllingTerminal() {
    return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

using posixIo::waitMilliseconds;

// A null text, as from an unset variable, matches no prefix.
bool startsWith(const char* text, std::string_view prefix) {
    return text != nullptr && std::string_view(text).substr(0, prefix.size()) == prefix;
}

// Multiplexers pass text through faithfully but graphics only in some builds and set-ups, and
// the Linux console has no graphics at all: there the question is not worth asking.
bool textOnlyTerminal() {
    const char* term = std::getenv("TERM");
    const char* tmux = std::getenv("TMUX");
    // TMUX set to an empty string counts as not set.
    return (tmux != nullptr && *tmux != '\0') || startsWith(term, "tmux") ||
           startsWith(term, "screen") || (term != nullptr && std::string_view(term) == "linux");
}

constexpr std::string_view clearInColours = "\x1b[0;97;40m\x1b[H\x1b[2J";

}  // namespace

TerminalDisplay::TerminalDisplay(TerminalMode mode, GlyphCharacterLookup glyphs)
    : requested_(mode),
      keys_(escTimeoutFromEscDelay(std::getenv("ESCDELAY"))),
      glyphs_(std::move(glyphs)) {}

TerminalDisplay::~TerminalDisplay() {
    restore();
}

// Uses a descriptor of its own, so a terminal already held is left as it is.
bool TerminalDisplay::reachable() {
    const int fd = openControllingTerminal();
    if (fd < 0) {
        return false;
    }
    const bool terminal = ::isatty(fd) != 0;
    ::close(fd);
    return terminal;
}

bool TerminalDisplay::openTerminal(bool forDisplay) {
    fd_ = openControllingTerminal();
    if (fd_ < 0) {
        return false;
    }
    // Set before engage(), because enterBytes() and leaveBytes() are empty unless displaying_ is
    // true; undone below when the guard cannot engage.
    displaying_ = forDisplay;
    if (!guard_.engage(fd_, enterBytes(), leaveBytes())) {
        ::close(fd_);
        fd_ = -1;
        displaying_ = false;
        return false;
    }
    ended_ = false;
    return true;
}

bool TerminalDisplay::start() {
    if (displaying_) {
        return true;
    }
    if (fd_ >= 0) {
        restore();  // held for the keys alone so far; take it over again as a display
    }
    if (!openTerminal(true)) {
        return false;
    }
    // The first measurement is for chooseTerminalMode(); the second, below, reaches the new
    // picture and uses what the probe found out.
    readGeometry();
    shown_ = requested_;
    if (requested_ == TerminalMode::automatic) {
        const bool textOnly = textOnlyTerminal();
        if (!textOnly) {
            probe();
        }
        shown_ = chooseTerminalMode(requested_, textOnly, facts_, geometry_);
    }
    utf8_ = localeIsUtf8();
    picture_ = makeTerminalPicture(shown_, {glyphs_, !utf8_});
    readGeometry();
    // The bytes given in openTerminal() were made before this picture existed; leaving must also
    // remove what this picture has put on the terminal.
    guard_.setEnterAndLeave(enterBytes(), leaveBytes());
    shownNotice_.clear();
    clearFirst_ = false;
    // Forgets the surface of an earlier run, so that a resize before the first present() clears
    // the screen instead of bringing that surface back.
    last_.reset();
    send(std::string(clearInColours));
    return true;
}

void TerminalDisplay::probe() {
    TerminalProbeParser parser;
    if (!askTerminal(fd_, terminalProbeQuery(), terminalProbeTimeout, parser)) {
        ended_ = true;
    }
    parser.finish();
    keys_.feed(parser.takeTyped(), monotonicSeconds());
    facts_ = parser.facts();
}

// When the size cannot be read, the previous geometry_ stays. If either count is 0 both are
// replaced: 0 rows by 132 columns becomes 30 by 80. Runs with or without a picture.
void TerminalDisplay::readGeometry() {
    winsize size{};
    if (fd_ >= 0 && ::ioctl(fd_, TIOCGWINSZ, &size) == 0) {
        geometry_ = {size.ws_row, size.ws_col, size.ws_xpixel, size.ws_ypixel};
    }
    // Recorders such as script(1) give their terminal no size at all: it is taken to be the
    // screen's, so that the screen is drawn rather than a notice about a terminal of 0 x 0.
    if (geometry_.rows <= 0 || geometry_.columns <= 0) {
        geometry_.rows = DisplaySurface::rows;
        geometry_.columns = DisplaySurface::columns;
    }
    CellSize cell = terminalCellSize(facts_, geometry_);
    if (cell.width <= 0 || cell.height <= 0) {
        cell = {DisplaySurface::cellWidth, DisplaySurface::cellHeight};
    }
    cell_ = cell;
    if (picture_) {
        if (shown_ == TerminalMode::sixel) {
            picture_->setLargestImage(facts_.sixelWidth, facts_.sixelHeight);
        }
        picture_->setTerminal(geometry_.rows, geometry_.columns, cell);
    }
}

bool TerminalDisplay::screenFits() const {
    return picture_ && picture_->fits();
}

std::string TerminalDisplay::sizeNotice() const {
    const int rows = std::max(geometry_.rows, 1);
    const int columns = std::max(geometry_.columns, 1);
    const char* times = utf8_ ? "\u00D7" : "x";
    std::string text = std::string("kitvu needs 80 ") + times + " 30; this terminal is " +
                       std::to_string(columns) + " " + times + " " + std::to_string(rows);
    // A picture of pixels in a grid with room for the cells lacks pixels: the notice counts
    // those, or it would ask for a size the terminal has already.
    const PixelArea room = picture_ ? picture_->pixelRoom() : PixelArea{};
    if (room.width > 0 && rows >= DisplaySurface::rows && columns >= DisplaySurface::columns) {
        text = std::string("kitvu needs 640 ") + times + " 480 pixels; this terminal has " +
               std::to_string(room.width) + " " + times + " " + std::to_string(room.height);
    }
    // Counted in characters, all one cell wide; cut rather than wrapped where it does not fit.
    const int width = static_cast<int>(text.size()) - (utf8_ ? 2 : 0);
    if (width > columns) {
        std::string cut;
        int kept = 0;
        for (std::size_t at = 0; at < text.size() && kept < columns; ++kept) {
            const std::size_t length = (static_cast<unsigned char>(text[at]) & 0x80) ? 2 : 1;
            cut.append(text, at, length);
            at += length;
        }
        text = cut;
    }
    const int row = (rows + 1) / 2;
    const int column = std::max((columns - std::min(width, columns)) / 2 + 1, 1);
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H" + text;
}

void TerminalDisplay::present(const DisplaySurface& surface) {
    if (!displaying_) {
        return;
    }
    handleEvents();  // with keys from elsewhere, this is where a resize is seen
    // Keeps a copy for redrawAll(), which has no surface of its own. It passes *last_ itself back
    // in here, hence the test against copying it onto itself.
    if (last_) {
        if (&surface != last_.get()) {
            *last_ = surface;
        }
    } else {
        last_ = std::make_unique<DisplaySurface>(surface);
    }
    std::string out;
    if (!screenFits()) {
        // Until the terminal is large enough, only the notice shows; the keys work as ever.
        const std::string notice = sizeNotice();
        // Repeated calls with the same terminal size write nothing, unless a redraw has asked for
        // a clear.
        if (notice != shownNotice_ || clearFirst_) {
            out += picture_->removeAll();
            out += clearInColours;
            out += notice;
            shownNotice_ = notice;
        }
        clearFirst_ = false;
        send(out);
        return;
    }
    if (clearFirst_ || !shownNotice_.empty()) {
        out += picture_->removeAll();
        out += clearInColours;
        // A frame holds only what differs from the previous one, and the clear has just wiped that
        // off the terminal.
        picture_->invalidate();
        clearFirst_ = false;
        shownNotice_.clear();
    }
    out += picture_->frame(surface);
    send(out);  // the whole frame in one write
}

void TerminalDisplay::redrawAll() {
    shownNotice_.clear();
    if (last_) {
        // Makes present() clear and draw everything, even when the surface or the notice is the
        // same as before.
        clearFirst_ = true;
        present(*last_);
        return;
    }
    send((picture_ ? picture_->removeAll() : std::string()) + std::string(clearInColours));
    if (picture_) {
        picture_->invalidate();
    }
}

// Events are taken even when the terminal is held for the keys alone, but then nothing is drawn.
// After a continue the size is read again too, as it may have changed while the program was
// stopped.
void TerminalDisplay::handleEvents() {
    if (fd_ < 0) {
        return;
    }
    const TerminalGuard::Events events = guard_.takeEvents();
    if (displaying_ && (events.resized || events.continued)) {
        readGeometry();
        redrawAll();
    }
}

void TerminalDisplay::restore() {
    // Worked out first, because displaying_ is reset below; a second call therefore does not
    // repeat the message.
    const bool showedStandIns = displaying_ && shown_ == TerminalMode::cells && !utf8_;
    // The guard was engaged on fd_, so it must let go before the descriptor is closed.
    guard_.release();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (showedStandIns) {
        // Said once the screen is gone, so that it stays readable in the shell.
        static constexpr std::string_view why =
            "kitvu: the locale's character set is not UTF-8, so the glyphs showed as ASCII "
            "stand-ins; a UTF-8 locale (e.g. LANG=C.UTF-8) shows them\n";
        posixIo::writeAll(STDERR_FILENO, why.data(), why.size(), posixIo::WhenFull::wait);
    }
    displaying_ = false;
    triedKeyboard_ = true;  // the keys end with the terminal; never take it over again unasked
}

// Does nothing without a terminal. Callers get no result: a failed write shows later through
// inputEnded().
void TerminalDisplay::send(const std::string& bytes) {
    if (fd_ >= 0 && !posixIo::writeAll(fd_, bytes.data(), bytes.size(), posixIo::WhenFull::wait)) {
        ended_ = true;  // the terminal is gone
    }
}

// Mouse reporting: presses and wheel turns (1000) in the SGR form (1006), which has no limit on
// the columns and tells a press from a release.
constexpr std::string_view mouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view mouseOff = "\x1b[?1006l\x1b[?1000l";

// Switches to the alternate screen and hides the cursor. For the keys alone it is empty, which
// leaves the shell's screen untouched.
std::string TerminalDisplay::enterBytes() const {
    return displaying_ ? "\x1b[?1049h\x1b[?25l" + std::string(mouseOn) : "";
}

std::string TerminalDisplay::leaveBytes() const {
    if (!displaying_) {
        return "";
    }
    std::string leave(mouseOff);
    if (picture_) {
        leave += picture_->removeAll();
    }
    // Cleared first for terminals without an alternate screen, which then come back empty as a
    // text screen does after a mode change.
    leave += "\x1b[0m\x1b[H\x1b[2J\x1b[?25h\x1b[?1049l";
    return leave;
}

// Waits for input or a wake-up from the guard and reads at most once, into keys_. A wake-up only
// ends the wait; the events themselves are left to handleEvents().
void TerminalDisplay::readAvailable(int timeoutMilliseconds) {
    pollfd watch[2] = {};
    nfds_t count = 0;
    // A terminal that has ended would report itself ready at once every time and turn waiting into
    // a busy loop.
    if (!ended_) {
        watch[count++] = {fd_, POLLIN, 0};
    }
    if (guard_.wakeDescriptor() >= 0) {
        watch[count++] = {guard_.wakeDescriptor(), POLLIN, 0};
    }
    const int ready = ::poll(watch, count, timeoutMilliseconds);
    // Once ended_ is set, watch[0] may be the wake descriptor, so ended_ has to be tested before
    // its revents are taken for the terminal's.
    if (ready <= 0 || ended_ || !(watch[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        return;
    }
    char buffer[4096];
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got > 0) {
        keys_.feed(std::string_view(buffer, static_cast<std::size_t>(got)), monotonicSeconds());
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        ended_ = true;
    }
}

std::string TerminalDisplay::pollKey() {
    if (fd_ < 0 && !triedKeyboard_) {
        // Set before the attempt, so that a terminal that cannot be opened is tried only once.
        triedKeyboard_ = true;
        openTerminal(false);
    }
    handleEvents();
    // Keys that waitForInput() set aside are older than anything still in keys_, so they go first.
    if (!ready_.empty()) {
        std::string key = std::move(ready_.front());
        ready_.pop_front();
        return key;
    }
    if (fd_ >= 0 && !ended_) {
        readAvailable(0);
    }
    return nextKey();
}

// Returns the next key, or "" when none is complete. An empty key from the decoder may mean that a
// mouse report is next, so the loop goes on until there is neither.
std::string TerminalDisplay::nextKey() {
    for (;;) {
        std::string key = keys_.next(monotonicSeconds());
        if (!key.empty()) {
            return key;
        }
        const std::optional<MouseReport> mouse = keys_.takeMouse();
        if (!mouse) {
            return "";
        }
        // A report stands where it came among the keys; one that means nothing is dropped.
        const std::optional<SurfacePoint> at =
            displaying_ && picture_ && screenFits()
                ? picture_->surfacePoint(mouse->row, mouse->column)
                : std::nullopt;
        if (at && pointerKeys_) {
            key = pointerKeys_({mouse->kind, at->x, at->y});
            if (!key.empty()) {
                return key;
            }
        }
    }
}

void TerminalDisplay::waitForInput(double seconds) {
    handleEvents();
    // poll() sees only bytes not yet read; a key already decoded must end the wait here or it
    // would sit until more input came.
    if (std::string key = nextKey(); !key.empty()) {
        ready_.push_back(std::move(key));
    }
    if (!ready_.empty()) {
        return;
    }
    double timeout = seconds;
    // Input held back until a deadline becomes due without new bytes: with 1 s asked for and 0.05
    // s left to the deadline, the wait is 0.05 s.
    if (keys_.holding()) {
        timeout = std::min(timeout, keys_.holdDeadline() - monotonicSeconds());
    }
    if (fd_ < 0) {
        ::poll(nullptr, 0, waitMilliseconds(timeout));
        return;
    }
    readAvailable(waitMilliseconds(timeout));
    handleEvents();
}

// Keys read before the end still count, so this stays false until they have been fetched. It is
// true as well while no terminal is open, thus before the first start() or pollKey().
bool TerminalDisplay::inputEnded() const {
    return (ended_ || fd_ < 0) && ready_.empty() && !keys_.holding();
}

void TerminalDisplay::beep() {
    if (fd_ >= 0) {
        send("\a");
        return;
    }
    // With no terminal held, one is opened just for the bell; if that fails, there is no sound and
    // no error.
    const int fd = openControllingTerminal();
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t ignored = ::write(fd, "\a", 1);
        ::close(fd);
    }
}

}  // namespace kitvu
