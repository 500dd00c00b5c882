// OpenCC itself, as the reference that the phrase faces' tables are compared with: a
// configuration of OpenCC's data folder (t2s, s2tw, s2hk), opened through its C interface.
#pragma once

#include <string>

namespace kitvu::test {

class OpenccReference {
  public:
    // `name` without ".json"; fails the process with a message when OpenCC cannot open it.
    explicit OpenccReference(const std::string& name);
    ~OpenccReference();
    OpenccReference(const OpenccReference&) = delete;
    OpenccReference& operator=(const OpenccReference&) = delete;

    std::string convert(const std::string& text) const;

  private:
    void* converter_;
};

// The folder of OpenCC's configurations and dictionaries that the build made its tables from.
std::string openccDataFolder();

}  // namespace kitvu::test
