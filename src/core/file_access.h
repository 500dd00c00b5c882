// Byte-level access to the program's two files: no buffering, every read and write one system
// call at the position kept for the file, failures as numbered errors (raiseError).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/program.h"

namespace kitvu {

// The full path used for the "already open" checks, "." and ".." resolved. Raises 64 for
// illegal characters, paths above the root, names that add more than 129 characters to the
// current folder (or absolute names longer than that), 68 for a drive.
// `isPattern` is set when the name holds "?" or "*".
std::string completePath(Program& p, std::string_view name, bool* isPattern = nullptr);

void openBinary(Program& p, std::string_view name, std::int16_t fileNumber);
// Opens a file that the program found outside the current folder (an installed font) for
// reading only: it is never created and never asked for write access, and a write to it
// raises 75. The path is the system's, not a typed name, so the typed names' rules do not
// apply; it is made absolute for the "already open" checks.
void openForReading(Program& p, const std::string& path, std::int16_t fileNumber);
// Positions count from 1.
void seekTo(Program& p, std::int16_t fileNumber, std::int32_t position);
// Short reads fill the rest of the destination with 0x00 and never fail.
void readBytes(Program& p, std::int16_t fileNumber, std::uint8_t* destination, std::int16_t count);
void writeBytes(Program& p, std::int16_t fileNumber, const std::uint8_t* source,
                std::int16_t count);
void deleteFile(Program& p, std::string_view name);
// Opens a new file under `fileNumber` that is to replace the file `name` (or to be it, when
// there is none), with the checks and errors of openBinary. The bytes go to a temporary file
// in the same folder, created anew and never through a link; the old file stays as it is
// until commitReplacement. A symbolic link at the name is written through: the file it leads
// to is the one replaced, in its own folder, and the link stays; a link that leads to no file
// is 75. An old file that this user may not write (as the system says, or one without write
// bits) is opened for reading only, and the first write is refused (75), so that it is kept;
// one that cannot even be read is 75 here. A folder without write bits is a write-protected
// disk: 70.
void openReplacement(Program& p, std::string_view name, std::int16_t fileNumber);
// Once every byte is written: puts the new file in the place of the old one in one step and
// closes it. On failure (a disk full or broken only now, 61 or 57; a refused rename) the new
// file is removed and the old one stays as it was. An old file that a rename may not replace
// as it is (it has other names, its owner cannot be kept, its folder refuses the rename) is
// rewritten in place instead, after a copy of its bytes beside it; where the disk fails then
// and even the copy cannot be put back, the copy is kept and the program's error note names
// it. Closing the file without this, and every write error that gives it up, removes the new
// file too.
void commitReplacement(Program& p, std::int16_t fileNumber);
void closeFile(Program& p, std::int16_t fileNumber);
void closeAllFiles(Program& p);

// Conveniences for the common shapes: one byte, or a 16-bit word (first byte low).
std::uint8_t readByte(Program& p, std::int16_t fileNumber);
std::int16_t readWord(Program& p, std::int16_t fileNumber);
void writeByte(Program& p, std::int16_t fileNumber, std::uint8_t value);

}  // namespace kitvu
