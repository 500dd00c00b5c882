/*
 * Looks for UTF-8 in the character set name of the user's locale, loaded as a separate object, or
 * in the locale's own name when loading fails.
 */
#include "platform/terminal/terminal_locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdlib>
#include <string>

namespace kitvu {

namespace {

// The locale name the C library would use for the character type.
std::string characterLocaleName() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset, so the next one decides.
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return "C";
}

bool namesUtf8(std::string name) {
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos;
}

}  // namespace

bool localeIsUtf8() {
    const locale_t user = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0)) {
        return namesUtf8(characterLocaleName());
    }
    // The name belongs to the locale object, so it is examined before that is freed.
    const bool utf8 = namesUtf8(::nl_langinfo_l(CODESET, user));
    ::freelocale(user);
    return utf8;
}

}  // namespace kitvu
