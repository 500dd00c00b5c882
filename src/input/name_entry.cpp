#include "input/name_entry.h"

#include <limits>
#include <string>

#include "core/display_ops.h"
#include "core/steps.h"
#include "input/key_wait.h"
#include "screen/screen_layout.h"

namespace kitvu {

namespace {

bool endsEntry(std::int16_t code) {
    return code == 32 || code == 27 || code == 13;
}

// From "." to "z": enough for drive letters, paths and extensions; no minus, no blanks.
bool isAccepted(std::int16_t code) {
    return code >= 46 && code <= 122;
}

}  // namespace

void runNameEntry(Program& p) {
    StepScope scope(p, step::nameEntry);
    std::int16_t accepted = 0;
    for (;;) {
        constexpr layout::Box box = layout::nameBox;
        const std::string key = KeyWait(p, box.x, box.y, box.width, box.height);
        const std::int16_t code = keyCode(key);
        p.screen.drawBox(box.x, box.y, box.width, box.height, 0);
        if (endsEntry(code)) {
            return;
        }
        if (!isAccepted(code)) {
            beep(p);
            continue;
        }
        // Saturate rather than wrap: a wrapped count would start a new name in mid-typing.
        if (accepted < std::numeric_limits<std::int16_t>::max()) {
            ++accepted;
        }
        if (accepted == 1) {
            // The first character of a visit starts a new name over the width of "temp.txt".
            p.state.outputName = key;
            moveTextCursor(p, layout::statusRow, layout::statusNameColumn);
            p.screen.writeTextLine(std::string(layout::statusNameWidth, ' '));
            moveTextCursor(p, layout::statusRow, layout::statusNameColumn);
            p.screen.writeText(key);
        } else {
            p.state.outputName += key;
            p.screen.writeText(key);
        }
    }
}

}  // namespace kitvu
