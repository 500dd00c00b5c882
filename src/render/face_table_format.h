// The layout of kitvu.faces, the phrase faces' tables as OpenCC's configurations build them, so
// that a face is one mapping away: tools/mkfaces writes it, face_table.h reads it. All numbers
// are little-endian uint32 unless said otherwise; offsets count from the start of the file.
//
//   header        magic (8 bytes), file size, dictionary count, face count,
//                 offset of the dictionary directory, offset of the face directory, 0
//   dictionary    entry count, offset of its entries, its longest key in bytes, offset of its
//                 index
//   entry         key offset, value offset, key length (uint16), value length (uint16);
//                 a dictionary's entries sorted by key, byte by byte as unsigned values, keys
//                 unique, not empty and whole UTF-8
//   index         the count of the keys' first characters, then for each, in order, the first
//                 character (packedCharacter) and the number of the first entry that begins
//                 with it, and last the entry count after a packed value of 0xFFFFFFFF
//   face          name offset, name length, offset of its recipe, recipe length in numbers
//   recipe        the segmentation's dictionaries (a count, then dictionary numbers), the
//                 number of conversions, then each conversion's dictionaries (a count, then
//                 dictionary numbers): as OpenCC's groups, the first dictionary with a match
//                 at a place gives its longest match there
#pragma once

#include <cstddef>
#include <cstdint>

namespace kitvu::face_table {

constexpr char magic[8] = {'k', 'v', 'f', 'a', 'c', 'e', 's', '1'};
constexpr std::size_t headerSize = 32;
constexpr std::size_t dictionarySize = 16;
constexpr std::size_t entrySize = 12;
constexpr std::size_t faceSize = 16;

// The UTF-8 bytes of the character that `bytes` begins with (as long as its first byte says,
// at most what there is), big-endian in 32 bits with zeros after: as numbers these sort as the
// bytes do.
inline std::size_t characterLength(const char* bytes, std::size_t available) {
    const auto first = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = first < 0xC0 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
    return length < available ? length : available;
}

inline std::uint32_t packedCharacter(const char* bytes, std::size_t available) {
    const std::size_t length = characterLength(bytes, available);
    std::uint32_t packed = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        packed = packed << 8 | (i < length ? static_cast<unsigned char>(bytes[i]) : 0u);
    }
    return packed;
}

}  // namespace kitvu::face_table
