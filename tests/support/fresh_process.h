#pragma once

// Some behaviour happens once per process by design (a start-up line, a setting read on first use,
// a worker started by the first job): a case about it needs a process in which no other case ran.
// ctest gives every case one; a program run whole (or shuffled, or repeated) does not.
namespace qortest {

// Whether the calling test runs in a fresh process: the first test this process started (as under
// ctest, and in the run this function starts). Otherwise it runs the test again in a process of its own (this
// program, filtered to the test), reports that run's failures as the test's own and returns false: the caller
// returns at once.
//     if (!qortest::freshProcess())
//         return;
bool freshProcess();

} // namespace qortest
