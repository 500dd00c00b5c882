// The library's door: any options, one a line, up to the first NUL (the font, the typefaces and
// the sizes are left to the font file's target), then any text, drawn whole and then in pieces
// whose sizes the first byte chooses. A renderer is made or refused with a message; one that is
// made draws every text, and the pieces give the bytes and the missing characters of the whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "api/kitvu.h"
#include "fuzz_checks.h"

namespace {

struct Drawn {
    int status = KITVU_OK;
    std::string art;
    std::vector<std::uint32_t> missing;
};

void keepMissing(kitvu_renderer* renderer, Drawn& drawn) {
    size_t count = 0;
    const uint32_t* missing = kitvu_renderer_missing(renderer, &count);
    drawn.missing.assign(missing, missing + count);
}

// The options that open fonts and typefaces, or any part of their names that getopt_long
// would take for them.
bool opensFiles(const std::string& option) {
    std::string name = option.substr(0, option.find('='));
    for (char& c : name) {
        c = c == '_' ? '-' : c;
    }
    for (const std::string_view full : {"font", "font-file", "size", "typeface"}) {
        if (!name.empty() && full.substr(0, name.size()) == name) {
            return true;
        }
    }
    return false;
}

int gather(void* context, const char* bytes, size_t size) {
    static_cast<std::string*>(context)->append(bytes, size);
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kitvu::fuzz::check;
    if (size < 1) {
        return 0;
    }
    const std::size_t piece = 1 + data[0] % 13;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t end = input.find('\0');
    const std::string_view lines = input.substr(0, end);
    const std::string_view text =
        end == std::string_view::npos ? std::string_view() : input.substr(end + 1);

    std::vector<std::string> options{"font=" KITVU_BUILD_DIR "/kitvu.fnt"};
    for (std::size_t at = 0; at <= lines.size() && options.size() < 9;) {
        const std::size_t stop = std::min(lines.find('\n', at), lines.size());
        const std::string option(lines.substr(at, stop - at));
        at = stop + 1;
        if (opensFiles(option)) {
            continue;
        }
        options.push_back(option);
    }
    std::vector<const char*> pointers;
    for (const std::string& option : options) {
        pointers.push_back(option.c_str());
    }
    kitvu_renderer* renderer = nullptr;
    char* message = nullptr;
    const int made = kitvu_renderer_new(pointers.data(), pointers.size(), &renderer, &message);
    if (made != KITVU_OK) {
        check(renderer == nullptr && message != nullptr && *message != '\0',
              "a renderer refused says why");
        check(made == KITVU_ERROR_OPTION, "only options refuse a renderer here");
        kitvu_free(message);
        return 0;
    }

    Drawn whole;
    char* art = nullptr;
    size_t artSize = 0;
    whole.status = kitvu_render(renderer, text.data(), text.size(), &art, &artSize);
    check(whole.status == KITVU_OK || whole.status == KITVU_ERROR_MISSING ||
              whole.status == KITVU_ERROR_OUTPUT,
          "a text is drawn, or its picture is too large");
    check(whole.status == KITVU_ERROR_OUTPUT || art != nullptr, "art comes with its status");
    whole.art.assign(art != nullptr ? art : "", artSize);
    kitvu_free(art);
    keepMissing(renderer, whole);

    Drawn pieces;
    pieces.status = kitvu_stream_begin(renderer, gather, &pieces.art);
    for (std::size_t at = 0; pieces.status == KITVU_OK && at < text.size(); at += piece) {
        pieces.status =
            kitvu_stream_write(renderer, text.data() + at, std::min(piece, text.size() - at));
    }
    if (pieces.status == KITVU_OK) {
        pieces.status = kitvu_stream_end(renderer);
    }
    keepMissing(renderer, pieces);
    check(pieces.status == whole.status, "the pieces end as the whole text does");
    check(whole.status == KITVU_ERROR_OUTPUT || pieces.art == whole.art,
          "the pieces draw the bytes of the whole text");
    check(pieces.missing == whole.missing, "the pieces lack what the whole text lacks");
    kitvu_renderer_free(renderer);
    return 0;
}
