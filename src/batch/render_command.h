// The batch front ends: `kitvu render [OPTION]... [TEXT]...` prints text as art on standard
// output, `kitvu font --export=flf|bdf` writes the font for other tools. They speak as Unix
// tools do: `kitvu: FILE: what is wrong` and exit 1 for a font or a write that fails, usage and
// exit 2 for an option error, and a quiet end when the reader of the output goes away.
#pragma once

#include <string_view>

namespace kitvu {

// Writes --help or --version text on standard output: 0, or 1 after saying why it could not.
int writeHelp(std::string_view text);

// argv[0] is the subcommand's name ("render", "font").
int runRenderCommand(int argc, char** argv);
int runFontCommand(int argc, char** argv);

}  // namespace kitvu
