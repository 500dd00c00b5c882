#include "batch/unicode_line_breaks.h"

#if KITVU_UNIBREAK_LINKED
#include <linebreak.h>
#else
#include "platform/libraries/runtime_library.h"
#endif

#include <algorithm>
#include <mutex>
#include <string>

namespace kitvu {

namespace {

// libunibreak's values for "a break is mandatory" and "allowed"; set_linebreaks_utf32 and
// init_linebreak are its C interface.
constexpr char mustBreak = 0;
constexpr char allowBreak = 1;
// The library's end of text mark, which it reads in the text too (and then fails an assertion
// of its own): the noncharacter U+FFFF. U+FFFE is a noncharacter of the same class (unknown,
// broken as a letter) that the library reads as a character.
constexpr char32_t libraryEndOfText = 0xFFFF;
constexpr char32_t sameClassAsEndOfText = 0xFFFE;
using SetLineBreaks = void (*)(const unsigned* text, std::size_t length, const char* language,
                               char* breaks);
using InitLineBreak = void (*)();

#if KITVU_UNIBREAK_LINKED
// The browser build, which cannot open libraries, has the library compiled in.
SetLineBreaks openLibrary() {
    init_linebreak();
    return [](const unsigned* text, std::size_t length, const char* language, char* breaks) {
        set_linebreaks_utf32(text, length, language, breaks);
    };
}
#else
SetLineBreaks openLibrary() {
    // Open for the rest of the process: the breaks of every later line come from it.
    RuntimeLibrary library = RuntimeLibrary::open(KITVU_UNIBREAK_LIBRARY);
    const auto init = library.symbol<InitLineBreak>("init_linebreak");
    const auto set = library.symbol<SetLineBreaks>("set_linebreaks_utf32");
    if (init == nullptr || set == nullptr) {
        return nullptr;
    }
    init();
    return set;
}
#endif

bool asciiLetterOrDigit(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

// Where the word of ASCII letters and digits that ends the text starts, when spaces come before
// it and before them a character that breaksEitherSide() or a letter or digit: then Unicode's
// rules break after the spaces and nowhere in the word (the layout's wrapped Latin words, which
// cost more through the library than the rest of a mixed text). 0: another text.
std::size_t wordAfterSpaces(const std::u32string& text) {
    std::size_t start = text.size();
    while (start > 0 && asciiLetterOrDigit(text[start - 1])) {
        --start;
    }
    if (start == text.size() || start == 0 || text[start - 1] != U' ') {
        return 0;
    }
    std::size_t end = start;
    while (end > 0 && text[end - 1] == U' ') {
        --end;
    }
    if (end == 0) {
        return 0;
    }
    const char32_t before = text[end - 1];
    return breaksEitherSide(before) || asciiLetterOrDigit(before) ? start : 0;
}

void breaksByUnicode(const std::u32string& text, std::vector<char>& breaks) {
    static std::once_flag opened;
    static SetLineBreaks set = nullptr;
    std::call_once(opened, [] { set = openLibrary(); });
    breaks.assign(text.size(), 1);
    if (set == nullptr) {
        return;
    }
    if (const std::size_t start = wordAfterSpaces(text); start != 0) {
        // The last break is after the spaces, the entries before it may stay as they are.
        std::fill(breaks.begin() + static_cast<std::ptrdiff_t>(start), breaks.end() - 1, 0);
        return;
    }
    thread_local std::vector<char> found;
    found.resize(text.size());
    static_assert(sizeof(char32_t) == sizeof(unsigned));
    const char32_t* characters = text.data();
    if (std::find(text.begin(), text.end(), libraryEndOfText) != text.end()) {
        thread_local std::u32string replaced;
        replaced = text;
        std::replace(replaced.begin(), replaced.end(), libraryEndOfText, sameClassAsEndOfText);
        characters = replaced.data();
    }
    set(reinterpret_cast<const unsigned*>(characters), text.size(), nullptr, found.data());
    std::transform(found.begin(), found.end(), breaks.begin(),
                   [](char b) { return static_cast<char>(b == allowBreak || b == mustBreak); });
}

}  // namespace

LineBreakRules unicodeLineBreaks() {
    return &breaksByUnicode;
}

}  // namespace kitvu
