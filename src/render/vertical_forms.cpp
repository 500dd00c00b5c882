/*
 * Finds a character's vertical form by binary search in a table fixed at build time, and hands
 * that form to the next stage if at least one glyph source holds it, otherwise the character
 * unchanged.
 */
#include "render/vertical_forms.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace kitvu {

namespace {

struct VerticalPair {
    std::uint32_t from;
    std::uint32_t to;
};

// Made at build time from UnicodeData.txt, sorted by `from`.
constexpr VerticalPair verticalPairs[] = {
#include "render/vertical_forms.inc"
};

}  // namespace

char32_t verticalForm(char32_t c) {
    const auto* end = std::end(verticalPairs);
    // lower_bound stops at the first pair not below c, which may belong to a higher character,
    // hence the equality check.
    const auto* found = std::lower_bound(
        std::begin(verticalPairs), end, static_cast<std::uint32_t>(c),
        [](const VerticalPair& pair, std::uint32_t code) { return pair.from < code; });
    return found != end && found->from == c ? static_cast<char32_t>(found->to) : c;
}

void VerticalFormsStage::character(char32_t c) {
    const char32_t form = verticalForm(c);
    if (form != c) {
        for (const GlyphSource* source : sources_) {
            if (source->holds(form)) {
                next_.character(form);
                return;
            }
        }
    }
    next_.character(c);
}

}  // namespace kitvu
