/*
 * Looks fonts up in a table that lives as long as the process, keyed by font option and face, and
 * loads them on the first request for a pair.
 */
#include "api/shared_fonts.h"

#include <map>
#include <mutex>
#include <utility>

namespace kitvu {

std::shared_ptr<const LoadedFonts> sharedFonts(const std::string& fontOption, FaceChoice face,
                                               const std::string& programPath,
                                               FontsProblem& problem) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, FaceChoice>, std::shared_ptr<const LoadedFonts>> opened;
    // Held through the load as well, so that two threads asking for the same new pair cannot both
    // load it.
    const std::lock_guard<std::mutex> lock(mutex);
    const auto key = std::pair{fontOption, face};
    if (const auto found = opened.find(key); found != opened.end()) {
        return found->second;
    }
    std::optional<LoadedFonts> fonts = LoadedFonts::load(fontOption, face, programPath, problem);
    if (!fonts) {
        return nullptr;
    }
    auto kept = std::make_shared<const LoadedFonts>(std::move(*fonts));
    opened.emplace(key, kept);
    return kept;
}

}  // namespace kitvu
