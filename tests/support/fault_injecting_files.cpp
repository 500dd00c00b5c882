/*
 * Passes file calls on to real_, except where a fault set by the test applies. Each faultable
 * operation first asks nextCall, which counts the call and returns the matching fault, if there is
 * one; an error then comes back as a negative number, as the operation's own result. Apart from
 * close, an operation that is given an error never reaches real_, so the real files stay as they
 * were.
 */
#include "support/fault_injecting_files.h"

namespace kitvu::test {

// `after` counts from now, not from the start of the test. If calls(call) is 3 and `after` is 2,
// the fault starts at index 5: the next two calls go through and the third fails.
void FaultInjectingFiles::fail(FileCall call, int error, int after, int times) {
    faults_.push_back({call, error, calls(call) + after, times, 0});
}

// Error 0 marks the fault as a short write, and writeAt then looks at the byte count instead.
void FaultInjectingFiles::shortWrite(std::size_t bytes, int after) {
    faults_.push_back({FileCall::writeAt, 0, calls(FileCall::writeAt) + after, 1, bytes});
}

const FaultInjectingFiles::Fault* FaultInjectingFiles::nextCall(FileCall call) {
    // The hook runs before the count and the search, so a fault it adds with `after` 0 already
    // applies to this very call.
    if (onCall) {
        onCall(call);
    }
    // Indexes start at 0, and calls that fail are counted too. A fault from 5 with times 2 hits
    // indexes 5 and 6, then lets 7 through. Where several match, the one added first wins.
    const int index = seen_[static_cast<std::size_t>(call)]++;
    for (const Fault& fault : faults_) {
        if (fault.call == call && index >= fault.from &&
            (fault.times == always || index < fault.from + fault.times)) {
            return &fault;
        }
    }
    return nullptr;
}

int FaultInjectingFiles::open(const std::string& path, OpenAccess access) {
    // Recorded before the fault is looked up, so refused opens are listed as well; readAt and
    // writeAt do the same with their offsets.
    openAccesses.push_back(access);
    if (const Fault* fault = nextCall(FileCall::open)) {
        return -fault->error;
    }
    return real_.open(path, access);
}

int FaultInjectingFiles::create(const std::string& path) {
    if (const Fault* fault = nextCall(FileCall::create)) {
        return -fault->error;
    }
    return real_.create(path);
}

// A temporary file is a create as far as faults go.
int FaultInjectingFiles::createTemporary(const std::string& path) {
    if (const Fault* fault = nextCall(FileCall::create)) {
        return -fault->error;
    }
    return real_.createTemporary(path);
}

int FaultInjectingFiles::openInPlace(const std::string& path) {
    if (const Fault* fault = nextCall(FileCall::openInPlace)) {
        return -fault->error;
    }
    return real_.openInPlace(path);
}

int FaultInjectingFiles::mayWrite(const std::string& path) {
    if (const Fault* fault = nextCall(FileCall::mayWrite)) {
        return -fault->error;
    }
    return real_.mayWrite(path);
}

int FaultInjectingFiles::truncate(int handle, std::int64_t length) {
    if (const Fault* fault = nextCall(FileCall::truncate)) {
        return -fault->error;
    }
    return real_.truncate(handle, length);
}

int FaultInjectingFiles::reserve(int handle, std::int64_t length) {
    if (const Fault* fault = nextCall(FileCall::reserve)) {
        return -fault->error;
    }
    return real_.reserve(handle, length);
}

long long FaultInjectingFiles::readAt(int handle, void* buffer, std::size_t count,
                                      std::int64_t offset) {
    readOffsets.push_back(offset);
    if (const Fault* fault = nextCall(FileCall::readAt)) {
        return -fault->error;
    }
    return real_.readAt(handle, buffer, count, offset);
}

long long FaultInjectingFiles::writeAt(int handle, const void* buffer, std::size_t count,
                                       std::int64_t offset) {
    writeOffsets.push_back(offset);
    if (const Fault* fault = nextCall(FileCall::writeAt)) {
        if (fault->error != 0) {
            return -fault->error;
        }
        // The fault can only shrink a write: with 3 bytes allowed, a write of 10 sends the first 3
        // on, and a write of 2 goes through whole though the fault is used up.
        if (fault->shortBytes < count) {
            count = fault->shortBytes;
        }
        // A short write of nothing reports 0 bytes without calling real_.
        if (count == 0) {
            return 0;
        }
    }
    return real_.writeAt(handle, buffer, count, offset);
}

int FaultInjectingFiles::unlink(const std::string& path) {
    if (const Fault* fault = nextCall(FileCall::unlink)) {
        return -fault->error;
    }
    return real_.unlink(path);
}

int FaultInjectingFiles::status(const std::string& path, FileStatus& out) {
    if (const Fault* fault = nextCall(FileCall::status)) {
        return -fault->error;
    }
    return real_.status(path, out);
}

int FaultInjectingFiles::close(int handle) {
    // Closed for real before any fault is reported, so a simulated failure doesn't leave the
    // descriptor open. The fault's error then takes the place of the real result.
    const int closed = real_.close(handle);
    if (const Fault* fault = nextCall(FileCall::close)) {
        return -fault->error;
    }
    return closed;
}

int FaultInjectingFiles::rename(const std::string& from, const std::string& to) {
    if (const Fault* fault = nextCall(FileCall::rename)) {
        return -fault->error;
    }
    return real_.rename(from, to);
}

int FaultInjectingFiles::sync(int handle) {
    if (const Fault* fault = nextCall(FileCall::sync)) {
        return -fault->error;
    }
    return real_.sync(handle);
}

std::string FaultInjectingFiles::currentDirectory() {
    // This one doesn't go through nextCall: it is neither counted nor announced to onCall, and a
    // test steers it by setting the answer.
    if (currentDirectoryAnswer) {
        return *currentDirectoryAnswer;
    }
    return real_.currentDirectory();
}

}  // namespace kitvu::test
