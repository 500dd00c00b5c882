// The typeface module's C table over the module's own C++ sources (typeface_sources.h). Every
// entry is noexcept and catches everything: an exception never unwinds into the program,
// whose C++ run-time is another one.
#include "platform/typefaces/typeface_module.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "platform/typefaces/typeface_sources.h"

// The handle that C callers see only as a pointer. It owns the sources, so what sourceAt() returns
// is valid until closeTypefaces() deletes it.
struct kitvu_typefaces {
    kitvu::TypefaceSources sources;
};

namespace {

// Copies `text` into the caller's buffer, cut to fit and ended by a zero byte; returns the
// whole text's length.
size_t copyText(std::string_view text, char* buffer, size_t size) noexcept {
    // A null buffer or a size of 0 writes nothing and still returns the length, so a caller can
    // measure first.
    if (buffer != nullptr && size > 0) {
        // One byte is kept for the zero: "kitvu" into 4 bytes becomes "kit", and 5 is returned.
        const size_t length = std::min(text.size(), size - 1);
        std::memcpy(buffer, text.data(), length);
        buffer[length] = '\0';
    }
    return text.size();
}

// A constant, so that reporting a lack of memory allocates nothing.
constexpr std::string_view outOfMemory = "out of memory";

// The region arrives as a plain integer, so any value can come in: 0 and every number without a
// case, such as 7, become simplified.
kitvu::TypefaceRegion regionOf(int32_t region) noexcept {
    switch (region) {
        case KITVU_TYPEFACE_REGION_TAIWAN:
            return kitvu::TypefaceRegion::taiwan;
        case KITVU_TYPEFACE_REGION_HONGKONG:
            return kitvu::TypefaceRegion::hongkong;
        case KITVU_TYPEFACE_REGION_JAPAN:
            return kitvu::TypefaceRegion::japan;
        default:
            return kitvu::TypefaceRegion::simplified;
    }
}

// Null for a null handle or an index past the end. The entries that take a source go through here
// and test the result, so a wrong index gets an empty answer instead of a read outside the vector.
const kitvu::NamedSource* sourceAt(const kitvu_typefaces* typefaces, size_t source) noexcept {
    return typefaces != nullptr && source < typefaces->sources.sources.size()
               ? &typefaces->sources.sources[source]
               : nullptr;
}

int openTypefaces(const kitvu_typeface_request* request, kitvu_typefaces** opened, char* problem,
                  size_t problemSize, char* problemFile, size_t problemFileSize) noexcept {
    // Both texts are emptied before anything can return, so the caller finds an ended string in
    // them on every path, success included.
    copyText("", problem, problemSize);
    copyText("", problemFile, problemFileSize);
    // Without a place for the handle nothing is opened, as nobody could close it; the problem text
    // stays empty here.
    if (opened == nullptr) {
        return KITVU_TYPEFACE_PROBLEM;
    }
    *opened = nullptr;
    try {
        kitvu::TypefaceRequest asked;
        asked.size = request->size;
        // A std::string must not be built from a null pointer, so null becomes the empty string,
        // which the request treats alike.
        asked.typeface = request->typeface != nullptr ? request->typeface : "";
        asked.fontFile = request->fontFile != nullptr ? request->fontFile : "";
        asked.region = regionOf(request->region);
        // The handle belongs to the unique_ptr until release(), so a problem or an exception on
        // the way frees the sources and leaves the caller's pointer null.
        auto typefaces = std::make_unique<kitvu_typefaces>();
        typefaces->sources = kitvu::openTypefaceSources(asked);
        // Opening reports its failures in the result as well as by exceptions: a text in problem
        // means there is nothing to hand out, and only this path can name a file.
        if (!typefaces->sources.problem.empty()) {
            copyText(typefaces->sources.problem, problem, problemSize);
            copyText(typefaces->sources.problemFile, problemFile, problemFileSize);
            return KITVU_TYPEFACE_PROBLEM;
        }
        *opened = typefaces.release();
        return KITVU_TYPEFACE_OK;
    } catch (const std::bad_alloc&) {
        // This handler must stand before the one for std::exception, the base of std::bad_alloc,
        // because the first that matches is taken; otherwise the status for lack of memory would
        // never be returned.
        copyText(outOfMemory, problem, problemSize);
        return KITVU_TYPEFACE_NO_MEMORY;
    } catch (const std::exception& e) {
        copyText(e.what(), problem, problemSize);
        return KITVU_TYPEFACE_PROBLEM;
    } catch (...) {
        copyText("the typeface module failed", problem, problemSize);
        return KITVU_TYPEFACE_PROBLEM;
    }
}

void closeTypefaces(kitvu_typefaces* typefaces) noexcept {
    try {
        delete typefaces;
    } catch (...) {  // a source's destructor never throws; nothing to tell if one did
    }
}

int16_t lineHeight(const kitvu_typefaces* typefaces) noexcept {
    return typefaces != nullptr ? typefaces->sources.lineHeight : 0;
}

int32_t baseline(const kitvu_typefaces* typefaces) noexcept {
    return typefaces != nullptr ? typefaces->sources.baseline : 0;
}

size_t noticeCount(const kitvu_typefaces* typefaces) noexcept {
    return typefaces != nullptr ? typefaces->sources.notices.size() : 0;
}

size_t notice(const kitvu_typefaces* typefaces, size_t index, char* text,
              size_t textSize) noexcept {
    const bool there = typefaces != nullptr && index < typefaces->sources.notices.size();
    // An index past the end gives an empty text and length 0. The view reads the stored notice in
    // place, so no string is allocated in a function that may not throw.
    return copyText(there ? std::string_view(typefaces->sources.notices[index]) : "", text,
                    textSize);
}

size_t sourceCount(const kitvu_typefaces* typefaces) noexcept {
    return typefaces != nullptr ? typefaces->sources.sources.size() : 0;
}

size_t sourceName(const kitvu_typefaces* typefaces, size_t source, char* text,
                  size_t textSize) noexcept {
    const kitvu::NamedSource* named = sourceAt(typefaces, source);
    return copyText(named != nullptr ? std::string_view(named->name) : "", text, textSize);
}

// The name of the source for this one character. A length of 0 tells the caller to use
// sourceName(), be it that the index is wrong, the source has no names by character or making the
// name failed.
size_t characterSourceName(const kitvu_typefaces* typefaces, size_t source, uint32_t character,
                           char* text, size_t textSize) noexcept {
    const kitvu::NamedSource* named = sourceAt(typefaces, source);
    try {
        if (named != nullptr && named->nameOf) {
            return copyText(named->nameOf(static_cast<char32_t>(character)), text, textSize);
        }
    } catch (...) {  // no memory for the name: the source's own name is said instead
    }
    return copyText("", text, textSize);
}

int holds(const kitvu_typefaces* typefaces, size_t source, uint32_t character) noexcept {
    const kitvu::NamedSource* named = sourceAt(typefaces, source);
    try {
        // The test for null comes first and guards the call. An exception is answered as not held,
        // since the result has no value for an error.
        return named != nullptr && named->source->holds(static_cast<char32_t>(character)) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int glyph(const kitvu_typefaces* typefaces, size_t source, uint32_t character,
          kitvu_typeface_glyph* out) noexcept {
    const kitvu::NamedSource* named = sourceAt(typefaces, source);
    if (named == nullptr || out == nullptr) {
        return KITVU_GLYPH_NOT_HELD;
    }
    try {
        // One bitmap a thread, kept from call to call, so that its rows are not allocated anew
        // for every glyph.
        thread_local kitvu::GlyphBitmap drawn;
        if (!named->source->glyph(static_cast<char32_t>(character), drawn)) {
            return KITVU_GLYPH_NOT_HELD;
        }
        // The sizes are set before the buffer is tested, so a caller with a short one learns what
        // to allocate and can ask again: for a glyph of 32 bytes, a buffer of 31 gets needed = 32
        // and no rows.
        out->needed = drawn.rows.size();
        out->width = drawn.width;
        out->height = drawn.height;
        if (out->rows == nullptr || out->rowsSize < drawn.rows.size()) {
            return KITVU_GLYPH_BUFFER_SHORT;
        }
        std::memcpy(out->rows, drawn.rows.data(), drawn.rows.size());
        return KITVU_GLYPH_DRAWN;
    } catch (const std::bad_alloc&) {
        return KITVU_GLYPH_NO_MEMORY;
    } catch (...) {
        return KITVU_GLYPH_NOT_HELD;
    }
}

int drawsAhead(const kitvu_typefaces* typefaces) noexcept {
    return typefaces != nullptr && typefaces->sources.drawAhead ? 1 : 0;
}

void drawAhead(kitvu_typefaces* typefaces, const uint32_t* characters, size_t count) noexcept {
    // Tests the same member as drawsAhead(), so a caller that did not ask first may still call
    // this without effect.
    if (typefaces == nullptr || characters == nullptr || !typefaces->sources.drawAhead) {
        return;
    }
    static_assert(sizeof(char32_t) == sizeof(uint32_t));
    try {
        typefaces->sources.drawAhead(
            std::span(reinterpret_cast<const char32_t*>(characters), count));
    } catch (...) {  // drawing ahead only saves time: what was not drawn is drawn when asked
    }
}

int listTypefaces(char* text, size_t textSize, size_t* length, char* problem,
                  size_t problemSize) noexcept {
    copyText("", problem, problemSize);
    copyText("", text, textSize);
    try {
        std::string reason;
        // A failure comes back in reason; an empty list with no reason is a success with a listing
        // of length 0.
        const std::vector<std::string> lines = kitvu::listInstalledTypefaces(reason);
        if (!reason.empty()) {
            copyText(reason, problem, problemSize);
            return KITVU_TYPEFACE_PROBLEM;
        }
        std::string listing;
        for (const std::string& line : lines) {
            listing += line + "\n";
        }
        // The length is given even when the text does not fit, so that the caller can come back
        // with a buffer of at least one byte more.
        if (length != nullptr) {
            *length = listing.size();
        }
        // The comparison is strict to leave room for the zero byte: two lines "A" and "B" make 4
        // bytes and need a buffer of 5. A listing that does not fit is left out whole, not cut as
        // other texts are, and text stays empty.
        if (listing.size() < textSize) {
            copyText(listing, text, textSize);
        }
        return KITVU_TYPEFACE_OK;
    } catch (const std::bad_alloc&) {
        copyText(outOfMemory, problem, problemSize);
        return KITVU_TYPEFACE_NO_MEMORY;
    } catch (...) {
        copyText("the typeface module failed", problem, problemSize);
        return KITVU_TYPEFACE_PROBLEM;
    }
}

}  // namespace

// C linkage keeps the name as written, to match KITVU_TYPEFACE_ENTRY, and default visibility
// exports it even from a build that hides its symbols.
extern "C" __attribute__((visibility("default"))) const kitvu_typeface_table*
kitvu_typeface_table_get() {
    // Static, so that the pointer stays valid after the return. The entries are matched by
    // position to the fields of kitvu_typeface_table: noticeCount and sourceCount have the same
    // type, and swapping them would compile without a word.
    static const kitvu_typeface_table table{
        KITVU_TYPEFACE_TABLE_VERSION,
        sizeof(kitvu_typeface_table),
        openTypefaces,
        closeTypefaces,
        lineHeight,
        baseline,
        noticeCount,
        notice,
        sourceCount,
        sourceName,
        characterSourceName,
        holds,
        glyph,
        drawsAhead,
        drawAhead,
        listTypefaces,
    };
    return &table;
}
