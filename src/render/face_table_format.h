// The layout of kitvu.faces, the phrase faces' tables as OpenCC's configurations build them, so
// that a face is one mapping away: tools/mkfaces writes it, face_table.h reads it. All numbers
// are little-endian uint32 unless said otherwise; offsets count from the start of the file.
//
//   header        magic (8 bytes), file size, dictionary count, face count,
//                 offset of the dictionary directory, offset of the face directory, 0
//   dictionary    entry count, offset of its entries, its longest key in bytes, 0
//   entry         key offset, value offset, key length (uint16), value length (uint16);
//                 a dictionary's entries sorted by key, byte by byte as unsigned values, keys
//                 unique and not empty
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

}  // namespace kitvu::face_table
