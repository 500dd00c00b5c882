// The phrase faces read from kitvu.faces (face_table_format.h), in memory that the caller keeps
// (a mapping: a run reads only the pages its text leads to). A face converts as OpenCC's
// configuration it was built from does: the text is cut into segments, at each place the
// longest phrase of the segmentation's dictionaries, else one character (consecutive such
// characters in one segment); each conversion of the chain then rewrites every segment, at each
// place the longest match of the first of its dictionaries that has one, else the character as
// it is. The bytes are checked where they are opened (sizes, offsets, numbers); an entry that
// points outside the file reads as empty, so that no damage can lead a read astray.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/face_stage.h"

namespace kitvu {

class FaceTable {
  public:
    // The table in `bytes`, or nullopt with what is wrong in `problem`.
    static std::optional<FaceTable> open(std::span<const std::uint8_t> bytes, std::string& problem);

    // The converter of the face built from the configuration named `name` (t2s, s2tw, s2hk),
    // valid while this table's bytes are (not bound to this object); nullptr when the table
    // holds no such face.
    std::unique_ptr<FaceConverter> converter(std::string_view name) const;

    struct Dictionary {
        std::uint32_t entries = 0;
        std::uint32_t entriesAt = 0;
        std::uint32_t longestKey = 0;
        std::uint32_t indexAt = 0;  // the first characters' pairs
        std::uint32_t firstCharacters = 0;
    };
    // A face's dictionaries, as numbers into `dictionaries`: its segmentation's, then each
    // conversion's, each a group asked in order.
    using Group = std::vector<std::uint32_t>;
    struct Recipe {
        Group segmentation;
        std::vector<Group> conversions;
    };

  private:
    FaceTable() = default;

    std::span<const std::uint8_t> bytes_;
    std::vector<Dictionary> dictionaries_;
    std::vector<std::pair<std::string, Recipe>> faces_;
};

}  // namespace kitvu
