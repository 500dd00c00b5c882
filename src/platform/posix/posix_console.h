// The process's standard output and error as raw byte streams, and whether the standard streams
// are redirected (a file, a pipe or a socket; a terminal, /dev/null or a missing stream is not).
#pragma once

#include "platform/console.h"

namespace kitvu {

class PosixConsole final : public Console {
  public:
    PosixConsole();
    void writeStandardOutput(std::string_view bytes) override;
    void writeStandardError(std::string_view bytes) override;
    bool inputRedirected() const override { return inputRedirected_; }
    bool outputRedirected() const override { return outputRedirected_; }

    // Whether the descriptor is a file, a pipe or a socket.
    static bool isRedirected(int fd);

  private:
    bool inputRedirected_;
    bool outputRedirected_;
};

}  // namespace kitvu
