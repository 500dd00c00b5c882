#include "support/test_fonts.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace kitvu::test {

std::string fontconfigWith(const std::string& name, const std::vector<std::string>& fonts) {
    const std::filesystem::path top = std::filesystem::temp_directory_path() /
                                      ("kitvu-fonts-" + std::to_string(::getpid())) / name;
    const std::filesystem::path folder = top / "fonts";
    std::filesystem::remove_all(top);
    std::filesystem::create_directories(folder);
    // fontconfig's own cache folder is made here, before any run: runs that start together and
    // each make it race, and the loser says "No writable cache directories".
    std::filesystem::create_directories(top / "cache");
    for (const std::string& font : fonts) {
        std::filesystem::create_symlink(font, folder / std::filesystem::path(font).filename());
    }
    ::setenv("XDG_CACHE_HOME", (top / "user-cache").c_str(), 1);
    const std::filesystem::path config = top / "fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n"
                             "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                             "<fontconfig>\n  <dir>"
                          << folder.string() << "</dir>\n  <cachedir>" << (top / "cache").string()
                          << "</cachedir>\n</fontconfig>\n";
    return config.string();
}

}  // namespace kitvu::test
