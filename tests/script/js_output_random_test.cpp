// Random pieces of templates as a script's output: none opens another script. A long randomized
// run whose value does not depend on the architecture: host only.
#include "script_spy.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using qortest::fullRuns;
using qortest::JsOutputInTemplates;
using qortest::scriptsRunBy;

TEST_F(JsOutputInTemplates, RandomPiecesOpenNoScript)
{
    const char* const pieces[] = {"<",
                                  "(",
                                  "?",
                                  "\\",
                                  "j",
                                  "s",
                                  "js",
                                  " ",
                                  "|",
                                  "[q]",
                                  "[j]",
                                  ")",
                                  ">",
                                  "?>",
                                  "?)",
                                  "<?ifz E ",
                                  "(?ifz E ",
                                  "<?ifn S ",
                                  "<?var J?>",
                                  "<?varhtml S?>",
                                  "(?var J?)",
                                  "<?text k ",
                                  "<?foreach L |",
                                  "x",
                                  "<?varhtml W?>",
                                  "<?varhtml X?>",
                                  "\n"};
    fullRuns = false;
    std::mt19937 random(12345);
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(1, 14);
    // Faults of the neutralizing rules that this search finds at all show within the first few
    // thousand rounds (round 15, 199 and 2287 for the one that every seed finds); more rounds only
    // repeat shapes already tried.
    for (int round = 0; round < 10000; ++round) {
        std::string attack;
        for (int n = length(random); n > 0; --n)
            attack += pieces[pick(random)];
        ASSERT_EQ(scriptsRunBy(attack), 1) << "round " << round << ": " << attack;
        ASSERT_EQ(scriptsRunBy(attack, "js x?>"), 1) << "round " << round << ": " << attack;
    }
    fullRuns = true;
}

} // namespace
