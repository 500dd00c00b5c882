// fontconfig's answers kept between runs, so that a run that asks what an earlier one asked
// reads a few lines instead of loading fontconfig's configuration (its XML files and caches
// take most of the start-up of `kitvu render --size`).
//
// An entry is kept under a key (what was asked, and the environment fontconfig reads) with the
// files and folders its answer depends on, each by its inode, size and modification time: the
// configuration files and their folders, the font folders, the font file chosen, and the places
// a user's configuration or fonts would be, absent ones too. An entry whose files have changed
// is stale, as fontconfig's own caches are. A missing, stale, damaged or unreadable entry reads
// as none, and the caller asks fontconfig again; an entry is written to a temporary file and
// renamed over the old one, so that runs writing it at once never tear it, and a folder that
// cannot be written only leaves it unkept.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kitvu {

class TypefaceCache {
  public:
    // The entries under `folder`; an empty folder keeps nothing.
    explicit TypefaceCache(std::string folder) : folder_(std::move(folder)) {}
    // $XDG_CACHE_HOME/kitvu, else ~/.cache/kitvu; nothing when neither can be told.
    static TypefaceCache ofUser();

    // The lines kept under `key` (`kind` names the sort of entry, as part of its file's name),
    // when every file and folder they depend on is as it was.
    std::optional<std::vector<std::string>> read(const std::string& kind,
                                                 const std::string& key) const;
    // Keeps `lines` under `key`, depending on `paths`. Says nothing when it cannot: a cache
    // that is not kept only makes the next run as slow as this one. A line or path holding a
    // line end is not kept.
    void write(const std::string& kind, const std::string& key,
               const std::vector<std::string>& lines, const std::vector<std::string>& paths) const;

    // The file of the entry under `key`, for tests.
    std::string fileOf(const std::string& kind, const std::string& key) const;

  private:
    std::string folder_;
};

// The part of a key that fontconfig's answers depend on beyond the request: its version, the
// program's, and the environment variables that choose its configuration.
std::string fontconfigEnvironmentKey(int fontconfigVersion);
// What every kept answer depends on beyond fontconfig's own files: the places where a user's
// fontconfig configuration and fonts would be, whether or not they are there, and the file
// of this code itself, so that another build of kitvu (which may choose or word otherwise)
// asks again.
std::vector<std::string> commonDependencies();

}  // namespace kitvu
