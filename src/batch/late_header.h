// Output whose first bytes are known only at the end (an SVG's size): the writer puts a
// placeholder of the same length first, and at the end the real bytes go over it. A regular
// file is written in place and the header written over with pwrite; anything else (a pipe, a
// terminal, a file open for appending) gets the output kept aside in an unnamed temporary file
// first, then the header and the rest. Memory stays flat either way. A PNG's records are
// always kept aside, and encoded from there at the end (picture_png.h).
#pragma once

#include <string>

namespace kitvu {

class LateHeaderOutput {
  public:
    // Says why on standard error and returns false when no temporary file can be made.
    // `aside`: always in a temporary file (a PNG, whose records are encoded at the end).
    bool open(bool aside = false);
    ~LateHeaderOutput();

    // Where the output goes until finish.
    int fd() const { return fd_; }
    // In a temporary file until finish, as standard output cannot be written over.
    bool keptAside() const { return kept_; }
    // The bytes written so far to the temporary file.
    long long keptBytes() const;
    // Writes `header` over the start and, when kept aside, copies all to standard output;
    // returns the exit status (a failure said on standard error).
    int finish(const std::string& header);
    // Says on standard error why a write to fd() failed: standard output, or the temporary
    // file, named by its folder (a full TMPDIR is not a full output).
    void sayWriteFailure(int error) const;

  private:
    int fd_ = 1;
    bool kept_ = false;  // in a temporary file
    long long start_ = 0;
    std::string folder_;  // of the temporary file
};

}  // namespace kitvu
