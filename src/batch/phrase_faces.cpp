/*
 * Turns a face choice into a converter that rewrites runs of text from a table in a mapped data
 * file. The choice picks a converter name, the file is searched for from the font's and the
 * executable's paths, then mapped and opened as a table, and the named converter is returned
 * together with its mapping. A step that fails returns null and puts its reason in `problem`.
 */
#include "batch/phrase_faces.h"

#include <optional>
#include <utility>

#include "codes/shown_value.h"
#include "platform/places/font_search.h"
#include "platform/posix/font_file.h"
#include "platform/posix/mapped_file.h"
#include "render/face_table.h"

namespace kitvu {

namespace {

constexpr const char* faceTableFileName = "kitvu.faces";

// The table's converter with the mapping it reads, kept together.
class MappedFaceConverter final : public FaceConverter {
  public:
    MappedFaceConverter(std::unique_ptr<MappedFile> mapping,
                        std::unique_ptr<FaceConverter> converter)
        : mapping_(std::move(mapping)), converter_(std::move(converter)) {}

    std::string convert(const std::string& run) const override { return converter_->convert(run); }

  private:
    // Declared before the converter, so destroyed after it: members go in reverse order, and the
    // bytes must outlast their reader.
    std::unique_ptr<MappedFile> mapping_;
    std::unique_ptr<FaceConverter> converter_;
};

}  // namespace

std::unique_ptr<FaceConverter> openFaceConverter(FaceChoice face, const std::string& fontPath,
                                                 const std::string& executablePath,
                                                 std::string& problem) {
    const char* name = nullptr;
    switch (face) {
        case FaceChoice::simplified:
            name = "t2s";
            break;
        case FaceChoice::traditional:
            name = "s2tw";
            break;
        case FaceChoice::hongkong:
            name = "s2hk";
            break;
        // Null here is no failure: `problem` is left as the caller passed it, and no file is
        // looked for.
        case FaceChoice::asTyped:
        case FaceChoice::japanese:
            return nullptr;
    }
    const std::optional<std::string> place =
        findDataFile(fontPath, executablePath, faceTableFileName);
    if (!place) {
        const std::vector<std::string> places =
            dataFilePlaces(fontPath, executablePath, faceTableFileName);
        problem = std::string(faceTableFileName) + ": the phrase faces' tables are not at " +
                  shownValue(places.front());
        // Places A, B and C read "A, B nor at C"; two read "A nor at B".
        for (std::size_t i = 1; i < places.size(); ++i) {
            problem += (i + 1 == places.size() ? " nor at " : ", ") + shownValue(places[i]);
        }
        return nullptr;
    }
    std::string reason;
    std::optional<MappedFile> mapping = mapFontFile(*place, reason);
    if (!mapping) {
        problem = shownValue(*place) + ": " + reason;
        return nullptr;
    }
    // On the heap before the table takes its bytes, so that handing over ownership later does not
    // move the mapping object.
    auto kept = std::make_unique<MappedFile>(std::move(*mapping));
    std::optional<FaceTable> table = FaceTable::open(kept->bytes(), reason);
    if (!table) {
        problem = shownValue(*place) + ": " + reason;
        return nullptr;
    }
    // The table itself ends with this function; the converter lives on with only the mapping kept
    // beside it.
    std::unique_ptr<FaceConverter> converter = table->converter(name);
    if (!converter) {
        problem =
            shownValue(*place) + ": not a face table of kitvu (it holds no " + name + " face)";
        return nullptr;
    }
    return std::make_unique<MappedFaceConverter>(std::move(kept), std::move(converter));
}

}  // namespace kitvu
