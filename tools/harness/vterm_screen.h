// A terminal emulator in the test process (libvterm): feed it what the presenter sends, then
// read its cells and modes as a user would see them.
#pragma once

#include <vterm.h>

#include <string>
#include <string_view>

namespace kitvu::test {

// Runs terminal output through libvterm and keeps the resulting screen for a test to inspect.
// Bytes given to feed() are parsed within that call, which updates the cells and calls back into
// onProperty and onScrollOut; these set the public mode fields and the scroll count. The cell
// readers go through cell(), which asks libvterm afresh each time, so they show the state after
// the last feed().
class VirtualTerminal {
  public:
    VirtualTerminal(int rows, int columns) : vterm_(vterm_new(rows, columns)) {
        vterm_set_utf8(vterm_, 1);
        screen_ = vterm_obtain_screen(vterm_);
        callbacks_.settermprop = &VirtualTerminal::onProperty;
        callbacks_.sb_pushline = &VirtualTerminal::onScrollOut;
        // Set before the reset below, so that the properties the reset announces already reach the
        // fields. libvterm keeps both pointers, so this object must stay at its address.
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        // Without this, libvterm's screen refuses the switch to the alternate buffer and altScreen
        // stays false.
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
    }
    ~VirtualTerminal() { vterm_free(vterm_); }
    VirtualTerminal(const VirtualTerminal&) = delete;
    VirtualTerminal& operator=(const VirtualTerminal&) = delete;

    void feed(std::string_view bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

    // Row and column 1-based.
    char32_t character(int row, int column) const { return cell(row, column).chars[0]; }
    bool reverse(int row, int column) const { return cell(row, column).attrs.reverse; }
    // The cell's ink and background as red, green, blue; `defaultBackground` where none was set.
    struct CellColours {
        unsigned char ink[3];
        unsigned char background[3];
        bool defaultBackground;
    };
    CellColours colours(int row, int column) const {
        VTermScreenCell found = cell(row, column);
        // Tested before the conversion, which rewrites the colour as plain RGB and drops the
        // default mark.
        const bool defaultBackground = VTERM_COLOR_IS_DEFAULT_BG(&found.bg);
        vterm_screen_convert_color_to_rgb(screen_, &found.fg);
        vterm_screen_convert_color_to_rgb(screen_, &found.bg);
        return {{found.fg.rgb.red, found.fg.rgb.green, found.fg.rgb.blue},
                {found.bg.rgb.red, found.bg.rgb.green, found.bg.rgb.blue},
                defaultBackground};
    }
    // One row as UTF-32, blanks for empty cells.
    std::u32string row(int row, int columns) const {
        std::u32string text;
        for (int column = 1; column <= columns; ++column) {
            const char32_t c = character(row, column);
            text += c == 0 ? U' ' : c;
        }
        return text;
    }

    bool cursorVisible = true;
    bool altScreen = false;
    bool mouseReporting = false;
    // Only grows; the difference around a feed() is the number of lines it pushed out.
    int linesScrolledOut = 0;

  private:
    VTermScreenCell cell(int row, int column) const {
        VTermScreenCell found{};
        // Callers count from 1, libvterm from 0: row 1, column 80 becomes {0, 79}.
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &found);
        return found;
    }
    static int onProperty(VTermProp property, VTermValue* value, void* user) {
        auto* self = static_cast<VirtualTerminal*>(user);
        if (property == VTERM_PROP_CURSORVISIBLE) {
            self->cursorVisible = value->boolean != 0;
        } else if (property == VTERM_PROP_ALTSCREEN) {
            self->altScreen = value->boolean != 0;
        } else if (property == VTERM_PROP_MOUSE) {
            // The value is a number, not a flag: click, drag and move tracking all count as
            // reporting.
            self->mouseReporting = value->number != VTERM_PROP_MOUSE_NONE;
        }
        return 1;
    }
    static int onScrollOut(int, const VTermScreenCell*, void* user) {
        ++static_cast<VirtualTerminal*>(user)->linesScrolledOut;
        return 1;
    }

    VTerm* vterm_;
    VTermScreen* screen_;
    VTermScreenCallbacks callbacks_{};
};

}  // namespace kitvu::test
