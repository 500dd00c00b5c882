/*
 * Turns the C table of the typeface module into the program's glyph sources. typefaceModule finds
 * the table once per process; the caller then passes it to openTypefaces or listTypefaces.
 * openTypefaces gets one handle from the module and shares it among the sources, their name
 * functions and the draw-ahead function, so the handle is closed when the last of them goes. Those
 * objects also keep a reference to the table, which must therefore stay loaded as long as they
 * live. Texts cross the boundary through buffers owned here, and a lack of memory comes back as a
 * status that is rethrown as std::bad_alloc.
 */
#include "platform/modules/typeface_loader.h"

#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "platform/modules/module_loader.h"

namespace kitvu {

const char* const typefaceModuleFile = KITVU_TYPEFACE_MODULE_FILE;

namespace {

// Version and size are compared first: && stops there on a mismatch, before a function pointer is
// read from a table laid out differently. Every function must be present, since the callers below
// don't check for null.
bool complete(const kitvu_typeface_table& t) {
    return t.version == KITVU_TYPEFACE_TABLE_VERSION &&
           t.tableSize == sizeof(kitvu_typeface_table) && t.open != nullptr && t.close != nullptr &&
           t.lineHeight != nullptr && t.baseline != nullptr && t.noticeCount != nullptr &&
           t.notice != nullptr && t.sourceCount != nullptr && t.sourceName != nullptr &&
           t.characterSourceName != nullptr && t.holds != nullptr && t.glyph != nullptr &&
           t.drawsAhead != nullptr && t.drawAhead != nullptr && t.listTypefaces != nullptr;
}

FoundModule<kitvu_typeface_table> find(const std::vector<std::string>& places) {
    const ModuleKind kind{"the typeface module", KITVU_TYPEFACE_ENTRY,
                          std::string("the typeface module ") + typefaceModuleFile +
                              " (sizes other than 16 and typefaces)",
                          ""};
    return findModule<kitvu_typeface_table>(places, kind, &complete);
}

using Opened = std::shared_ptr<kitvu_typefaces>;

// A text the module fills: asked once with a buffer that holds most, again when it was short.
template <typename Fill>
std::string textFrom(Fill fill) {
    // The length returned leaves out the final zero, so 255 characters are the most the first try
    // takes. A text of 300 gets a second buffer of 301, then is cut back to 300; min keeps the
    // first length as the limit should the second answer be longer.
    std::array<char, 256> buffer{};
    const size_t length = fill(buffer.data(), buffer.size());
    if (length < buffer.size()) {
        return std::string(buffer.data(), length);
    }
    std::string text(length + 1, '\0');
    text.resize(std::min(fill(text.data(), text.size()), length));
    return text;
}

// One of the module's sources as a glyph source of the program.
class ModuleSource : public GlyphSource {
  public:
    // The line height is asked once here, while the handle is surely open, and kept for later
    // calls.
    ModuleSource(const kitvu_typeface_table& module, Opened opened, size_t index)
        : module_(module),
          opened_(std::move(opened)),
          index_(index),
          lineHeight_(module.lineHeight(opened_.get())) {}

    std::int16_t lineHeight() const override { return lineHeight_; }
    bool concurrent() const override { return true; }  // as every source of the module

    bool holds(char32_t c) const override {
        return module_.holds(opened_.get(), index_, static_cast<uint32_t>(c)) != 0;
    }

    // One buffer per thread lets threads draw at the same time without sharing rows. It keeps its
    // size once grown, so later large glyphs on that thread need no second call.
    bool glyph(char32_t c, GlyphBitmap& out) const override {
        // The rows come into a buffer of this thread first: `out` is left as it was when the
        // source holds no glyph.
        thread_local std::vector<std::uint8_t> rows(512);
        kitvu_typeface_glyph drawn{rows.data(), rows.size(), 0, 0, 0};
        int status = module_.glyph(opened_.get(), index_, static_cast<uint32_t>(c), &drawn);
        if (status == KITVU_GLYPH_BUFFER_SHORT) {
            // The module has put the size it needs in drawn.needed. Resizing may move the rows, so
            // both the pointer and the size are set again before the second try.
            rows.resize(drawn.needed);
            drawn.rows = rows.data();
            drawn.rowsSize = rows.size();
            status = module_.glyph(opened_.get(), index_, static_cast<uint32_t>(c), &drawn);
        }
        if (status == KITVU_GLYPH_NO_MEMORY) {
            throw std::bad_alloc();
        }
        if (status != KITVU_GLYPH_DRAWN) {
            return false;
        }
        out.width = drawn.width;
        out.height = drawn.height;
        // The buffer can be larger than this glyph, with rows of an earlier one behind it; just
        // the first drawn.needed bytes belong to the result.
        out.rows.assign(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(drawn.needed));
        return true;
    }

  private:
    const kitvu_typeface_table& module_;
    Opened opened_;  // the sources stay open while any of them is in use
    size_t index_;
    std::int16_t lineHeight_;
};

int32_t regionCode(TypefaceRegion region) {
    switch (region) {
        case TypefaceRegion::taiwan:
            return KITVU_TYPEFACE_REGION_TAIWAN;
        case TypefaceRegion::hongkong:
            return KITVU_TYPEFACE_REGION_HONGKONG;
        case TypefaceRegion::japan:
            return KITVU_TYPEFACE_REGION_JAPAN;
        case TypefaceRegion::simplified:
            break;
    }
    // Reached for simplified, and for a value outside the enumeration.
    return KITVU_TYPEFACE_REGION_SIMPLIFIED;
}

}  // namespace

// The places of the first call decide: later calls get the same result, a failure included,
// whatever places they pass.
const FoundModule<kitvu_typeface_table>& typefaceModule(const std::vector<std::string>& places) {
    static const FoundModule<kitvu_typeface_table> once = find(places);
    return once;
}

TypefaceSources openTypefaces(const kitvu_typeface_table& module, const TypefaceRequest& request) {
    TypefaceSources out;
    // The request borrows the strings' characters, which stay valid throughout the call to open.
    const kitvu_typeface_request asked{request.size, request.typeface.c_str(),
                                       request.fontFile.c_str(), regionCode(request.region)};
    kitvu_typefaces* handle = nullptr;
    std::array<char, 1024> problem{};
    std::array<char, 4096> problemFile{};
    const int status = module.open(&asked, &handle, problem.data(), problem.size(),
                                   problemFile.data(), problemFile.size());
    if (status == KITVU_TYPEFACE_NO_MEMORY) {
        throw std::bad_alloc();
    }
    // A null handle counts as a failure even with a good status, so the code below can rely on the
    // handle.
    if (status != KITVU_TYPEFACE_OK || handle == nullptr) {
        out.problem = problem.data();
        out.problemFile = problemFile.data();
        if (out.problem.empty()) {
            out.problem = "the typeface module failed";
        }
        return out;
    }
    // From here the handle has an owner: if a later step throws, module.close still runs.
    const Opened opened(handle, module.close);
    out.lineHeight = module.lineHeight(handle);
    out.baseline = module.baseline(handle);
    for (size_t i = 0; i < module.noticeCount(handle); ++i) {
        out.notices.push_back(textFrom(
            [&](char* text, size_t size) { return module.notice(handle, i, text, size); }));
    }
    for (size_t i = 0; i < module.sourceCount(handle); ++i) {
        NamedSource named;
        named.source = std::make_shared<ModuleSource>(module, opened, i);
        named.name = textFrom(
            [&](char* text, size_t size) { return module.sourceName(handle, i, text, size); });
        // Empty for a source whose name does not depend on the character.
        named.nameOf = [&module, opened, i](char32_t c) {
            return textFrom([&](char* text, size_t size) {
                return module.characterSourceName(opened.get(), i, static_cast<uint32_t>(c), text,
                                                  size);
            });
        };
        out.sources.push_back(std::move(named));
    }
    // When the module does not draw ahead, the function stays empty, which callers can test for.
    if (module.drawsAhead(handle) != 0) {
        out.drawAhead = [&module, opened](std::span<const char32_t> text) {
            module.drawAhead(opened.get(), reinterpret_cast<const uint32_t*>(text.data()),
                             text.size());
        };
    }
    return out;
}

bool listTypefaces(const kitvu_typeface_table& module, std::vector<std::string>& lines,
                   std::string& problem) {
    std::array<char, 1024> reason{};
    size_t length = 0;
    std::string listing(16 * 1024, '\0');
    int status =
        module.listTypefaces(listing.data(), listing.size(), &length, reason.data(), reason.size());
    // A length equal to the buffer's size is also too long, as the final zero needs a byte: 16,384
    // characters lead to a second call with 16,385.
    if (status == KITVU_TYPEFACE_OK && length >= listing.size()) {
        listing.assign(length + 1, '\0');
        status = module.listTypefaces(listing.data(), listing.size(), &length, reason.data(),
                                      reason.size());
    }
    if (status == KITVU_TYPEFACE_NO_MEMORY) {
        throw std::bad_alloc();
    }
    if (status != KITVU_TYPEFACE_OK) {
        problem = reason.data();
        if (problem.empty()) {
            problem = "the typeface module failed";
        }
        return false;
    }
    // Cuts off the unused zeros; min guards against a listing that grew between the two calls.
    listing.resize(std::min(length, listing.size()));
    // Splits at line feeds and appends to what `lines` already holds: "a\nb\n" adds "a" and "b",
    // with no empty line for the last feed. Without a last feed, end is npos and substr stops at
    // the end of the text. An empty listing adds nothing and still succeeds.
    for (size_t start = 0; start < listing.size();) {
        const size_t end = listing.find('\n', start);
        lines.push_back(listing.substr(start, end - start));
        start = end == std::string::npos ? listing.size() : end + 1;
    }
    return true;
}

}  // namespace kitvu
