// Builds kitvu.faces from OpenCC's configurations and dictionaries (Debian's libopencc-data):
// each configuration is opened by OpenCC itself, and what it built is written down as it is:
// the dictionaries of its segmentation and of each conversion of its chain, in order, with each
// key's default value (the one OpenCC's conversion gives). The same dictionary in several
// places or configurations is written once.
//
//   mkfaces OUTPUT NAME=CONFIG...      e.g. s2tw=/usr/share/opencc/s2tw.json
#include <opencc/Config.hpp>
#include <opencc/Conversion.hpp>
#include <opencc/ConversionChain.hpp>
#include <opencc/Converter.hpp>
#include <opencc/DictGroup.hpp>
#include <opencc/Lexicon.hpp>
#include <opencc/MaxMatchSegmentation.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "render/face_table_format.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// The recipe is one flat list of numbers: the segmentation's group, the count of conversions, then
// a group for each conversion. A group is its count of dictionaries followed by their numbers.
// Segmentation by dictionary 0, then conversions by 0 and 1 and by 2, gives 1 0, 2, 2 0 1, 1 2.
struct Face {
    std::string name;
    std::vector<std::uint32_t> recipe;
};

// Not empty, and every character whole as its first byte announces (the reader's index and
// steps count on that).
bool wholeUtf8(const std::string& key) {
    if (key.empty()) {
        return false;
    }
    for (std::size_t at = 0; at < key.size();) {
        const auto first = static_cast<unsigned char>(key[at]);
        // The leading byte gives the length: 0xE4 announces 3 bytes. A continuation byte (0x80 to
        // 0xBF) cannot start a character and gets 0, as does 0xF8 or above.
        const std::size_t length = first < 0x80   ? 1
                                   : first < 0xC0 ? 0
                                   : first < 0xE0 ? 2
                                   : first < 0xF0 ? 3
                                   : first < 0xF8 ? 4
                                                  : 0;
        // Refusing 0 also keeps the loop from standing still, and the second test keeps the reads
        // below inside the key.
        if (length == 0 || at + length > key.size()) {
            return false;
        }
        for (std::size_t i = 1; i < length; ++i) {
            if ((static_cast<unsigned char>(key[at + i]) & 0xC0) != 0x80) {
                return false;
            }
        }
        at += length;
    }
    return true;
}

// The first characters of a dictionary's sorted keys, each with its first entry's number.
std::vector<std::pair<std::uint32_t, std::uint32_t>> firstCharacters(const Entries& entries) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> index;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::uint32_t first =
            kitvu::face_table::packedCharacter(entries[i].first.data(), entries[i].first.size());
        // The keys are sorted, so those with the same first character are neighbours and comparing
        // with the last pair is enough.
        if (index.empty() || index.back().first != first) {
            index.emplace_back(first, static_cast<std::uint32_t>(i));
        }
    }
    // An end mark, so that each character's entries run from its own start to the next pair's
    // start. Keys starting A, A, B give (A, 0), (B, 2), (mark, 3); an empty dictionary gives only
    // the mark.
    index.emplace_back(0xFFFFFFFFu, static_cast<std::uint32_t>(entries.size()));
    return index;
}

// Collects faces with addFace, then bytes lays out all that was collected as one file image. Faces
// name dictionaries by their position in dictionaries_, so that list may only grow at its end.
class TableMaker {
  public:
    // The dictionaries of `dict` in the order a group asks them: a group's members in turn.
    void leaves(const opencc::DictPtr& dict, std::vector<std::uint32_t>& numbers) {
        // Groups can hold groups; the recursion flattens them depth first and so keeps the order
        // in which they are asked.
        if (const auto group = std::dynamic_pointer_cast<opencc::DictGroup>(dict)) {
            for (const opencc::DictPtr& member : group->GetDicts()) {
                leaves(member, numbers);
            }
            return;
        }
        Entries entries;
        const opencc::LexiconPtr lexicon = dict->GetLexicon();
        for (std::size_t i = 0; i < lexicon->Length(); ++i) {
            const opencc::DictEntry* entry = lexicon->At(i);
            entries.emplace_back(entry->Key(), entry->GetDefault());
        }
        // Sorting puts equal keys side by side for the check below and equal first characters
        // together for firstCharacters.
        std::sort(entries.begin(), entries.end());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // The file keeps both lengths in 2 bytes, so a key or value may have at most 65,535
            // bytes.
            if (!wholeUtf8(entries[i].first) || entries[i].first.size() > 0xFFFF ||
                entries[i].second.size() > 0xFFFF ||
                (i > 0 && entries[i].first == entries[i - 1].first)) {
                throw std::runtime_error("a dictionary holds an empty, doubled or long key: " +
                                         entries[i].first);
            }
        }
        // The whole content is the map's key, so equal dictionaries share a number wherever they
        // came from. A new one gets the current size, which is the position that push_back then
        // gives it.
        const auto [at, added] = numberOf_.try_emplace(entries, dictionaries_.size());
        if (added) {
            dictionaries_.push_back(entries);
        }
        numbers.push_back(static_cast<std::uint32_t>(at->second));
    }

    void addGroup(const opencc::DictPtr& dict, std::vector<std::uint32_t>& recipe) {
        std::vector<std::uint32_t> numbers;
        leaves(dict, numbers);
        // The count goes first, so that a reader knows where this group's numbers end.
        recipe.push_back(static_cast<std::uint32_t>(numbers.size()));
        recipe.insert(recipe.end(), numbers.begin(), numbers.end());
    }

    void addFace(const std::string& name, const std::string& config) {
        opencc::Config reader;
        const opencc::ConverterPtr converter = reader.NewFromFile(config);
        const auto segmentation =
            std::dynamic_pointer_cast<opencc::MaxMatchSegmentation>(converter->GetSegmentation());
        // The cast gives null for any other kind of segmentation, which the recipe has no way to
        // express.
        if (!segmentation) {
            throw std::runtime_error(config + ": its segmentation is not the longest match");
        }
        Face face{name, {}};
        addGroup(segmentation->GetDict(), face.recipe);
        const auto conversions = converter->GetConversionChain()->GetConversions();
        face.recipe.push_back(static_cast<std::uint32_t>(conversions.size()));
        for (const opencc::ConversionPtr& conversion : conversions) {
            addGroup(conversion->GetDict(), face.recipe);
        }
        faces_.push_back(std::move(face));
    }

    // Works in two passes: the first counts everything, so that the start of each section is
    // known, and the second fills the records in place. The order is header, dictionaries, faces,
    // recipes, indexes, entries, strings. The strings grow separately and are appended last.
    std::string bytes() const {
        using namespace kitvu::face_table;
        std::size_t entryCount = 0;
        std::size_t recipeNumbers = 0;
        std::size_t indexNumbers = 0;
        for (const Entries& d : dictionaries_) {
            entryCount += d.size();
            // One number for the count and two for each pair, end mark included: three pairs take
            // 7 numbers, or 28 bytes. This must agree with what the second pass writes, or the
            // indexes would run into the entries.
            indexNumbers += 1 + 2 * firstCharacters(d).size();
        }
        for (const Face& f : faces_) {
            recipeNumbers += f.recipe.size();
        }
        const std::size_t dictionariesAt = headerSize;
        const std::size_t facesAt = dictionariesAt + dictionaries_.size() * dictionarySize;
        const std::size_t recipesAt = facesAt + faces_.size() * faceSize;
        const std::size_t indexesAt = recipesAt + recipeNumbers * 4;
        const std::size_t entriesAt = indexesAt + indexNumbers * 4;
        std::string strings;
        const std::size_t stringsAt = entriesAt + entryCount * entrySize;

        std::string out(stringsAt, '\0');
        // Writes the low byte first on any machine: the value 258 in 4 bytes becomes 02 01 00 00.
        // Higher bytes that do not fit the width are dropped.
        const auto put = [&out](std::size_t at, std::uint64_t value, int width) {
            for (int i = 0; i < width; ++i) {
                out[at + static_cast<std::size_t>(i)] =
                    static_cast<char>((value >> (8 * i)) & 0xFF);
            }
        };
        std::memcpy(out.data(), magic, sizeof magic);
        put(12, dictionaries_.size(), 4);
        put(16, faces_.size(), 4);
        put(20, dictionariesAt, 4);
        put(24, facesAt, 4);

        std::size_t entry = entriesAt;
        std::size_t index = indexesAt;
        for (std::size_t d = 0; d < dictionaries_.size(); ++d) {
            const auto first = firstCharacters(dictionaries_[d]);
            put(dictionariesAt + d * dictionarySize + 12, index, 4);
            // The count leaves out the end mark, though the mark is written after the other pairs.
            put(index, first.size() - 1, 4);
            index += 4;
            for (const auto& [character, start] : first) {
                put(index, character, 4);
                put(index + 4, start, 4);
                index += 8;
            }
            std::size_t longest = 0;
            put(dictionariesAt + d * dictionarySize, dictionaries_[d].size(), 4);
            put(dictionariesAt + d * dictionarySize + 4, entry, 4);
            for (const auto& [key, value] : dictionaries_[d]) {
                longest = std::max(longest, key.size());
                // Offsets count from the start of the file, and each must be taken before its
                // string is appended.
                put(entry, stringsAt + strings.size(), 4);
                strings += key;
                put(entry + 4, stringsAt + strings.size(), 4);
                strings += value;
                put(entry + 8, key.size(), 2);
                put(entry + 10, value.size(), 2);
                entry += entrySize;
            }
            // The longest key, in bytes rather than characters, is known only after the loop.
            put(dictionariesAt + d * dictionarySize + 8, longest, 4);
        }
        std::size_t recipe = recipesAt;
        for (std::size_t f = 0; f < faces_.size(); ++f) {
            put(facesAt + f * faceSize, stringsAt + strings.size(), 4);
            put(facesAt + f * faceSize + 4, faces_[f].name.size(), 4);
            strings += faces_[f].name;
            // Points at this face's first number; the recipes lie one after another in face order.
            put(facesAt + f * faceSize + 8, recipe, 4);
            put(facesAt + f * faceSize + 12, faces_[f].recipe.size(), 4);
            for (const std::uint32_t number : faces_[f].recipe) {
                put(recipe, number, 4);
                recipe += 4;
            }
        }
        out += strings;
        // Every offset lies within the total size, so this one check covers them all. Offsets cut
        // short by put never leave here, because the throw comes before the return.
        if (out.size() > 0xFFFFFFFFu) {
            throw std::runtime_error("the tables outgrow 32-bit offsets");
        }
        put(8, out.size(), 4);
        return out;
    }

  private:
    std::vector<Entries> dictionaries_;
    // Finds a dictionary's number by its content; its values are positions in dictionaries_, and
    // the two grow together in leaves.
    std::map<Entries, std::size_t> numberOf_;
    std::vector<Face> faces_;
};

}  // namespace

// Exits with 2 for bad arguments, 1 when reading, building or writing fails, and 0 once OUTPUT is
// in place.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: mkfaces OUTPUT NAME=CONFIG...\n";
        return 2;
    }
    try {
        TableMaker maker;
        for (int i = 2; i < argc; ++i) {
            const std::string argument = argv[i];
            // Splits at the first '=', so a path may hold more of them: a=b=c is face a from b=c.
            // An empty name is refused.
            const std::size_t equals = argument.find('=');
            if (equals == std::string::npos || equals == 0) {
                std::cerr << "mkfaces: " << argument << ": not NAME=CONFIG\n";
                return 2;
            }
            maker.addFace(argument.substr(0, equals), argument.substr(equals + 1));
        }
        const std::string bytes = maker.bytes();
        // Written beside OUTPUT and renamed over it only when complete, so a failed run leaves an
        // earlier OUTPUT as it was.
        const std::string temporary = std::string(argv[1]) + ".new";
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the last buffered bytes, so the stream is tested only afterwards; a full
        // disk may show up only here.
        out.close();
        if (!out || std::rename(temporary.c_str(), argv[1]) != 0) {
            std::cerr << "mkfaces: " << argv[1] << ": cannot be written\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "mkfaces: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
