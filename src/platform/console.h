// The process's standard streams as direct console output sees them: raw bytes, no line
// processing, and whether the streams are redirected.
#pragma once

#include <string_view>

namespace kitvu {

class Console {
  public:
    virtual ~Console() = default;
    virtual void writeStandardOutput(std::string_view bytes) = 0;
    virtual void writeStandardError(std::string_view bytes) = 0;
    // Redirected means a file, a pipe or a socket; /dev/null and other character devices are not.
    virtual bool inputRedirected() const = 0;
    virtual bool outputRedirected() const = 0;
};

}  // namespace kitvu
