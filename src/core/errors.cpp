#include "core/errors.h"

#include <cstdio>

#include "codes/shown_value.h"
#include "core/display_ops.h"
#include "core/error_numbers.h"
#include "core/file_access.h"

namespace kitvu {

namespace {

constexpr std::string_view lineEnd = "\r\n";
constexpr std::string_view moduleName = "KITVU   ";

// Where the failing step's code would lie; derived from the step so that the same failure
// always reads the same.
std::string codeAddress(std::int16_t step) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", 0x2B4F, (step * 16 + 0x0A) & 0xFFFF);
    return text;
}

}  // namespace

std::string_view errorMessage(std::int16_t number) {
    switch (number) {
        case errorNumber::illegalFunctionCall:
            return "Illegal function call";
        case errorNumber::badFileNameOrNumber:
            return "Bad file name or number";
        case errorNumber::fileNotFound:
            return "File not found";
        case errorNumber::fileAlreadyOpen:
            return "File already open";
        case errorNumber::deviceIoError:
            return "Device I/O error";
        case errorNumber::diskFull:
            return "Disk full";
        case errorNumber::badRecordNumber:
            return "Bad record number";
        case errorNumber::badFileName:
            return "Bad file name";
        case errorNumber::tooManyFiles:
            return "Too many files";
        case errorNumber::deviceUnavailable:
            return "Device unavailable";
        case errorNumber::permissionDenied:
            return "Permission denied";
        case errorNumber::diskNotReady:
            return "Disk not ready";
        case errorNumber::diskMediaError:
            return "Disk-media error";
        case errorNumber::pathFileAccessError:
            return "Path/File access error";
        case errorNumber::pathNotFound:
            return "Path not found";
        default:
            return "Unprintable error";
    }
}

void raiseError(Program& p, std::int16_t number) {
    throw ProgramError{number, p.currentStep};
}

std::string formatReport(std::int16_t number, std::int16_t step) {
    std::string report;
    report += lineEnd;
    report += errorMessage(number);
    report += " in ";
    if (step != 0) {
        report += "line ";
        report += std::to_string(step);
        report += " of ";
    } else {
        report += "No line number in ";
    }
    report += "module ";
    report += moduleName;
    report += " at address ";
    report += codeAddress(step);
    report += lineEnd;
    return report;
}

namespace {

// Direct console output lands on the surface where the surface is the console.
bool consoleIsSurface(const Program& p) {
    return p.presenterStarted && p.host.presenter.isConsole() && !p.host.console.outputRedirected();
}

void writeDirect(Program& p, std::string_view bytes) {
    if (consoleIsSurface(p)) {
        p.screen.writeConsole(bytes);
    } else {
        p.host.console.writeStandardOutput(bytes);
    }
}

}  // namespace

void writeConsoleReport(Program& p, std::string_view bytes) {
    writeDirect(p, bytes);
    if (consoleIsSurface(p)) {
        p.consoleEcho += bytes;
    }
}

void reportError(Program& p, const ProgramError& error) {
    p.currentError = error.number;
    writeConsoleReport(p, formatReport(error.number, error.step));
    endProgram(p);
}

namespace {

// The "Hit any key" wait reads the same key source as the program; the end of that source
// ends the wait too.
void waitForAnyKey(Program& p) {
    Keyboard& keyboard = p.host.keyboard;
    // A brief pause first, so that keys still coming from the moment of the failure are
    // discarded with the rest rather than taken as the answer.
    p.host.clock.pause(0.05);
    while (!keyboard.pollKey().empty()) {
    }
    for (;;) {
        presentIfChanged(p);
        if (!keyboard.pollKey().empty() || keyboard.inputEnded()) {
            return;
        }
        keyboard.waitForInput(1.0);
    }
}

}  // namespace

namespace {

// 1194 as "1,194".
std::string withThousands(std::int64_t number) {
    std::string digits = std::to_string(number);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), ",");
    }
    return digits;
}

}  // namespace

std::string endNote(const Program& p) {
    if (!p.writtenName.empty()) {
        return "kitvu: wrote " + shownValue(p.writtenName) + " (" + withThousands(p.writtenBytes) +
               " bytes)\n";
    }
    if (p.selectionEnded) {
        return "kitvu: nothing picked; no file written\n";
    }
    return "kitvu: the keys ended; no file written\n";
}

void endProgram(Program& p) {
    // Where the screen was a window or a terminal, the shell is told what became of the run
    // once that screen is gone; headless runs say nothing.
    const bool onScreen = p.presenterStarted && p.host.presenter.isConsole();
    closeAllFiles(p);
    if (p.currentError != 0 && !p.host.console.inputRedirected() &&
        !p.host.console.outputRedirected()) {
        writeDirect(p, std::string(lineEnd) + "Hit any key to return to system");
        waitForAnyKey(p);
        writeDirect(p, lineEnd);
    }
    if (p.host.atEnd) {
        p.host.atEnd(p.screen);
    }
    if (p.presenterStarted) {
        restoreScreenMode(p);
    }
    if (!p.consoleEcho.empty()) {
        p.host.console.writeStandardError(p.consoleEcho);
        p.consoleEcho.clear();
    }
    if (!p.errorNote.empty()) {
        // Written before the hold on the kept file ends, so that a signal in between can only
        // say it twice.
        p.host.console.writeStandardError(p.errorNote);
        p.errorNote.clear();
    }
    if (!p.keptFile.empty()) {
        p.host.files.keepOnSignal(p.keptFile, "");
        p.keptFile.clear();
    }
    if (onScreen && p.currentError == 0) {
        p.host.console.writeStandardError(endNote(p));
    }
    throw ProgramEnd{0};
}

}  // namespace kitvu
