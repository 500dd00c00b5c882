// System files that pass every call through to real ones, except the calls a test told them to
// fail: per kind of call and after a number of calls that go through, with an errno value or,
// for writes, a short count. They also record what was asked of them, so that a test can see
// the calls that file access makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/program.h"
#include "platform/posix/posix_system_files.h"
#include "support/fake_host.h"

namespace kitvu::test {

enum class FileCall {
    open,
    create,
    readAt,
    writeAt,
    unlink,
    status,
    close,
    rename,
    sync,
    truncate,
    reserve,
    openInPlace,
    mayWrite,
    count
};

class FaultInjectingFiles final : public SystemFiles {
  public:
    explicit FaultInjectingFiles(SystemFiles& real) : real_(real) {}

    static constexpr int always = -1;

    // After `after` calls of `call` have gone through, the next `times` of them fail with the
    // errno value `error` (given positive, as in <cerrno>) without reaching the real files;
    // a failing close still releases the real handle, as the system does.
    void fail(FileCall call, int error, int after = 0, int times = 1);
    // After `after` writes have gone through, the next one writes only its first `bytes`.
    void shortWrite(std::size_t bytes, int after = 0);
    // Forgets every fault that was set.
    void heal() { faults_.clear(); }

    // Calls seen so far of one kind, failed or not.
    int calls(FileCall call) const { return seen_[static_cast<std::size_t>(call)]; }

    // The access asked by each open, and the offset of each read and write, in call order.
    std::vector<OpenAccess> openAccesses;
    std::vector<std::int64_t> readOffsets;
    std::vector<std::int64_t> writeOffsets;
    // When set, called at every call that can be failed, before it is made (to slow a save
    // down, say).
    std::function<void(FileCall)> onCall;
    // When set, the current directory answered instead of the real one ("" for a lost one).
    std::optional<std::string> currentDirectoryAnswer;

    int open(const std::string& path, OpenAccess access) override;
    int create(const std::string& path) override;
    long long readAt(int handle, void* buffer, std::size_t count, std::int64_t offset) override;
    long long writeAt(int handle, const void* buffer, std::size_t count,
                      std::int64_t offset) override;
    int unlink(const std::string& path) override;
    int status(const std::string& path, FileStatus& out) override;
    int close(int handle) override;
    int truncate(int handle, std::int64_t length) override;
    int rename(const std::string& from, const std::string& to) override;
    int sync(int handle) override;
    std::string currentDirectory() override;
    int statusOf(int handle, FileStatus& out) override { return real_.statusOf(handle, out); }
    int openInPlace(const std::string& path) override;
    int createTemporary(const std::string& path) override;
    int takeModeAndOwner(int handle, const FileStatus& like) override {
        return real_.takeModeAndOwner(handle, like);
    }
    int reserve(int handle, std::int64_t length) override;
    void holdEndingSignals(bool hold) override { real_.holdEndingSignals(hold); }
    int listFolder(const std::string& folder, std::vector<std::string>& names) override {
        return real_.listFolder(folder, names);
    }
    int mayWrite(const std::string& path) override;
    int linkTarget(const std::string& path, std::string& target) override {
        return real_.linkTarget(path, target);
    }
    void keepOnSignal(const std::string& path, const std::string& note) override {
        real_.keepOnSignal(path, note);
    }
    int processId() override { return real_.processId(); }
    bool processRunning(int id) override { return real_.processRunning(id); }

  private:
    struct Fault {
        FileCall call;
        int error;  // positive errno, or 0 for a short write
        int from;
        int times;
        std::size_t shortBytes;
    };
    // Counts the call and gives the fault that applies to it, if any.
    const Fault* nextCall(FileCall call);

    SystemFiles& real_;
    std::vector<Fault> faults_;
    int seen_[static_cast<std::size_t>(FileCall::count)] = {};
};

// A fake machine whose file calls go through a fault injector over the real files.
struct FaultyMachine {
    FakeClock clock;
    FakeKeyboard keyboard{clock};
    FakeBell bell;
    FakeConsole console;
    FakePresenter presenter;
    PosixSystemFiles realFiles;
    FaultInjectingFiles files{realFiles};
    Host host{keyboard, clock, bell, console, presenter, files};
    Program program{host};
};

}  // namespace kitvu::test
