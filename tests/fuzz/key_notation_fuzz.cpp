// The key notation of --keys: any text either parses into keys as a keyboard gives them, never
// more keys than bytes, or is refused with a reason.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_checks.h"
#include "options/key_notation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kitvu;
    const KeyScript script =
        parseKeyScript(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!script.error.empty()) {
        fuzz::check(script.keys.empty() || script.keys.size() <= size, "keys beyond the text");
        return 0;
    }
    fuzz::check(script.keys.size() <= size, "never more keys than bytes");
    for (const std::string& key : script.keys) {
        fuzz::checkKey(key);
    }
    return 0;
}
