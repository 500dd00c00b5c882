// Font files that the set-up script installs, and fontconfig configurations of test folders
// that hold only some of them, so that typeface tests see the same fonts on every machine.
#pragma once

#include <string>
#include <vector>

namespace kitvu::test {

// Debian's files of the fonts the tests use.
inline const std::string umingFile = "/usr/share/fonts/truetype/arphic/uming.ttc";
inline const std::string ukaiFile = "/usr/share/fonts/truetype/arphic/ukai.ttc";
inline const std::string wenQuanYi12File = "/usr/share/fonts/X11/misc/wenquanyi_9pt.pcf";
inline const std::string dejaVuFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const std::string zenHeiFile = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// Writes a fontconfig configuration whose only font folder is a new folder holding links to
// `fonts` (none: an empty folder), and returns the configuration's path, for FONTCONFIG_FILE.
// `name` keeps the folders of different tests apart. XDG_CACHE_HOME is set to a folder beside
// it, so that the answers kitvu keeps of this configuration stay with it, not in the user's.
std::string fontconfigWith(const std::string& name, const std::vector<std::string>& fonts);

}  // namespace kitvu::test
