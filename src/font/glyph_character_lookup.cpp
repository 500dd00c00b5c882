#include "font/glyph_character_lookup.h"

#include <array>
#include <memory>
#include <unordered_map>

#include "font/glyph_characters.h"

namespace kitvu {

GlyphBytesCharacter glyphCharacterByBytes() {
    constexpr std::array<std::uint8_t, 32> blank{};
    const std::uint64_t blankHash = hashGlyphBytes(blank.data());
    auto table = std::make_shared<std::unordered_map<std::uint64_t, char32_t>>();
    for (int face = 0; face < glyphFaces; ++face) {
        for (std::int16_t glyph = 1; glyph <= glyphRecordsPerFace; ++glyph) {
            const char32_t character = glyphCharacter(face, glyph);
            const std::uint64_t hash = glyphRecordHash(face, glyph);
            if (character == 0 || hash == blankHash) {
                continue;
            }
            // Two characters with one picture (Latin A, Greek Alpha and Cyrillic A) cannot be
            // told apart, and look alike: the first one shows for all of them.
            table->try_emplace(hash, character);
        }
    }
    return [table](std::span<const std::uint8_t, 32> bytes) -> char32_t {
        const auto found = table->find(hashGlyphBytes(bytes.data()));
        return found == table->end() ? 0 : found->second;
    };
}

}  // namespace kitvu
