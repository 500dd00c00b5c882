// fontconfig's answers kept between runs: an entry is read back while what it depends on stays
// as it was, and a stale, damaged or unwritable one is as none; entries written at once never
// tear. Then the typeface sources over it: the second open reads the kept choice, and a changed
// font folder, a damaged entry or a cache that cannot be written give what fontconfig says.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "platform/typefaces/kept_glyphs_source.h"
#include "platform/typefaces/typeface_cache.h"
#include "platform/typefaces/typeface_sources.h"
#include "support/test_fonts.h"

namespace kitvu {
namespace {

namespace fs = std::filesystem;

fs::path freshFolder(const std::string& name) {
    const fs::path folder =
        fs::temp_directory_path() / ("kitvu-cache-" + std::to_string(::getpid())) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Moves the modification time of `path` a minute on, as a new font in a folder would.
void touch(const fs::path& path) {
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    const timespec times[2] = {status.st_atim, {status.st_mtim.tv_sec + 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

const std::vector<std::string> lines{"face 0 1 24 /fonts/a font.ttc", "Family", ""};

TEST(TypefaceCache, AnEntryIsReadBackUntilAFileItDependsOnChanges) {
    const fs::path folder = freshFolder("stale");
    const fs::path fonts = folder / "fonts";
    const fs::path absent = folder / "user-fonts";
    fs::create_directories(fonts);
    const TypefaceCache cache((folder / "cache").string());
    cache.write("choice", "k", lines, {fonts.string(), absent.string()});
    EXPECT_EQ(cache.read("choice", "k"), lines);
    EXPECT_EQ(cache.read("choice", "another key"), std::nullopt);
    EXPECT_EQ(cache.read("fallback", "k"), std::nullopt);

    touch(fonts);
    EXPECT_EQ(cache.read("choice", "k"), std::nullopt);

    // A place that was absent and now is there makes it stale too (a user's first own fonts).
    cache.write("choice", "k", lines, {fonts.string(), absent.string()});
    ASSERT_EQ(cache.read("choice", "k"), lines);
    fs::create_directories(absent);
    EXPECT_EQ(cache.read("choice", "k"), std::nullopt);
}

TEST(TypefaceCache, ADamagedEntryReadsAsNoneAndIsWrittenAnew) {
    const fs::path folder = freshFolder("damaged");
    const TypefaceCache cache((folder / "cache").string());
    const std::vector<std::string> dependsOn{folder / "fonts"};
    cache.write("choice", "k", lines, dependsOn);
    const std::string file = cache.fileOf("choice", "k");
    const std::string whole = contentsOf(file);
    ASSERT_FALSE(whole.empty());
    std::mt19937 random(29);
    std::string noise(whole.size(), '\0');
    for (char& c : noise) {
        c = static_cast<char>(random());
    }
    std::string oneByteChanged = whole;
    oneByteChanged[whole.find("Family")] = 'f';
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"random bytes", noise},
        {"cut short", whole.substr(0, whole.size() / 2)},
        {"without its last line end", whole.substr(0, whole.size() - 1)},
        {"one byte changed", oneByteChanged},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file, c.bytes);
        EXPECT_EQ(cache.read("choice", "k"), std::nullopt);
        cache.write("choice", "k", lines, dependsOn);
        EXPECT_EQ(cache.read("choice", "k"), lines);
    }
    // A folder in the entry's place is no entry either.
    fs::remove(file);
    fs::create_directory(file);
    EXPECT_EQ(cache.read("choice", "k"), std::nullopt);
}

TEST(TypefaceCache, AFolderThatCannotBeMadeKeepsNothingAndSaysNothing) {
    // Under a regular file no folder can be made, even by root (the tests may run as root, to
    // whom a read-only folder is still writable).
    const fs::path folder = freshFolder("unwritable");
    writeFile(folder / "a file", "x");
    const TypefaceCache cache((folder / "a file" / "kitvu").string());
    cache.write("choice", "k", lines, {});
    EXPECT_EQ(cache.read("choice", "k"), std::nullopt);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    const TypefaceCache none("");
    none.write("choice", "k", lines, {});
    EXPECT_EQ(none.read("choice", "k"), std::nullopt);
}

TEST(TypefaceCache, EntriesWrittenAtOnceNeverTearAndLeaveNoTemporaryFiles) {
    const fs::path folder = freshFolder("at-once");
    const TypefaceCache cache(folder.string());
    // Entries of different lengths, so that a torn one would be a mix of two.
    std::vector<std::vector<std::string>> entries;
    for (int i = 0; i < 4; ++i) {
        entries.push_back({std::string(static_cast<std::size_t>(1000 * (i + 1)), 'a' + i)});
    }
    std::atomic<int> torn = 0;
    std::atomic<int> read = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                cache.write("fallback", "k", entries[static_cast<std::size_t>((t + round) % 4)],
                            {folder.string() + "/absent"});
                const auto got = cache.read("fallback", "k");
                if (!got) {
                    continue;  // a rename between the open and the read of another's entry
                }
                ++read;
                if (std::find(entries.begin(), entries.end(), *got) == entries.end()) {
                    ++torn;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(torn, 0);
    EXPECT_GT(read, 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(TypefaceCache, TheUsersFolderIsXdgCacheHomeElseTheHomesCache) {
    const char* savedCache = std::getenv("XDG_CACHE_HOME");
    const std::string saved = savedCache != nullptr ? savedCache : "";
    struct Case {
        const char* cacheHome;  // null: unset
        const char* home;
        std::string folder;  // where an entry lands; empty: none
    };
    const Case cases[] = {
        {"/c", "/h", "/c/kitvu"},
        {nullptr, "/h", "/h/.cache/kitvu"},
        {"relative", "/h", "/h/.cache/kitvu"},
        {nullptr, "", ""},
    };
    const char* savedHome = std::getenv("HOME");
    const std::string home = savedHome != nullptr ? savedHome : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        if (c.cacheHome != nullptr) {
            ::setenv("XDG_CACHE_HOME", c.cacheHome, 1);
        } else {
            ::unsetenv("XDG_CACHE_HOME");
        }
        ::setenv("HOME", c.home, 1);
        const std::string file = TypefaceCache::ofUser().fileOf("choice", "k");
        EXPECT_EQ(file.substr(0, file.rfind('/')), c.folder.empty() ? "" : c.folder);
        EXPECT_EQ(file.substr(file.rfind('/') + 1, 7), "choice-");
    }
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
}

// The typeface sources with a configuration of `fonts` and a cache of its own.
struct Configured {
    std::string cacheFolder;
    fs::path fontFolder;
};

Configured configure(const std::string& name, const std::vector<std::string>& fonts) {
    const fs::path config = test::fontconfigWith(name, fonts);
    ::setenv("FONTCONFIG_FILE", config.c_str(), 1);
    return {std::string(std::getenv("XDG_CACHE_HOME")) + "/kitvu", config.parent_path() / "fonts"};
}

TEST(TypefaceSourcesCache, TheSecondOpenTakesTheKeptChoiceAndDrawsTheSame) {
    configure("kept", {test::umingFile, test::ukaiFile});
    for (const TypefaceRequest& request :
         {TypefaceRequest{24, "", ""}, TypefaceRequest{12, "kai", ""},
          TypefaceRequest{16, "AR PL UMing", "", TypefaceRegion::taiwan}}) {
        SCOPED_TRACE(request.size);
        const TypefaceSources asked = openTypefaceSources(request);
        const TypefaceSources kept = openTypefaceSources(request);
        EXPECT_FALSE(asked.choiceKept);
        EXPECT_TRUE(kept.choiceKept);
        ASSERT_EQ(kept.problem, "");
        ASSERT_EQ(kept.sources.size(), asked.sources.size());
        EXPECT_EQ(kept.sources[0].name, asked.sources[0].name);
        EXPECT_EQ(kept.lineHeight, asked.lineHeight);
        EXPECT_EQ(kept.baseline, asked.baseline);
        EXPECT_EQ(kept.notices, asked.notices);
        for (const char32_t c : {U'中', U'Ж', U'A'}) {
            GlyphBitmap a;
            GlyphBitmap b;
            EXPECT_EQ(asked.sources.back().source->glyph(c, a),
                      kept.sources.back().source->glyph(c, b));
            EXPECT_EQ(a.rows, b.rows);
        }
    }
    // With no typeface at all the choice (Unifont, and the notice) is kept too.
    configure("kept-none", {});
    EXPECT_FALSE(openTypefaceSources({32, "", ""}).choiceKept);
    const TypefaceSources none = openTypefaceSources({32, "", ""});
    EXPECT_TRUE(none.choiceKept);
    EXPECT_TRUE(none.sources.empty());
    EXPECT_EQ(none.notices.size(), 1u);
}

TEST(TypefaceSourcesCache, AFontAddedToItsFolderIsSeenAtOnce) {
    const Configured configured = configure("added", {test::dejaVuFile});
    const TypefaceRequest request{24, "", ""};
    EXPECT_TRUE(openTypefaceSources(request).sources.empty());  // no CJK: Unifont
    ASSERT_TRUE(openTypefaceSources(request).choiceKept);
    fs::create_symlink(test::ukaiFile, configured.fontFolder / "ukai.ttc");
    const TypefaceSources after = openTypefaceSources(request);
    EXPECT_FALSE(after.choiceKept);
    ASSERT_FALSE(after.sources.empty());
    EXPECT_TRUE(after.sources[0].name.starts_with("AR PL UKai")) << after.sources[0].name;
    // Touched alone, the folder makes fontconfig be asked again all the same.
    ASSERT_TRUE(openTypefaceSources(request).choiceKept);
    touch(configured.fontFolder);
    EXPECT_FALSE(openTypefaceSources(request).choiceKept);
}

TEST(TypefaceSourcesCache, DamagedOrUnwritableCachesDrawAsFontconfigSays) {
    const Configured configured = configure("damaged-sources", {test::umingFile});
    const TypefaceRequest request{24, "", ""};
    const TypefaceSources first = openTypefaceSources(request);
    for (const fs::directory_entry& entry : fs::directory_iterator(configured.cacheFolder)) {
        writeFile(entry.path(), "kitvu typeface cache 2\nkey \xff\xfe garbage\n");
    }
    const TypefaceSources damaged = openTypefaceSources(request);
    EXPECT_FALSE(damaged.choiceKept);
    ASSERT_EQ(damaged.problem, "");
    EXPECT_EQ(damaged.sources[0].name, "AR PL UMing CN");
    EXPECT_TRUE(damaged.sources.back().source->holds(U'A'));  // the fallback, of fontconfig

    const fs::path blocked = fs::path(configured.cacheFolder).parent_path() / "a file";
    writeFile(blocked, "x");
    ::setenv("XDG_CACHE_HOME", (blocked / "cache").c_str(), 1);
    for (int run = 0; run < 2; ++run) {
        const TypefaceSources unkept = openTypefaceSources(request);
        EXPECT_FALSE(unkept.choiceKept);
        EXPECT_EQ(unkept.problem, "");
        EXPECT_EQ(unkept.sources[0].name, "AR PL UMing CN");
    }
}

// What the first source draws of each character of `text`: its width and rows, or "-".
std::string drawnBy(const TypefaceSources& sources, std::u32string_view text) {
    std::string drawn;
    for (const char32_t c : text) {
        GlyphBitmap glyph;
        if (!sources.sources[0].source->holds(c) || !sources.sources[0].source->glyph(c, glyph)) {
            drawn += "-|";
            continue;
        }
        drawn += std::to_string(glyph.width) + ":" + std::to_string(glyph.height) + ":" +
                 std::string(glyph.rows.begin(), glyph.rows.end()) + "|";
    }
    return drawn;
}

TEST(TypefaceSourcesCache, ARunDrawsTheGlyphsOfEarlierRunsAndTheRestFromTheFont) {
    const std::vector<std::string> fonts{test::wenQuanYi12File, test::umingFile, test::ukaiFile};
    // The glyphs as the font draws them, with nothing kept.
    const Configured configured = configure("glyphs", fonts);
    const fs::path blocked = fs::path(configured.cacheFolder).parent_path() / "a file";
    writeFile(blocked, "x");
    const std::string cacheHome = std::getenv("XDG_CACHE_HOME");
    const TypefaceRequest requests[] = {
        {12, "", ""},                       // a strike
        {24, "", ""},                       // an outline
        {16, "kai", ""},                    // an outline grown
        {24, "WenQuanYi Bitmap Song", ""},  // a strike enlarged
    };
    for (const TypefaceRequest& request : requests) {
        SCOPED_TRACE(request.size);
        ::setenv("XDG_CACHE_HOME", (blocked / "cache").c_str(), 1);
        const std::string expected = drawnBy(openTypefaceSources(request), U"中国永A\u0378");
        ::setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
        {
            const TypefaceSources first = openTypefaceSources(request);
            EXPECT_FALSE(first.glyphsKept);
            EXPECT_EQ(drawnBy(first, U"中国"), expected.substr(0, drawnBy(first, U"中国").size()));
        }  // kept when the sources are done with
        const TypefaceSources second = openTypefaceSources(request);
        EXPECT_TRUE(second.glyphsKept);
        const TypefaceSources fresh = [&] {
            ::setenv("XDG_CACHE_HOME", (blocked / "cache").c_str(), 1);
            TypefaceSources sources = openTypefaceSources(request);
            ::setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
            return sources;
        }();
        EXPECT_EQ(second.lineHeight, fresh.lineHeight);
        EXPECT_EQ(second.baseline, fresh.baseline);
        // 中国 as kept, 永 and A from the font opened for them, U+0378 held by none.
        EXPECT_EQ(drawnBy(second, U"中国永A\u0378"), expected);
    }
}

TEST(KeptGlyphs, KeptLinesThatAreNotWhatARunWritesAreNotDrawnFrom) {
    // Entries whole by their sum but not of the form kept glyphs take (another build's, or
    // written by hand): the face is drawn from the font instead.
    const fs::path folder = freshFolder("kept-lines");
    const TypefaceCache cache(folder.string());
    const std::string key = KeptGlyphsSource::cacheKey(test::ukaiFile, 0, 24, 24);
    const std::string zhong = "4e2d";
    const std::string row3 = std::string(6, 'f');  // a row of 24 pixels
    std::string rows;
    for (int y = 0; y < 24; ++y) {
        rows += row3;
    }
    struct Case {
        const char* name;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"no lines", {}},
        {"cells lower than the size", {"cells 12 10 0", "missing"}},
        {"a baseline below the cell", {"cells 24 25 0", "missing"}},
        {"missing characters out of Unicode", {"cells 24 21 0", "missing 110000"}},
        {"rows cut short", {"cells 24 21 0", "missing", "g " + zhong + " 24 24 " + rows.substr(2)}},
        {"rows of another height", {"cells 24 21 0", "missing", "g " + zhong + " 24 23 " + rows}},
        {"a glyph far wider than the size",
         {"cells 24 21 0", "missing", "g " + zhong + " 100000 24 " + rows}},
        {"rows not in hexadecimal",
         {"cells 24 21 0", "missing", "g " + zhong + " 24 24 " + rows.substr(2) + "zz"}},
    };
    const std::vector<std::string> dependsOn{test::ukaiFile};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache.write("glyphs", key, c.lines, dependsOn);
        ASSERT_TRUE(cache.read("glyphs", key));
        std::string problem;
        const auto source = KeptGlyphsSource::open(cache, FreeTypeLibrary::start(), test::ukaiFile,
                                                   0, 24, 24, problem);
        ASSERT_NE(source, nullptr) << problem;
        EXPECT_FALSE(source->fromCache());
        EXPECT_EQ(source->lineHeight(), 24);
        GlyphBitmap drawn;
        ASSERT_TRUE(source->glyph(U'中', drawn));
        EXPECT_NE(drawn.rows, std::vector<std::uint8_t>(drawn.rows.size(), 0xff));
    }
    // The same form, well made, is drawn from as it is.
    cache.write("glyphs", key, {"cells 24 21 0", "missing 378", "g " + zhong + " 24 24 " + rows},
                dependsOn);
    std::string problem;
    const auto kept =
        KeptGlyphsSource::open(cache, FreeTypeLibrary::start(), test::ukaiFile, 0, 24, 24, problem);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->fromCache());
    EXPECT_FALSE(kept->holds(U'\u0378'));
    GlyphBitmap drawn;
    ASSERT_TRUE(kept->glyph(U'中', drawn));
    EXPECT_EQ(drawn.rows, std::vector<std::uint8_t>(72, 0xff));
}

}  // namespace
}  // namespace kitvu
