/*
 * Compares two names by device and inode when both can be looked up, and by resolved absolute path
 * when neither can.
 */
#include "app/same_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace kitvu {

bool namesSameFile(const std::string& first, const std::string& second) {
    struct stat one {};
    struct stat other {};
    const bool firstExists = ::stat(first.c_str(), &one) == 0;
    const bool secondExists = ::stat(second.c_str(), &other) == 0;
    if (firstExists && secondExists) {
        return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
    }
    if (firstExists != secondExists) {
        return false;
    }
    // `./x.png` and `x.png` come to one path here even before the file is made.
    std::error_code ignored;
    return std::filesystem::weakly_canonical(std::filesystem::absolute(first), ignored) ==
           std::filesystem::weakly_canonical(std::filesystem::absolute(second), ignored);
}

}  // namespace kitvu
