#include "app/unicode_line_breaks.h"

#include <dlfcn.h>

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

SetLineBreaks openLibrary() {
    void* handle = ::dlopen(KITVU_UNIBREAK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return nullptr;
    }
    const auto init = reinterpret_cast<InitLineBreak>(::dlsym(handle, "init_linebreak"));
    const auto set = reinterpret_cast<SetLineBreaks>(::dlsym(handle, "set_linebreaks_utf32"));
    if (init == nullptr || set == nullptr) {
        return nullptr;
    }
    init();
    return set;
}

void breaksByUnicode(const std::u32string& text, std::vector<char>& breaks) {
    static std::once_flag opened;
    static SetLineBreaks set = nullptr;
    std::call_once(opened, [] { set = openLibrary(); });
    breaks.assign(text.size(), 1);
    if (set == nullptr) {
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
