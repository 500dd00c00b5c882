#include "batch/requested_glyph_chain.h"

#include "codes/shown_value.h"
#include "platform/modules/typeface_loader.h"

namespace kitvu {

RequestedGlyphChain openRequestedGlyphChain(const RenderRequest& request,
                                            std::vector<NamedGlyphSource> defaults,
                                            const std::vector<std::string>& modulePlaces) {
    RequestedGlyphChain opened;
    if (request.size == 16 && request.typeface.empty() && request.typefaceFile.empty()) {
        opened.chain = renderGlyphChain(16, std::move(defaults));
        return opened;
    }
    const auto& found = typefaceModule(modulePlaces);
    const kitvu_typeface_table* module = found.table;
    if (module == nullptr) {
        opened.problem = found.problem;
        return opened;
    }
    // The typefaces of one region come in the forms the text is converted to.
    const FaceChoice face = request.options.face;
    const TypefaceRegion region = face == FaceChoice::traditional ? TypefaceRegion::taiwan
                                  : face == FaceChoice::hongkong  ? TypefaceRegion::hongkong
                                  : face == FaceChoice::japanese  ? TypefaceRegion::japan
                                                                  : TypefaceRegion::simplified;
    TypefaceSources typefaces =
        openTypefaces(*module, {request.size, request.typeface, request.typefaceFile, region});
    if (!typefaces.problem.empty()) {
        opened.problem =
            (typefaces.problemFile.empty() ? "" : shownValue(typefaces.problemFile) + ": ") +
            typefaces.problem;
        return opened;
    }
    opened.notices = std::move(typefaces.notices);
    opened.drawAhead = typefaces.drawAhead;
    const OpenedTypefaces sources{std::move(typefaces.sources), typefaces.lineHeight,
                                  typefaces.baseline};
    opened.chain = renderGlyphChain(request.size, std::move(defaults), sources);
    return opened;
}

}  // namespace kitvu
