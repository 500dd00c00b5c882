/*
 * Turns a render request into a chain of glyph sources, or into a `problem` line with the chain
 * left null. A plain 16-pixel request returns before the typeface module is touched. Any other
 * request needs the module first, then the typefaces opened through it, and the first of these
 * steps to fail ends the call. `defaults` is moved into the chain, so a call builds at most one.
 */
#include "batch/requested_glyph_chain.h"

#include "codes/shown_value.h"
#ifndef __EMSCRIPTEN__
#include "platform/modules/typeface_loader.h"
#endif

namespace kitvu {

RequestedGlyphChain openRequestedGlyphChain(const RenderRequest& request,
                                            std::vector<NamedGlyphSource> defaults,
                                            const std::vector<std::string>& modulePlaces) {
    RequestedGlyphChain opened;
    // All three conditions must hold: size 16 with a typeface or a font file named still goes
    // through the module.
    if (request.size == 16 && request.typeface.empty() && request.typefaceFile.empty()) {
        opened.chain = renderGlyphChain(16, std::move(defaults));
        return opened;
    }
#ifdef __EMSCRIPTEN__
    // WebAssembly has no typeface module: another size is the default sources scaled, as on a
    // machine without typefaces, and a typeface or a font file cannot be had.
    (void)modulePlaces;
    if (request.typeface.empty() && request.typefaceFile.empty()) {
        opened.chain = renderGlyphChain(request.size, std::move(defaults));
    } else {
        opened.problem =
            "installed typefaces and font files (--typeface, --font-file) are not "
            "in this build of kitvu; --size draws kitvu's glyphs scaled";
    }
    return opened;
#else
    const auto& found = typefaceModule(modulePlaces);
    const kitvu_typeface_table* module = found.table;
    if (module == nullptr) {
        opened.problem = found.problem;
        return opened;
    }
    // The typefaces of one region come in the forms the text is converted to.
    const FaceChoice face = request.options.face;
    // Japanese fails the first two tests and gives `japan`; any face not named here falls through
    // to `simplified`.
    const TypefaceRegion region = face == FaceChoice::traditional ? TypefaceRegion::taiwan
                                  : face == FaceChoice::hongkong  ? TypefaceRegion::hongkong
                                  : face == FaceChoice::japanese  ? TypefaceRegion::japan
                                                                  : TypefaceRegion::simplified;
    TypefaceSources typefaces =
        openTypefaces(*module, {request.size, request.typeface, request.typefaceFile, region});
    if (!typefaces.problem.empty()) {
        // The file name is escaped because it may hold control characters. File `a.ttf` with
        // problem `bad` gives `a.ttf: bad`; without a file the problem stands alone.
        opened.problem =
            (typefaces.problemFile.empty() ? "" : shownValue(typefaces.problemFile) + ": ") +
            typefaces.problem;
        return opened;
    }
    // Reached only on success, so a failed open passes on its problem but none of its notices.
    opened.notices = std::move(typefaces.notices);
    opened.drawAhead = typefaces.drawAhead;
    const OpenedTypefaces sources{std::move(typefaces.sources), typefaces.lineHeight,
                                  typefaces.baseline};
    opened.chain = renderGlyphChain(request.size, std::move(defaults), sources);
    return opened;
#endif
}

}  // namespace kitvu
