#pragma once

#include <cstddef>
#include <optional>
#include <string>

// What the small command-line tools (htmldump, dialogshot, prtrender) share about their command
// lines: --help on standard output with status 0, a command-line problem named on standard error
// with status 2, a failed input or output named on standard error with status 1.
namespace qortools {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The most a page or a style sheet that a tool reads may hold, as the viewer reads dialog files.
constexpr size_t kMaxInputBytes = 64u << 20;

// A tool's name and its usage text (lines starting "usage: <name>", ending in a line end).
struct Usage {
    const char* program;
    const char* text;
};

// The usage on standard output, for --help; 0.
int printHelp(const Usage& usage);
// "<program>: <problem>" then the usage on standard error; kExitUsage.
int usageError(const Usage& usage, const std::string& problem);
// "<program>: <problem>" on standard error; kExitFailed.
int failed(const Usage& usage, const std::string& problem);

// The problem text of an option whose value is missing or wrong: "--width needs <what>", with the
// value given when there was one.
std::string badValue(const std::string& option, const char* value, const std::string& what);

// A whole decimal number from low to high, nothing before or after it.
std::optional<long> wholeNumber(const char* text, long low, long high);
// A finite decimal number from low to high, nothing after it.
std::optional<double> decimalNumber(const char* text, double low, double high);

// Whether `path` can be opened for writing; the file is left as it was (one that did not exist is
// not left behind). Lets a tool refuse an output it cannot write before doing its work.
bool canWrite(const std::string& path);
// Writes the bytes to `path` ("-": standard output); false when a write, the flush or the close fails.
bool writeOutput(const std::string& path, const std::string& bytes);

} // namespace qortools
