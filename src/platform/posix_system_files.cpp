/*
 * Answers without reaching any file: open and create return -1 and give out no handle, reads and
 * writes report zero bytes, and the rest return fixed values and leave their arguments untouched.
 */
#include "platform/posix_system_files.h"
namespace kitvu {
int PosixSystemFiles::open(const std::string&, OpenAccess) {
    return -1;
}
int PosixSystemFiles::create(const std::string&) {
    return -1;
}
long long PosixSystemFiles::readAt(int, void*, std::size_t, std::int64_t) {
    return 0;
}
long long PosixSystemFiles::writeAt(int, const void*, std::size_t, std::int64_t) {
    return 0;
}
int PosixSystemFiles::unlink(const std::string&) {
    return 0;
}
int PosixSystemFiles::status(const std::string&, FileStatus&) {
    return 0;
}
int PosixSystemFiles::close(int) {
    return 0;
}
std::string PosixSystemFiles::currentDirectory() {
    return "/";
}
}  // namespace kitvu
