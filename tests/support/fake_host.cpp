/*
 * Gives whole-program tests their scripted keys, a scratch current folder, fixture files and a way
 * to see errors as numbers. The current folder belongs to the whole process, so relative names
 * used while a TemporaryFolder lives land inside it.
 */
#include "support/fake_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/file_access.h"

namespace kitvu::test {

void FakeKeyboard::typeAll(const std::string& keys) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // "a\0Hb" is typed as three keys: a, the pair \0H, and b. A \0 with nothing after it goes
        // in as a key by itself.
        if (keys[i] == '\0' && i + 1 < keys.size()) {
            type(keys.substr(i, 2));
            ++i;
        } else {
            type(std::string(1, keys[i]));
        }
    }
}

TemporaryFolder::TemporaryFolder() {
    previous_ = std::filesystem::current_path().string();
    std::string pattern = (std::filesystem::temp_directory_path() / "kitvu-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside `pattern` itself, so from here on `pattern` holds the
    // real path.
    char* made = ::mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr) << "cannot make a temporary folder";
    path_ = pattern;
    std::filesystem::current_path(path_);
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // Leave the folder before removing it, so the process isn't left in a directory that no longer
    // exists. The error_code overloads report failure without throwing, which matters in a
    // destructor.
    std::filesystem::current_path(previous_, ignored);
    // Give back write permission first, so that read-only fixtures can be removed.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    // The iterator visits what is inside the folder but not the folder itself.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

// Only ProgramError becomes a number; other exceptions pass through to the test.
int errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ProgramError& error) {
        return error.number;
    }
    return 0;
}

int saveArt(Program& p, const std::string& name, int length) {
    return errorOf([&] {
        // The first step that raises ends the save: after a failed write the commit isn't reached,
        // and `p` stays as the failure left it for the test to inspect.
        openReplacement(p, name, 2);
        for (int i = 0; i < length; ++i) {
            writeByte(p, 2, '+');
        }
        commitReplacement(p, 2);
    });
}

std::vector<std::int16_t> openNumbers(const Program& p) {
    std::vector<std::int16_t> numbers;
    for (const auto& entry : p.files) {
        numbers.push_back(entry.first);
    }
    return numbers;
}

// A file that can't be opened reads as an empty string; use fileExists to tell the two apart.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool fileExists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

std::string makeFontFile(const std::string& title, bool withTerminator) {
    std::string font;
    font.reserve(2 * 141376 + title.size() + 1);
    for (int face = 0; face < 2; ++face) {
        for (int n = 1; n <= 4418; ++n) {
            for (int r = 1; r <= 16; ++r) {
                // Row r of glyph n lies at face * 141376 + (n - 1) * 32 + (r - 1) * 2, as 4418
                // glyphs of 32 bytes make 141376. Face 1, glyph 1, row 1 is at 141376 and holds
                // 0x63 0x0B.
                const auto [first, second] = patternRow(n, r, face);
                font.push_back(static_cast<char>(first));
                font.push_back(static_cast<char>(second));
            }
        }
    }
    font += title;
    if (withTerminator) {
        font.push_back('\0');
    }
    return font;
}

}  // namespace kitvu::test
