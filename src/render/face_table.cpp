/*
 * Validates a binary table of phrase dictionaries once, then converts text by searching that table
 * in place. FaceTable::open checks the header, both directories and every recipe before it returns
 * a table, and the lookups rely on those checks instead of repeating them. FaceTable::converter
 * pairs the dictionaries with one face's recipe. The resulting converter cuts a run into segments,
 * passes each segment through the conversions in order, and joins the results. Keys and values
 * stay views into the caller's bytes until they are appended to the output.
 */
#include "render/face_table.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "render/face_table_format.h"

namespace kitvu {

namespace {

// Reads from the highest byte down, so the bytes 34 12 with width 2 give 0x1234. There is no
// bounds check: callers pass only offsets inside areas that open has checked.
std::uint32_t number(std::span<const std::uint8_t> bytes, std::size_t at, int width = 4) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    }
    return value;
}

// The bytes of `length` at `at`, or nothing where they would leave the file.
std::string_view text(std::span<const std::uint8_t> bytes, std::uint32_t at, std::uint32_t length) {
    // Subtracting after the first test cannot wrap, while at + length could in 32 bits. With 100
    // bytes, at 90 and length 20, 20 > 10 gives an empty view.
    if (at > bytes.size() || length > bytes.size() - at) {
        return {};
    }
    return {reinterpret_cast<const char*>(bytes.data() + at), length};
}

// Holds its own copies of the dictionaries and the recipe, but only a view of the bytes. A
// conversion changes no member, so nothing carries over from one run to the next.
class TableConverter final : public FaceConverter {
  public:
    TableConverter(std::span<const std::uint8_t> bytes,
                   std::vector<FaceTable::Dictionary> dictionaries, FaceTable::Recipe recipe)
        : bytes_(bytes), dictionaries_(std::move(dictionaries)), recipe_(std::move(recipe)) {}

    std::string convert(const std::string& run) const override {
        std::vector<std::string> segments = segment(run);
        for (const FaceTable::Group& conversion : recipe_.conversions) {
            // Each conversion reads what the one before it wrote, but the segment borders stay
            // those of the original text, so no match joins the end of one segment to the start of
            // the next.
            for (std::string& s : segments) {
                s = rewrite(s, conversion);
            }
        }
        std::string out;
        out.reserve(run.size());
        for (const std::string& s : segments) {
            out += s;
        }
        return out;
    }

  private:
    struct Match {
        std::size_t keyLength = 0;  // 0: none
        std::string_view value;
    };

    // An entry holds the key offset at 0, the value offset at 4, and the two 16-bit lengths at 8
    // and 10.
    std::string_view key(std::uint32_t entryAt) const {
        return text(bytes_, number(bytes_, entryAt), number(bytes_, entryAt + 8, 2));
    }

    // The longest key of dictionary `d` that begins `rest`: the index gives the entries that
    // begin with its first character; they narrow byte by byte from there, and the one as long
    // as the bytes read so far, if any, sorts first.
    Match longest(const FaceTable::Dictionary& d, std::string_view rest) const {
        Match found;
        if (rest.empty() || d.firstCharacters == 0) {
            return found;
        }
        const std::uint32_t character = face_table::packedCharacter(rest.data(), rest.size());
        // Skips the index's leading count; each pair is 8 bytes, the character first and its first
        // entry's number 4 bytes on.
        const auto firstAt = [&](std::size_t i) { return d.indexAt + 4 + 8 * i; };
        std::size_t below = 0;
        std::size_t above = d.firstCharacters;
        while (below < above) {
            const std::size_t middle = below + (above - below) / 2;
            if (number(bytes_, firstAt(middle)) < character) {
                below = middle + 1;
            } else {
                above = middle;
            }
        }
        if (below == d.firstCharacters || number(bytes_, firstAt(below)) != character) {
            return found;
        }
        // The next pair's entry number ends this character's range. For the last character that is
        // the closing pair, which open counted in its size check. Clamping both ends keeps every
        // entry read inside the dictionary, whatever numbers the index holds.
        std::size_t high = std::min<std::size_t>(number(bytes_, firstAt(below + 1) + 4), d.entries);
        std::size_t low = std::min<std::size_t>(number(bytes_, firstAt(below) + 4), high);
        const std::size_t limit = std::min<std::size_t>(rest.size(), d.longestKey);
        const auto entryAt = [&](std::size_t i) {
            return static_cast<std::uint32_t>(d.entriesAt + i * face_table::entrySize);
        };
        const std::size_t firstLength = face_table::characterLength(rest.data(), rest.size());
        // Without this exit, depth would start beyond limit, never equal it, and rest could be
        // read past its end.
        if (firstLength > limit) {
            return found;
        }
        // Each round keeps the entries that agree with rest in one more byte, and a later match
        // replaces a shorter one. With keys a, ab, abd and the text abc, depth 1 takes a, depth 2
        // takes ab, then the byte c leaves no entry and ab is returned.
        for (std::size_t depth = firstLength; low < high; ++depth) {
            if (key(entryAt(low)).size() == depth) {
                const std::uint32_t at = entryAt(low);
                found = {depth, text(bytes_, number(bytes_, at + 4), number(bytes_, at + 10, 2))};
                ++low;
            }
            // Must come before rest[depth] is read, since limit may be the length of rest.
            if (depth == limit) {
                break;
            }
            const auto byte = static_cast<unsigned char>(rest[depth]);
            // Keys here are longer than `depth` (the one as long sorts first and was taken).
            const auto byteOf = [&](std::size_t i) {
                const std::string_view k = key(entryAt(i));
                return k.size() > depth ? static_cast<unsigned char>(k[depth]) : 0;
            };
            // Two binary searches bound the entries whose byte at depth equals the text's: this
            // one finds the first not below it, the next the first above it. If none has that
            // byte, the two meet and the outer loop ends.
            std::size_t first = low;
            std::size_t last = high;
            while (first < last) {
                const std::size_t middle = first + (last - first) / 2;
                if (byteOf(middle) < byte) {
                    first = middle + 1;
                } else {
                    last = middle;
                }
            }
            std::size_t end = first;
            last = high;
            while (end < last) {
                const std::size_t middle = end + (last - end) / 2;
                if (byteOf(middle) <= byte) {
                    end = middle + 1;
                } else {
                    last = middle;
                }
            }
            low = first;
            high = end;
        }
        return found;
    }

    // As OpenCC's group: the first dictionary with any match gives its longest.
    Match longest(const FaceTable::Group& group, std::string_view rest) const {
        // Order outranks length: a one-character match in an earlier dictionary wins over a longer
        // phrase in a later one.
        for (const std::uint32_t d : group) {
            const Match m = longest(dictionaries_[d], rest);
            if (m.keyLength > 0) {
                return m;
            }
        }
        return {};
    }

    // Only cuts; the dictionaries' values are not used here. If AB is the only phrase, xABy gives
    // x, AB and y: the match at 1 first pushes the pending x, and the tail after the loop pushes
    // y. Joined, the segments always equal the run.
    std::vector<std::string> segment(const std::string& run) const {
        std::vector<std::string> segments;
        std::size_t pending = 0;  // where the characters without a phrase began
        std::size_t at = 0;
        while (at < run.size()) {
            const Match m = longest(recipe_.segmentation, std::string_view(run).substr(at));
            if (m.keyLength == 0) {
                // At least 1 while text remains, so the loop advances even over a stray byte.
                at += face_table::characterLength(run.data() + at, run.size() - at);
                continue;
            }
            if (pending < at) {
                segments.push_back(run.substr(pending, at - pending));
            }
            segments.push_back(run.substr(at, m.keyLength));
            at += m.keyLength;
            pending = at;
        }
        if (pending < run.size()) {
            segments.push_back(run.substr(pending));
        }
        return segments;
    }

    // The search goes on after the matched key in the input, so a value just written is not
    // matched again by the same conversion.
    std::string rewrite(const std::string& segment, const FaceTable::Group& group) const {
        std::string out;
        out.reserve(segment.size());
        std::size_t at = 0;
        while (at < segment.size()) {
            const Match m = longest(group, std::string_view(segment).substr(at));
            if (m.keyLength > 0) {
                out += m.value;
                at += m.keyLength;
                continue;
            }
            const std::size_t length =
                face_table::characterLength(segment.data() + at, segment.size() - at);
            out.append(segment, at, length);
            at += length;
        }
        return out;
    }

    std::span<const std::uint8_t> bytes_;
    std::vector<FaceTable::Dictionary> dictionaries_;
    FaceTable::Recipe recipe_;
};

}  // namespace

std::optional<FaceTable> FaceTable::open(std::span<const std::uint8_t> bytes,
                                         std::string& problem) {
    using namespace face_table;
    // Returns nullopt so that a failed check can set problem and leave open in one statement.
    const auto wrong = [&problem](const std::string& what) {
        problem = "not a face table of kitvu (" + what + ")";
        return std::nullopt;
    };
    // The size test comes first: it covers the magic compared here and the header fields read
    // below.
    if (bytes.size() < headerSize || std::memcmp(bytes.data(), magic, sizeof magic) != 0) {
        return wrong("no kitvu.faces header");
    }
    // An exact match refuses a cut file as well as one with extra bytes, and means that 32-bit
    // offsets reach all of it.
    if (number(bytes, 8) != bytes.size()) {
        return wrong(std::to_string(bytes.size()) + " bytes where its header says " +
                     std::to_string(number(bytes, 8)));
    }
    // Widened to 64 bits so that the products and sums below cannot wrap: 0x10000000 dictionaries
    // of 16 bytes would come to 0 in 32 bits.
    const std::uint64_t dictionaryCount = number(bytes, 12);
    const std::uint64_t faceCount = number(bytes, 16);
    const std::uint64_t dictionariesAt = number(bytes, 20);
    const std::uint64_t facesAt = number(bytes, 24);
    if (dictionariesAt + dictionaryCount * dictionarySize > bytes.size() ||
        facesAt + faceCount * faceSize > bytes.size()) {
        return wrong("its directories leave the file");
    }
    FaceTable table;
    table.bytes_ = bytes;
    for (std::uint64_t d = 0; d < dictionaryCount; ++d) {
        const std::size_t at = dictionariesAt + d * dictionarySize;
        Dictionary dictionary{number(bytes, at), number(bytes, at + 4), number(bytes, at + 8),
                              number(bytes, at + 12), 0};
        if (dictionary.entriesAt + std::uint64_t{dictionary.entries} * entrySize > bytes.size()) {
            return wrong("the entries of dictionary " + std::to_string(d) + " leave the file");
        }
        // The index's count has to lie in the file before it can be read to check the rest of the
        // index.
        if (std::uint64_t{dictionary.indexAt} + 4 > bytes.size()) {
            return wrong("the index of dictionary " + std::to_string(d) + " leaves the file");
        }
        dictionary.firstCharacters = number(bytes, dictionary.indexAt);
        // One pair more than the count, for the closing pair that longest reads after the last
        // character.
        if (dictionary.indexAt + 4 + (std::uint64_t{dictionary.firstCharacters} + 1) * 8 >
            bytes.size()) {
            return wrong("the index of dictionary " + std::to_string(d) + " leaves the file");
        }
        table.dictionaries_.push_back(dictionary);
    }
    for (std::uint64_t f = 0; f < faceCount; ++f) {
        const std::size_t at = facesAt + f * faceSize;
        const std::string_view name = text(bytes, number(bytes, at), number(bytes, at + 4));
        const std::uint64_t recipeAt = number(bytes, at + 8);
        const std::uint64_t recipeLength = number(bytes, at + 12);
        if (name.empty() || recipeAt + recipeLength * 4 > bytes.size()) {
            return wrong("face " + std::to_string(f) + " leaves the file");
        }
        // Reads the recipe's numbers in turn; false once one is missing or names no dictionary.
        std::uint64_t read = 0;
        const auto next = [&](std::uint32_t& value) {
            if (read == recipeLength) {
                return false;
            }
            value = number(bytes, recipeAt + 4 * read++);
            return true;
        };
        // Reads a count and then that many dictionary numbers. Refusing numbers beyond the
        // directory here is what lets longest index dictionaries_ without a check.
        const auto group = [&](Group& g) {
            std::uint32_t count = 0;
            if (!next(count) || count > recipeLength) {
                return false;
            }
            for (std::uint32_t i = 0; i < count; ++i) {
                std::uint32_t d = 0;
                if (!next(d) || d >= dictionaryCount) {
                    return false;
                }
                g.push_back(d);
            }
            return true;
        };
        Recipe recipe;
        std::uint32_t conversions = 0;
        // The order of the operands is the reading order. With two dictionaries, the recipe 1 0 1
        // 1 1 reads as segmentation {0}, one conversion, and its group {1}, using all five
        // numbers.
        bool whole = group(recipe.segmentation) && next(conversions) && conversions <= recipeLength;
        for (std::uint32_t c = 0; whole && c < conversions; ++c) {
            whole = group(recipe.conversions.emplace_back());
        }
        // Numbers left over are refused too, since the counts then do not describe the whole
        // recipe.
        if (!whole || read != recipeLength) {
            return wrong("the recipe of face " + std::string(name) + " is not whole");
        }
        table.faces_.emplace_back(std::string(name), std::move(recipe));
    }
    return table;
}

std::unique_ptr<FaceConverter> FaceTable::converter(std::string_view name) const {
    // Faces are compared in file order, so the first of two with the same name is used.
    for (const auto& [faceName, recipe] : faces_) {
        if (faceName == name) {
            return std::make_unique<TableConverter>(bytes_, dictionaries_, recipe);
        }
    }
    return nullptr;
}

}  // namespace kitvu
