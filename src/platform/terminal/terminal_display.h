// The terminal presenter: shows the surface on the controlling terminal and takes the keys, the
// mouse and the bell from it. It asks the terminal at start how it can show pixels (kitty
// graphics, sixel, else text cells), holds it in raw mode on the alternate screen with the
// cursor hidden and mouse reporting on (SGR), fits the screen to the terminal again after a
// resize or a continue, and sends per frame only what changed, in one write. A terminal too
// small for the screen (80 x 30 cells, or too few pixels for the picture) shows a centred
// notice that says so instead, until it is large enough. Everything goes to the
// terminal device itself, never to standard output, and every way the process ends puts the
// terminal back as it was.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "display/display_surface.h"
#include "platform/bell.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/terminal/terminal_cells.h"
#include "platform/terminal/terminal_guard.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_locale.h"
#include "platform/terminal/terminal_picture.h"
#include "platform/terminal/terminal_probe.h"

namespace kitvu {

class TerminalDisplay final : public Presenter, public Keyboard, public Bell {
  public:
    // Opens nothing yet: start() does.
    // `glyphs` tells which images are glyphs of the font, for cell mode (see terminal_cells.h).
    explicit TerminalDisplay(TerminalMode mode = TerminalMode::automatic,
                             GlyphCharacterLookup glyphs = {});
    ~TerminalDisplay() override;
    TerminalDisplay(const TerminalDisplay&) = delete;
    TerminalDisplay& operator=(const TerminalDisplay&) = delete;

    // True when the process has a controlling terminal to open.
    static bool reachable();

    // Opens the controlling terminal, enters raw mode and the alternate screen, hides the
    // cursor and, in automatic mode, asks the terminal what it supports (half a second at most
    // for one that never answers; keys typed meanwhile are kept). False when there is no
    // terminal.
    bool start() override;
    void present(const DisplaySurface& surface) override;
    void restore() override;
    bool isConsole() const override { return true; }

    // Keys typed on the terminal. Used without start() (another presenter shows the surface),
    // the first call takes the terminal into raw mode for the keys alone.
    std::string pollKey() override;
    void waitForInput(double seconds) override;
    bool inputEnded() const override;
    // Clicks and wheel turns over the screen become keys through `keys`.
    void setPointerKeys(PointerKeys keys) override { pointerKeys_ = std::move(keys); }

    void beep() override;

    // The way the surface is shown since start(); automatic before.
    TerminalMode mode() const { return shown_; }

  private:
    bool openTerminal(bool forDisplay);
    // The next key decoded, mouse reports turned into keys; "" when none is complete.
    std::string nextKey();
    void probe();
    void readAvailable(int timeoutMilliseconds);
    void handleEvents();
    void readGeometry();
    void redrawAll();
    bool screenFits() const;
    // The centred notice that says it has not, as the bytes that draw it.
    std::string sizeNotice() const;
    void send(const std::string& bytes);
    std::string enterBytes() const;
    std::string leaveBytes() const;

    TerminalMode requested_;
    TerminalMode shown_ = TerminalMode::automatic;
    int fd_ = -1;
    bool displaying_ = false;
    bool triedKeyboard_ = false;
    bool ended_ = false;
    TerminalGuard guard_;
    TerminalKeyDecoder keys_;
    std::deque<std::string> ready_;  // decoded while waiting, not yet polled
    TerminalFacts facts_;
    TerminalGeometry geometry_;
    CellSize cell_;
    bool utf8_ = true;         // the locale's character set is UTF-8
    std::string shownNotice_;  // the size notice on the terminal now, "" when the screen is
    bool clearFirst_ = false;  // the next frame clears the terminal and draws everything
    GlyphCharacterLookup glyphs_;
    std::unique_ptr<TerminalPicture> picture_;  // made by start() for the mode shown
    PointerKeys pointerKeys_;
    // The last surface shown, for redrawing on the presenter's own account (resize, continue).
    std::unique_ptr<DisplaySurface> last_;
};

}  // namespace kitvu
