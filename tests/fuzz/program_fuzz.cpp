// The whole program in process, on files in memory with an injected fault: any keys, any
// title, any fault of any file call at any point. The run always ends through the program's
// own end, the font is never changed, no temporary file is left behind, and every file the
// program wrote is a whole text-art file, of a length the layout allows.
//
// The input: a fault (call, errno, how many calls go through first), the folder as found (an
// old TEMP.TXT, read-only or not; a write-protected folder; no font; a second name of the
// font, K.FNT), a title, then the keys,
// one byte each, 0 followed by a scan code for the keys without a character code.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/driver.h"
#include "fuzz_checks.h"
#include "support/fake_host.h"
#include "support/fault_injecting_files.h"
#include "support/memory_files.h"

namespace kitvu::fuzz {
namespace {

constexpr std::size_t faceBytes = 141376;
const std::string folder = "/home/dos";
const std::string oldArt(5000, 'X');

// A font whose glyphs differ from each other, made once.
const std::string& baseFont() {
    static const std::string font = [] {
        std::string made(2 * faceBytes, '\0');
        for (std::size_t i = 0; i < made.size(); ++i) {
            made[i] = static_cast<char>((i * 2654435761U) >> 13);
        }
        return made;
    }();
    return font;
}

constexpr std::array<test::FileCall, 9> calls = {
    test::FileCall::open,    test::FileCall::create, test::FileCall::readAt,
    test::FileCall::writeAt, test::FileCall::unlink, test::FileCall::status,
    test::FileCall::close,   test::FileCall::rename, test::FileCall::sync};
constexpr std::array<int, 12> errors = {ENOSPC, EIO,    EACCES, EROFS,   ENOENT, EEXIST,
                                        EISDIR, EDQUOT, EMFILE, ENOTDIR, EBUSY,  0};

bool isArtLength(std::size_t length) {
    for (const std::size_t allowed : {810, 1066, 1194, 1258, 1306}) {
        if (length == allowed) {
            return true;
        }
    }
    return false;
}

// The name of a new file on its way to replace another: "." + the name + ".kitvu" + a number.
bool isTemporaryName(const std::string& name) {
    const std::size_t mark = name.rfind(".kitvu");
    if (name.empty() || name[0] != '.' || mark == std::string::npos || mark + 6 == name.size()) {
        return false;
    }
    return name.find_first_not_of("0123456789", mark + 6) == std::string::npos;
}

}  // namespace
}  // namespace kitvu::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kitvu;
    using namespace kitvu::fuzz;
    if (size < 5) {
        return 0;
    }
    const std::uint8_t faultKind = data[0];
    const int after = data[1] | (data[2] & 0x0F) << 8;
    const std::uint8_t setup = data[3];
    const std::size_t titleLength = std::min<std::size_t>(data[4] % 64, size - 5);
    const std::string title(reinterpret_cast<const char*>(data + 5), titleLength);
    std::string_view keys(reinterpret_cast<const char*>(data + 5 + titleLength),
                          std::min<std::size_t>(size - 5 - titleLength, 2000));

    test::MemoryFiles memory(folder);
    const bool fontThere = (setup & 8) == 0;
    const std::string font = baseFont() + title;
    if (fontThere) {
        memory.put(folder + "/kitvu.fnt", font);
    }
    if (setup & 1) {
        memory.put(folder + "/TEMP.TXT", oldArt, (setup & 2) == 0);
    }
    if (setup & 4) {
        memory.makeFolder(folder, false);
    }
    if ((setup & 32) && fontThere) {
        memory.link(folder + "/kitvu.fnt", folder + "/K.FNT");  // the font by another name
    }
    test::FaultInjectingFiles files(memory);
    if (faultKind != 0) {
        const int error = errors[(faultKind >> 4) % errors.size()];
        if (error == 0) {
            files.shortWrite(0, after);
        } else {
            files.fail(calls[(faultKind & 0x0F) % calls.size()], error, after);
        }
    }

    test::FakeClock clock;
    test::FakeKeyboard keyboard(clock);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == '\0' && i + 1 < keys.size()) {
            keyboard.type(std::string(keys.substr(i, 2)));
            ++i;
        } else {
            keyboard.type(std::string(1, keys[i]));
        }
    }
    test::FakeBell bell;
    test::FakeConsole console;
    console.stdinRedirected = (setup & 16) != 0;
    test::FakePresenter presenter;
    Host host{keyboard, clock, bell, console, presenter, files};
    std::string typedName;
    {
        Program program(host);
        runProgram(program);
        check(program.files.empty(), "every file is closed at the end");
        typedName = program.state.outputName;
    }

    files.heal();
    if (fontThere) {
        const std::string* after = memory.contents(folder + "/kitvu.fnt");
        check(after != nullptr && *after == font, "the font is never changed");
        if (setup & 32) {
            const std::string* other = memory.contents(folder + "/K.FNT");
            check(other != nullptr && *other == font, "the font is never changed by another name");
        }
    }
    for (const std::string& path : memory.filePaths()) {
        const std::string* bytes = memory.contents(path);
        // The user may have typed a name of that form himself: that file is his art.
        const std::string name = path.substr(path.rfind('/') + 1);
        check(!isTemporaryName(name) || typedName.find(name) != std::string::npos,
              "no temporary file is left behind");
        if (path == folder + "/kitvu.fnt" || path == folder + "/K.FNT") {
            continue;
        }
        if (path == folder + "/TEMP.TXT" && *bytes == oldArt) {
            continue;  // kept as it was
        }
        check(isArtLength(bytes->size()), "every written file is whole text art");
    }
    return 0;
}
