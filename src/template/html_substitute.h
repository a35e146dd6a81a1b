#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace qorhtml {

struct ExtContext;

// Passes of one substitution; the pass that reaches the limit while still replacing fails.
constexpr int kMaxSubstitutionPasses = 10;

// How far expansion may grow a text beyond the caller's length (also the most one instruction may
// produce): nested repetitions and self-including files would otherwise grow without bound.
constexpr size_t kMaxSubstitutionGrowth = size_t(4) << 20;

// How much work one substitution may do, in bytes read: every instruction run counts 256, every byte
// of a value that a keyword reads 1 (a repetition parses its list at every instruction), every file
// included 4096 and its length. Passes over a text at its size bound could otherwise run millions of
// instructions, or open a file millions of times.
constexpr size_t kMaxSubstitutionWork = size_t(64) << 20;

// Expands the processing instructions "<?name args?>" of text in place, pass after pass, with the
// registered handlers. callerData (the caller's catalog) reaches the handlers registered for it.
// True when a pass found nothing more to expand; false when a handler failed or set exitText (the
// text then holds the last complete pass), or the pass, size or work limit was reached. errors collects
// one line per handler error text.
bool htmlSubstitute(std::string& text, std::map<std::string, std::string>& values, void* callerData,
                    std::string& errors, std::string& exitText, const ExtContext* ctx);

} // namespace qorhtml
