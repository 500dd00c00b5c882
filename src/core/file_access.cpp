#include "core/file_access.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "codes/shown_value.h"
#include "core/error_numbers.h"
#include "core/errors.h"
#include "core/system_errors.h"

namespace kitvu {

namespace {

// The longest name the user may give, counted as what it adds to the current folder (or in
// full when it starts at the root), so that the program runs in a folder of any depth. A full
// path that is longer than the system takes is refused by the system itself (error 64 too).
constexpr std::size_t longestPath = 129;
constexpr std::int16_t lowestFileNumber = 1;
constexpr std::int16_t highestFileNumber = 255;
constexpr std::int64_t lastPosition = std::numeric_limits<std::int32_t>::max();
// How often the temporary name of this process is taken back from an earlier process of the
// same id before the save gives up: something that keeps making it again is no leftover.
constexpr int temporaryNameAttempts = 3;
constexpr std::string_view temporaryMark = ".kitvu";

std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

// A missing file and a missing folder on its path both come back as ENOENT; the parent
// folder tells them apart.
bool folderMissing(Program& p, const std::string& path) {
    FileStatus parent;
    return p.host.files.status(parentOf(path), parent) < 0 || !parent.isDirectory;
}

// A folder without write bits is this platform's write-protected disk: nothing is created in
// it or deleted from it, even by root, whom the system itself would let through.
bool folderWriteProtected(Program& p, const std::string& path) {
    FileStatus parent;
    return p.host.files.status(parentOf(path), parent) == 0 && !parent.writable;
}

std::int16_t errorNumberFor(Program& p, int systemError, const std::string& path, FileAct act) {
    const std::int16_t number = errorNumberOfSystemError(-systemError, act);
    if (number == errorNumber::fileNotFound && folderMissing(p, path)) {
        return errorNumber::pathNotFound;
    }
    return number;
}

[[noreturn]] void raiseSystemError(Program& p, int systemError, const std::string& path,
                                   FileAct act) {
    raiseError(p, errorNumberFor(p, systemError, path, act));
}

bool isRefusal(int result) {
    return result == -EACCES || result == -EPERM;
}

bool isDeviceName(std::string_view name) {
    static constexpr std::string_view devices[] = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                   "LPT1", "LPT2", "LPT3", "PIPE"};
    if (name.size() < 5 || name[4] != ':') {
        return false;
    }
    for (std::string_view device : devices) {
        bool same = true;
        for (std::size_t i = 0; i < 4 && same; ++i) {
            char c = name[i];
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
            same = c == device[i];
        }
        if (same) {
            return true;
        }
    }
    return false;
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isIllegalCharacter(unsigned char c) {
    return c < 0x20 || std::strchr("\"+,:;<=>[]|", c) != nullptr;
}

bool validNumber(std::int16_t fileNumber) {
    return fileNumber >= lowestFileNumber && fileNumber <= highestFileNumber;
}

// The open file of a number, for the operations that need one; 52 for any other number.
OpenFile& openFileOf(Program& p, std::int16_t fileNumber) {
    if (!validNumber(fileNumber)) {
        raiseError(p, errorNumber::badFileNameOrNumber);
    }
    auto found = p.files.find(fileNumber);
    if (found == p.files.end()) {
        raiseError(p, errorNumber::badFileNameOrNumber);
    }
    return found->second;
}

bool pathIsOpen(const Program& p, const std::string& path) {
    for (const auto& [number, file] : p.files) {
        if (file.path == path) {
            return true;
        }
    }
    return false;
}

// Whether the file that a name leads to is open under any spelling: through a symbolic link,
// a hard link, another folder's path to it.
bool fileIsOpen(const Program& p, const FileStatus& status) {
    if (status.inode == 0) {
        return false;  // the system does not say which file it is
    }
    for (const auto& [number, file] : p.files) {
        if (file.inode == status.inode && file.device == status.device) {
            return true;
        }
    }
    return false;
}

// Enters an open file, with the identity the system gives its handle.
void enter(Program& p, OpenFile file) {
    FileStatus status;
    if (p.host.files.statusOf(file.handle, status) == 0) {
        file.device = status.device;
        file.inode = status.inode;
    }
    p.files[file.number] = std::move(file);
}

// Creates a new file for a name that the system has just said is free. It is created open,
// never through a link and never by opening the name again, so that nothing planted there in
// between is written to. Raises as a failed create does. A temporary file is removed by a
// signal that ends the program.
int createNew(Program& p, const std::string& path, bool temporary = false) {
    if (folderMissing(p, path)) {
        raiseError(p, errorNumber::pathNotFound);
    }
    if (folderWriteProtected(p, path)) {
        raiseError(p, errorNumber::permissionDenied);
    }
    const int created = temporary ? p.host.files.createTemporary(path) : p.host.files.create(path);
    if (created < 0 && created != -EEXIST) {
        raiseSystemError(p, created, path, FileAct::create);
    }
    return created;
}

// Closes an open file; a file that was to replace another is given up, and its temporary file
// removed, so that no partial file is left behind.
void release(Program& p, const OpenFile& file) {
    p.host.files.close(file.handle);
    if (!file.temporaryPath.empty()) {
        p.host.files.unlink(file.temporaryPath);
    }
}

// The checks that come before any open: the name, the devices, the patterns, a number or a
// path already in use. The full path.
std::string pathToOpen(Program& p, std::string_view name, std::int16_t fileNumber) {
    if (name.empty() || !validNumber(fileNumber)) {
        raiseError(p, errorNumber::badFileNameOrNumber);
    }
    if (isDeviceName(name)) {
        raiseError(p, errorNumber::deviceUnavailable);
    }
    bool pattern = false;
    std::string path = completePath(p, name, &pattern);
    if (pattern) {
        raiseError(p, errorNumber::badFileName);
    }
    if (p.files.count(fileNumber) != 0 || pathIsOpen(p, path)) {
        raiseError(p, errorNumber::fileAlreadyOpen);
    }
    return path;
}

// Looks the path up before opening it: false when nothing has its name. Raises for a folder's
// name and for a look-up that fails otherwise.
bool lookUp(Program& p, const std::string& path, FileStatus& existing) {
    const int looked = p.host.files.status(path, existing);
    if (looked < 0 && looked != -ENOENT) {
        raiseSystemError(p, looked, path, FileAct::lookUp);
    }
    if (looked == 0 && existing.isDirectory) {
        raiseError(p, errorNumber::pathFileAccessError);
    }
    if (looked == 0 && fileIsOpen(p, existing)) {
        raiseError(p, errorNumber::fileAlreadyOpen);
    }
    return looked == 0;
}

// The process id in a temporary name ".NAME.kitvuID", or 0 when the name is no such name.
int temporaryOwner(std::string_view name) {
    const std::size_t mark = name.rfind(temporaryMark);
    if (name.size() < 2 || name[0] != '.' || mark == std::string_view::npos || mark == 0) {
        return 0;
    }
    const std::string_view digits = name.substr(mark + temporaryMark.size());
    if (digits.empty() || digits.size() > 9 || digits[0] == '0') {
        return 0;
    }
    int id = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return 0;
        }
        id = id * 10 + (c - '0');
    }
    return id;
}

// Removes the temporary files that earlier saves in this folder left when they were killed
// (SIGKILL, a power cut): those whose process no longer runs. Nothing here fails a save.
void removeLeftovers(Program& p, const std::string& folder, const std::string& keep) {
    SystemFiles& files = p.host.files;
    std::vector<std::string> names;
    if (files.listFolder(folder.empty() ? "/" : folder, names) < 0) {
        return;
    }
    const int self = files.processId();
    for (const std::string& name : names) {
        const int owner = temporaryOwner(name);
        if (owner == 0 || owner == self || name == keep || files.processRunning(owner)) {
            continue;
        }
        // Never a file this run holds open (the font, whatever it is called).
        FileStatus status;
        const std::string path = folder + "/" + name;
        if (files.status(path, status) == 0 && !fileIsOpen(p, status)) {
            files.unlink(path);
        }
    }
}

}  // namespace

std::string completePath(Program& p, std::string_view name, bool* isPattern) {
    std::string typed(name);
    for (char& c : typed) {
        if (c == '\\') {
            c = '/';
        }
    }
    // This platform has no drives, so a leading letter and colon always name a missing one;
    // it is reported only after the name itself has passed every other check.
    const bool namesDrive = typed.size() >= 2 && isLetter(typed[0]) && typed[1] == ':';
    std::string_view rest(typed);
    if (namesDrive) {
        rest.remove_prefix(2);
    }

    std::string start;
    if (rest.empty() || rest.front() != '/') {
        start = p.host.files.currentDirectory();
        if (start.empty()) {
            raiseError(p, errorNumber::pathNotFound);
        }
    }
    std::vector<std::string_view> parts;
    bool aboveRoot = false;
    auto addParts = [&](std::string_view text) {
        while (!text.empty()) {
            const std::size_t slash = text.find('/');
            const std::string_view part = text.substr(0, slash);
            text = slash == std::string_view::npos ? std::string_view() : text.substr(slash + 1);
            if (part.empty() || part == ".") {
                continue;
            }
            if (part == "..") {
                if (parts.empty()) {
                    aboveRoot = true;
                } else {
                    parts.pop_back();
                }
                continue;
            }
            parts.push_back(part);
        }
    };
    addParts(start);
    const std::vector<std::string_view> currentParts = parts;
    addParts(rest);
    if (aboveRoot) {
        raiseError(p, errorNumber::badFileName);
    }

    bool pattern = false;
    for (char c : rest) {
        if (isIllegalCharacter(static_cast<unsigned char>(c))) {
            raiseError(p, errorNumber::badFileName);
        }
        pattern = pattern || c == '?' || c == '*';
    }

    std::string path;
    for (std::string_view part : parts) {
        path += '/';
        path += part;
    }
    if (path.empty()) {
        path = "/";
    }
    std::size_t shared = 0;
    while (shared < parts.size() && shared < currentParts.size() &&
           parts[shared] == currentParts[shared]) {
        ++shared;
    }
    std::size_t added = 0;
    for (std::size_t i = shared; i < parts.size(); ++i) {
        added += 1 + parts[i].size();
    }
    if (added > longestPath) {
        raiseError(p, errorNumber::badFileName);
    }
    if (namesDrive) {
        raiseError(p, errorNumber::deviceUnavailable);
    }
    if (isPattern != nullptr) {
        *isPattern = pattern;
    }
    return path;
}

void openBinary(Program& p, std::string_view name, std::int16_t fileNumber) {
    const std::string path = pathToOpen(p, name, fileNumber);
    SystemFiles& files = p.host.files;
    FileStatus existing;
    const bool exists = lookUp(p, path, existing);

    OpenAccess access = OpenAccess::readOnly;
    int handle;
    if (exists && !existing.writable) {
        // The read-only attribute: asking for write access first would succeed for root.
        handle = files.open(path, OpenAccess::readOnly);
    } else {
        access = OpenAccess::readWrite;
        handle = files.open(path, access);
        if (handle == -ENOENT) {
            handle = createNew(p, path);
            if (handle == -EEXIST) {
                // Something took the name after the system said it was free: it may be read,
                // never written.
                access = OpenAccess::readOnly;
                handle = files.open(path, access);
            }
        }
        if (isRefusal(handle)) {
            access = OpenAccess::writeOnly;
            handle = files.open(path, access);
        }
        if (isRefusal(handle)) {
            access = OpenAccess::readOnly;
            handle = files.open(path, access);
        }
    }
    if (handle < 0) {
        raiseSystemError(p, handle, path, FileAct::open);
    }
    enter(p, OpenFile{fileNumber, handle, path, access, 0, {}});
}

void openReplacement(Program& p, std::string_view name, std::int16_t fileNumber) {
    std::string path = pathToOpen(p, name, fileNumber);
    SystemFiles& files = p.host.files;
    // A link is written through: the file it leads to gets the art, replaced in its own folder,
    // and the link stays. One that leads nowhere or in a circle is refused: nothing of a save
    // is created through a link, at a place that no one typed.
    std::string target;
    if (const int followed = files.linkTarget(path, target); followed < 0) {
        if (followed == -ENOENT || followed == -ELOOP) {
            raiseError(p, errorNumber::pathFileAccessError);
        }
        raiseSystemError(p, followed, path, FileAct::open);
    }
    if (!target.empty()) {
        if (pathIsOpen(p, target)) {
            raiseError(p, errorNumber::fileAlreadyOpen);
        }
        path = target;
    }
    FileStatus existing;
    const bool exists = lookUp(p, path, existing);
    if (exists && !existing.isRegular) {
        // A FIFO, a device, a socket: written where it is, as it always was. A rename would put
        // a regular file in the place of the system's own (/dev/null for everyone).
        const int handle = files.openInPlace(path);
        if (handle < 0) {
            raiseSystemError(p, handle, path, FileAct::open);
        }
        enter(p, OpenFile{fileNumber, handle, path, OpenAccess::writeOnly, 0, {}});
        return;
    }
    // The system says whether this user may write the file: a folder the user may write lets a
    // rename replace anyone's file, which an open for writing would not have reached. A file
    // without write bits stays read-only for root too.
    int mayWrite = 0;
    if (exists) {
        mayWrite = existing.writable ? files.mayWrite(path) : -EACCES;
        if (mayWrite < 0 && !isRefusal(mayWrite)) {
            raiseSystemError(p, mayWrite, path, FileAct::open);
        }
    }
    if (mayWrite < 0) {
        // A file this user may not write is kept: it is opened for reading, and the first write
        // is refused as a write to it would be; one that cannot be read either is refused here.
        const int handle = files.open(path, OpenAccess::readOnly);
        if (handle < 0) {
            raiseSystemError(p, handle, path, FileAct::open);
        }
        enter(p, OpenFile{fileNumber, handle, path, OpenAccess::readOnly, 0, {}});
        return;
    }
    // A hidden name beside the file, in its folder, so that the rename stays on one disk; with
    // the process id, so that no two runs share it and a later one can tell a leftover.
    const std::string folder = path.substr(0, path.rfind('/'));
    const std::string base = path.substr(path.rfind('/') + 1);
    const std::string temporaryName =
        "." + base + std::string(temporaryMark) + std::to_string(files.processId());
    const std::string temporary = folder + "/" + temporaryName;
    removeLeftovers(p, folder, base);
    int handle = -EEXIST;
    for (int attempt = 0; attempt < temporaryNameAttempts && handle == -EEXIST; ++attempt) {
        handle = createNew(p, temporary, true);
        if (handle == -EEXIST) {
            // Left by an earlier process that had this one's id, which no one else uses now.
            files.unlink(temporary);
        }
    }
    if (handle < 0) {
        raiseError(p, errorNumber::tooManyFiles);
    }
    OpenFile file{fileNumber, handle, path, OpenAccess::readWrite, 0, temporary};
    if (exists) {
        // The new file is the old one's successor: its permissions, and its owner where the
        // system lets this user give it away. Set before any byte is in it.
        files.takeModeAndOwner(handle, existing);
        // A file with other names is rewritten in place, so that each name shows the art; so
        // is one whose owner or group the new file could not take, so that it stays whose it
        // was (another user's file that this user may write).
        FileStatus taken;
        const bool sameOwner = files.statusOf(handle, taken) < 0 ||
                               (taken.owner == existing.owner && taken.group == existing.group);
        file.rewriteInPlace = existing.links > 1 || !sameOwner;
        file.oldDevice = existing.device;
        file.oldInode = existing.inode;
    }
    enter(p, std::move(file));
}

namespace {

// Writes all `count` bytes at `offset`, going on after a short write, so that the system says
// why it stopped: the errno of the call that wrote nothing (0 for none: the disk took no more).
int writeWhole(SystemFiles& files, int handle, const std::uint8_t* bytes, std::size_t count,
               std::int64_t offset) {
    while (count > 0) {
        const long long put = files.writeAt(handle, bytes, count, offset);
        if (put < 0) {
            return static_cast<int>(put);
        }
        if (put == 0) {
            return -ENOSPC;
        }
        bytes += put;
        count -= static_cast<std::size_t>(put);
        offset += put;
    }
    return 0;
}

// The bytes of a copy and of a restore go in pieces of this size, so that an old file of any
// size costs no more memory than this.
constexpr std::size_t copyPiece = 64 * 1024;
// How many names beside the file are tried for its copy: one kept by an earlier run of this
// process id is that run's user's old bytes, never taken back.
constexpr int copyNameAttempts = 8;
constexpr std::string_view copyMark = ".kitvu-old";

// Copies the first `length` bytes of `from` to `to`, piece by piece; 0 or minus errno.
int copyBytes(SystemFiles& files, int from, int to, std::int64_t length) {
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(
        std::min<std::int64_t>(length, static_cast<std::int64_t>(copyPiece))));
    for (std::int64_t done = 0; done < length;) {
        const std::size_t count = static_cast<std::size_t>(
            std::min<std::int64_t>(length - done, static_cast<std::int64_t>(piece.size())));
        const long long got = files.readAt(from, piece.data(), count, done);
        if (got < 0) {
            return static_cast<int>(got);
        }
        if (got == 0) {
            return -EIO;  // the file is shorter than it said
        }
        if (const int put =
                writeWhole(files, to, piece.data(), static_cast<std::size_t>(got), done);
            put < 0) {
            return put;
        }
        done += got;
    }
    return 0;
}

// A copy of the old file beside it, under a hidden name that no earlier save left: with its
// mode and owner, since it holds what the file held. The handle, or minus errno.
int createCopy(Program& p, const std::string& path, const FileStatus& old, std::string& copy) {
    SystemFiles& files = p.host.files;
    const std::size_t slash = path.rfind('/');
    const std::string stem = path.substr(0, slash + 1) + "." + path.substr(slash + 1) +
                             std::string(copyMark) + std::to_string(files.processId());
    int handle = -EEXIST;
    for (int attempt = 0; attempt < copyNameAttempts && handle == -EEXIST; ++attempt) {
        copy = attempt == 0 ? stem : stem + "-" + std::to_string(attempt);
        handle = files.createTemporary(copy);
    }
    if (handle >= 0) {
        files.takeModeAndOwner(handle, old);
    }
    return handle;
}

// The new bytes of a replacement that cannot take the old file's place by a rename (the file
// has other names, or its folder lets no one but its owner replace it) go over the old file's
// own, so that each name shows them. The old bytes are first copied to a file beside it; if the
// disk fails while the new ones go in, they are put back from there: the file holds the old art
// or the new, never a mix. Where even that fails, the copy is kept and `kept` names it. Room is
// reserved first, so that a full disk is found before anything is changed. 0, or the failing
// call's minus errno and its act.
int rewriteOldFile(Program& p, const OpenFile& file, int newHandle, FileAct& act,
                   std::string& kept) {
    SystemFiles& files = p.host.files;
    FileStatus newStatus;
    act = FileAct::read;
    if (const int looked = files.statusOf(newHandle, newStatus); looked < 0) {
        return looked;
    }
    std::vector<std::uint8_t> newBytes(static_cast<std::size_t>(newStatus.size));
    if (files.readAt(newHandle, newBytes.data(), newBytes.size(), 0) !=
        static_cast<long long>(newBytes.size())) {
        return -EIO;
    }
    act = FileAct::open;
    const int old = files.open(file.path, OpenAccess::readWrite);
    if (old < 0) {
        return old;
    }
    FileStatus oldStatus;
    if (files.statusOf(old, oldStatus) < 0 || oldStatus.device != file.oldDevice ||
        oldStatus.inode != file.oldInode) {
        files.close(old);
        return -EBUSY;  // another file took the name meanwhile: nothing of it is touched
    }
    act = FileAct::create;
    std::string copyPath;
    const int copy = createCopy(p, file.path, oldStatus, copyPath);
    if (copy < 0) {
        files.close(old);
        return copy;
    }
    act = FileAct::write;
    // Until the new bytes go in, a signal removes the copy with the process: the old file is
    // whole. The copy is on the disk before anything of the old file is changed.
    int result = copyBytes(files, old, copy, oldStatus.size);
    if (result == 0) {
        result = files.sync(copy);
    }
    if (result == 0) {
        result = files.reserve(old, static_cast<std::int64_t>(newBytes.size()));
    }
    bool changed = false;
    bool restored = true;
    {
        // From the first new byte to the cut, and while old bytes are put back, no signal ends
        // the program in between; a fault of the process itself, which cannot wait, leaves the
        // copy and says where it is.
        struct Held {
            SystemFiles& files;
            explicit Held(SystemFiles& f) : files(f) { files.holdEndingSignals(true); }
            ~Held() { files.holdEndingSignals(false); }
            Held(const Held&) = delete;
            Held& operator=(const Held&) = delete;
        } held(files);
        const std::string note = "kitvu: " + shownValue(file.path) +
                                 " may be left half rewritten; its old bytes are kept in " +
                                 shownValue(copyPath) + "\n";
        if (result == 0) {
            files.keepOnSignal(copyPath, note);
            changed = true;
            result = writeWhole(files, old, newBytes.data(), newBytes.size(), 0);
        }
        if (result == 0) {
            result = files.truncate(old, static_cast<std::int64_t>(newBytes.size()));
        }
        if (result == 0) {
            result = files.sync(old);
            changed = false;  // the new art is in; a failing sync is reported, nothing put back
        }
        if (result != 0 && changed) {
            restored = copyBytes(files, copy, old, oldStatus.size) == 0 &&
                       files.truncate(old, oldStatus.size) == 0 && files.sync(old) == 0;
        }
        files.close(old);
        files.close(copy);
        if (restored) {
            files.unlink(copyPath);
        } else {
            // Still held with its note: a signal before the report is written says it too.
            kept = copyPath;
        }
    }
    return result;
}

}  // namespace

void commitReplacement(Program& p, std::int16_t fileNumber) {
    const OpenFile file = openFileOf(p, fileNumber);
    if (file.temporaryPath.empty()) {
        closeFile(p, fileNumber);
        return;
    }
    SystemFiles& files = p.host.files;
    auto giveUp = [&](int systemError, FileAct act) {
        release(p, file);
        p.files.erase(fileNumber);
        raiseSystemError(p, systemError, file.path, act);
    };
    // The old file rewritten with the bytes of an open new file; on failure everything is given
    // up, and a copy of the old bytes that could not be put back is named after the report.
    auto rewrite = [&](int newHandle) {
        FileAct act = FileAct::write;
        std::string kept;
        const int rewritten = rewriteOldFile(p, file, newHandle, act, kept);
        if (!kept.empty()) {
            p.keptFile = kept;
            p.errorNote = "kitvu: " + shownValue(file.path) +
                          " could not be put back as it was; its old bytes are kept in " +
                          shownValue(kept) + "\n";
        }
        return std::pair{rewritten, act};
    };
    // A disk that is full or broken may say so only when the bytes go out to it.
    if (const int synced = files.sync(file.handle); synced < 0) {
        giveUp(synced, FileAct::write);
    }
    if (file.rewriteInPlace) {
        if (const auto [rewritten, act] = rewrite(file.handle); rewritten < 0) {
            giveUp(rewritten, act);
        }
        release(p, file);
        p.files.erase(fileNumber);
        return;
    }
    if (const int closed = files.close(file.handle); closed < 0) {
        files.unlink(file.temporaryPath);
        p.files.erase(fileNumber);
        raiseSystemError(p, closed, file.path, FileAct::write);
    }
    p.files.erase(fileNumber);
    const int renamed = files.rename(file.temporaryPath, file.path);
    if (renamed == 0) {
        return;
    }
    // A folder that lets only a file's owner replace it (sticky, as /tmp), or a file the system
    // will not let go: where this user may still write the file, it is written in place.
    if (isRefusal(renamed) && file.oldInode != 0 && files.mayWrite(file.path) == 0) {
        const int again = files.open(file.temporaryPath, OpenAccess::readOnly);
        if (again >= 0) {
            const auto [rewritten, act] = rewrite(again);
            files.close(again);
            files.unlink(file.temporaryPath);
            if (rewritten < 0) {
                raiseSystemError(p, rewritten, file.path, act);
            }
            return;
        }
    }
    files.unlink(file.temporaryPath);
    raiseSystemError(p, renamed, file.path, FileAct::rename);
}

void openForReading(Program& p, const std::string& path, std::int16_t fileNumber) {
    if (path.empty() || !validNumber(fileNumber)) {
        raiseError(p, errorNumber::badFileNameOrNumber);
    }
    std::filesystem::path full(path);
    if (full.is_relative()) {
        full = std::filesystem::path(p.host.files.currentDirectory()) / full;
    }
    const std::string absolute = full.lexically_normal().string();
    if (p.files.count(fileNumber) != 0 || pathIsOpen(p, absolute)) {
        raiseError(p, errorNumber::fileAlreadyOpen);
    }
    FileStatus existing;
    const int looked = p.host.files.status(absolute, existing);
    if (looked < 0) {
        raiseSystemError(p, looked, absolute, FileAct::lookUp);
    }
    if (existing.isDirectory) {
        raiseError(p, errorNumber::pathFileAccessError);
    }
    if (fileIsOpen(p, existing)) {
        raiseError(p, errorNumber::fileAlreadyOpen);
    }
    const int handle = p.host.files.open(absolute, OpenAccess::readOnly);
    if (handle < 0) {
        raiseSystemError(p, handle, absolute, FileAct::open);
    }
    enter(p, OpenFile{fileNumber, handle, absolute, OpenAccess::readOnly, 0, {}});
}

void seekTo(Program& p, std::int16_t fileNumber, std::int32_t position) {
    OpenFile& file = openFileOf(p, fileNumber);
    if (position <= 0) {
        raiseError(p, errorNumber::badRecordNumber);
    }
    file.position = position - 1;
}

void readBytes(Program& p, std::int16_t fileNumber, std::uint8_t* destination, std::int16_t count) {
    assert(count >= 0 && "a byte count is never negative");
    OpenFile& file = openFileOf(p, fileNumber);
    if (file.access == OpenAccess::writeOnly) {
        // The system would answer EBADF; zeros would hide that the file cannot be read.
        raiseError(p, errorNumber::pathFileAccessError);
    }
    // Reading stops where the position would leave its 32-bit range, as it stops at the end.
    const std::int64_t room = lastPosition - file.position;
    const std::size_t asked = static_cast<std::size_t>(std::min<std::int64_t>(count, room));
    std::uint8_t buffer[2];
    std::vector<std::uint8_t> large;
    std::uint8_t* into = buffer;
    if (asked > sizeof buffer) {
        large.resize(asked);
        into = large.data();
    }
    const long long got = p.host.files.readAt(file.handle, into, asked, file.position);
    if (got < 0) {
        raiseSystemError(p, static_cast<int>(got), file.path, FileAct::read);
    }
    std::memcpy(destination, into, static_cast<std::size_t>(got));
    std::memset(destination + got, 0, static_cast<std::size_t>(count - got));
    file.position += static_cast<std::int32_t>(got);
}

void writeBytes(Program& p, std::int16_t fileNumber, const std::uint8_t* source,
                std::int16_t count) {
    assert(count >= 0 && "a byte count is never negative");
    OpenFile& file = openFileOf(p, fileNumber);
    if (file.access == OpenAccess::readOnly) {
        raiseError(p, errorNumber::pathFileAccessError);
    }
    auto fullDisk = [&] {
        // The file cannot take the bytes: it is given up before the error is raised. What was
        // written before stays in it, unless it was to replace another: then it goes.
        release(p, file);
        p.files.erase(fileNumber);
        raiseError(p, errorNumber::diskFull);
    };
    if (file.position + static_cast<std::int64_t>(count) > lastPosition) {
        fullDisk();
    }
    // A short write is followed up, so that the system says why it stopped: a full disk, or a
    // broken one that took part of the bytes.
    const int put = writeWhole(p.host.files, file.handle, source, static_cast<std::size_t>(count),
                               file.position);
    if (put < 0) {
        if (errorNumberFor(p, put, file.path, FileAct::write) == errorNumber::diskFull) {
            fullDisk();
        }
        raiseSystemError(p, put, file.path, FileAct::write);
    }
    file.position += count;
}

void deleteFile(Program& p, std::string_view name) {
    if (name.empty()) {
        raiseError(p, errorNumber::fileNotFound);
    }
    bool pattern = false;
    const std::string path = completePath(p, name, &pattern);
    if (pattern) {
        raiseError(p, errorNumber::badFileName);
    }
    if (pathIsOpen(p, path)) {
        raiseError(p, errorNumber::fileAlreadyOpen);
    }
    SystemFiles& files = p.host.files;
    FileStatus existing;
    const int looked = files.status(path, existing);
    if (looked < 0) {
        raiseSystemError(p, looked, path, FileAct::lookUp);
    }
    if (fileIsOpen(p, existing)) {
        raiseError(p, errorNumber::fileAlreadyOpen);
    }
    if (existing.isDirectory || !existing.writable) {
        // POSIX lets anyone with a writable folder delete a read-only file; this program keeps
        // the read-only attribute's promise instead.
        raiseError(p, errorNumber::pathFileAccessError);
    }
    if (folderWriteProtected(p, path)) {
        raiseError(p, errorNumber::permissionDenied);
    }
    const int removed = files.unlink(path);
    if (removed < 0) {
        raiseSystemError(p, removed, path, FileAct::remove);
    }
}

void closeFile(Program& p, std::int16_t fileNumber) {
    auto found = p.files.find(fileNumber);
    if (found == p.files.end()) {
        return;
    }
    // Nothing is held back in memory, so a failing close loses no byte and is not reported.
    release(p, found->second);
    p.files.erase(found);
}

void closeAllFiles(Program& p) {
    for (auto& [number, file] : p.files) {
        release(p, file);
    }
    p.files.clear();
}

std::uint8_t readByte(Program& p, std::int16_t fileNumber) {
    std::uint8_t value = 0;
    readBytes(p, fileNumber, &value, 1);
    return value;
}

std::int16_t readWord(Program& p, std::int16_t fileNumber) {
    std::uint8_t bytes[2] = {0, 0};
    readBytes(p, fileNumber, bytes, 2);
    return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
}

void writeByte(Program& p, std::int16_t fileNumber, std::uint8_t value) {
    writeBytes(p, fileNumber, &value, 1);
}

}  // namespace kitvu
