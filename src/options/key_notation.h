// The key notation of --keys scripts: plain characters stand for themselves; in angle brackets
// <Esc> <Enter> <Space> <Tab> <BS> <Del> <Ins> <Home> <End> <PgUp> <PgDn> <Left> <Right> <Up>
// <Down> <F1>..<F12>, <C-a>..<C-z>, <xNN> (a one-byte key), <sNN> (a key without a character
// code, by scan code) and <lt> for "<". Each key comes out as the keyboard delivers it: one
// byte, or "\0" followed by the scan code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kitvu {

struct KeyScript {
    std::vector<std::string> keys;
    std::string error;  // empty when the script is well formed
};

KeyScript parseKeyScript(std::string_view script);

}  // namespace kitvu
