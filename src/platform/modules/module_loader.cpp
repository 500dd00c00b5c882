/*
 * Tests places for a file and words where a module was looked for; findModule skips the places
 * that fail the test and uses the words when no place gave another reason.
 */
#include "platform/modules/module_loader.h"

#include <unistd.h>

namespace kitvu {

std::string notFoundAt(const std::vector<std::string>& places) {
    if (places.empty()) {
        return "has no place to be looked for";
    }
    std::string text = "is not at " + places.front();
    for (std::size_t i = 1; i < places.size(); ++i) {
        text += " nor at " + places[i];
    }
    return text;
}

bool moduleFileAt(const std::string& place) {
    // Existence is enough: a file without read permission counts too, so findModule still tries to
    // open it.
    return ::access(place.c_str(), F_OK) == 0;
}

bool anyModuleThere(const std::vector<std::string>& places) {
    for (const std::string& place : places) {
        if (moduleFileAt(place)) {
            return true;
        }
    }
    return false;
}

}  // namespace kitvu
