// DOS services: directory lookup, typed files of fixed record size, CR LF text files, program
// end with exit procedures, the random generator and the clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace farnwerk::platform {

// Program end -----------------------------------------------------------------------------------
// What Halt throws to unwind to RunProgram. A test that calls a unit which halts outside
// RunProgram catches it to read the exit code.
struct ProgramHalt {
  int code;
};
// Ends the program with the exit code: runs the exit procedures (last added first) and unwinds
// to RunProgram. Never returns.
[[noreturn]] void Halt(int code);
// A run-time error: one line on standard error naming the error and the file, then Halt(code).
[[noreturn]] void RunError(int code, const std::string& fileName);
// Ends the process at once with the exit code, from wherever it is called: runs the exit
// procedures, flushes standard output, and exits without unwinding (other threads may be running,
// and nothing on the way up is waited for). For the end on a signal.
[[noreturn]] void HaltNow(int code);
// The program broke one of its own rules (a start procedure not run, a hook registered twice):
// one line "Programmfehler: what" on standard error, then abort, so the fault shows at once
// instead of the program going on with a silent default.
[[noreturn]] void ProgramError(const char* what);
using ExitProc = void (*)();
void AddExitProc(ExitProc proc);
// Runs body as the program: returns its exit code (0 when body returns normally). Exit
// procedures run once, on either path.
int RunProgram(void (*body)());

// Directories -----------------------------------------------------------------------------------
// DOS names ignore case: each part of the path that does not exist as written is taken as the
// entry of its directory that matches it but for case (so "ifs/a.mfs" finds "IFS/A.MFS"). An
// exact match always wins; a part with no match, and everything after it, stays as written.
// The file calls below resolve their names this way.
std::string DosPath(const std::string& path);
// FindFirst with the directory attribute: true when a directory of that name exists here.
bool DirectoryExists(const std::string& name);
// Names of regular files in a directory, sorted (for the load dialogs).
bool ListDirectory(const std::string& dir, std::string* names, size_t max, size_t& count);

// Typed files (one record size per file) ------------------------------------------------------
struct TypedFile {
  std::FILE* f = nullptr;
  size_t recordSize = 0;
  std::string name;
};
// Opens path (as given, no DOS lookup) for reading when it is a regular file; a pipe, a device or
// a directory is refused without blocking and without reading a byte. nullptr when refused.
std::FILE* OpenRegularForReading(const std::string& path);

// Reset: open an existing regular file for reading. False when it cannot be opened or is no
// regular file.
bool ResetTyped(TypedFile& file, const std::string& name, size_t recordSize);
// Rewrite: create or truncate for writing. False on failure.
bool RewriteTyped(TypedFile& file, const std::string& name, size_t recordSize);
// Reads one whole record; false when it cannot be read whole (the caller decides).
bool ReadRecord(TypedFile& file, void* record);
// Reads one whole record; a short record is run-time error 100 (message, exit code 100).
void ReadRecordChecked(TypedFile& file, void* record);
bool WriteRecord(TypedFile& file, const void* record);
bool CloseTyped(TypedFile& file);  // false when flushing failed

// The file a write to path ends in: path with its symbolic links followed (a relative link from
// the link's folder), so a save replaces the file a link names and the link stays. False for a
// loop of links or a link that cannot be read; error, when given, receives the errno (ELOOP).
bool FollowLinks(const std::string& path, std::string& target, int* error = nullptr);

// Writes bytes to a temporary file beside path (beside the file it links to, for a symbolic
// link) and renames it over that file, so a failure leaves the old file as it was. False on any failure (the temporary file is removed); error, when
// given, then receives the errno of the step that failed (0 on success).
bool WriteFileAtomically(const std::string& path, const void* data, size_t size,
                         int* error = nullptr);

// Why a file could not be read or written, from the errno of the failed step, in a few German
// words (CP437): "keine Schreibberechtigung", "Datenträger ist voll", ... Never a bare number
// or the system's English text.
std::string ErrnoText(int error);
// The cause of a failed write to path, and " (alte Datei unverändert)" when a file is there:
// the writers above leave an existing file as it was, and a new one is simply not there.
std::string WriteFailureText(const std::string& path, int error);

// An advisory lock on a file (created empty when missing), held until UnlockFile or until the
// process ends, however it ends. False when another holder has it or the file cannot be opened.
bool TryLockFile(const std::string& path, int& handle);
void UnlockFile(int& handle);  // handle becomes -1

// Text files (CP437, lines ending CR LF; a bare LF is accepted on reading) -------------------------
struct TextFile {
  std::FILE* f = nullptr;
  std::string name;
};
bool ResetText(TextFile& file, const std::string& name);
// Reads the next line (up to 255 characters kept, the rest of the line skipped); false at end.
bool ReadLnText(TextFile& file, std::string& line);
bool EofText(TextFile& file);
void CloseText(TextFile& file);

// A file's time of last change, and the time now, in local time (as the DOS unit's DateTime).
struct DateTime {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0;
};
bool GetFileTime(const std::string& path, DateTime& t);  // false when the file is not there
void GetNow(DateTime& t);

// Random numbers and time ---------------------------------------------------------------------
void Randomize();               // seed from the clock
void RandSeed(uint32_t seed);   // tests fix the sequence
int Random(int n);              // 0 .. n - 1 (0 when n <= 0)
double RandomReal();            // [0, 1)
uint32_t TicksMs();             // a monotonic millisecond clock
void DelayMs(uint32_t ms);
// A test of something paced by time switches to a simulated clock, so the result is the same on
// a busy machine: TicksMs then moves only through DelayMs (which still sleeps, so other threads
// get their time), AdvanceClockMs and the headless backend's idle polls (1 ms each, the sleep
// of the window backend's idle poll). Off (the default): the real clock.
void SetSimulatedClock(bool on);
void AdvanceClockMs(uint32_t ms);

}  // namespace farnwerk::platform
