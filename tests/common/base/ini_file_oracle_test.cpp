// Python's configparser as an independent reader and writer of the settings-file syntax.
#include "common/base/ini_file.h"

#include "common/base/string_helpers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Triple = std::tuple<std::string, std::string, std::string>;

using qortest::bytesFromHex;
using qortest::hexBytes;

// Keys are taken as written (no lower-casing), only "=" separates, no interpolation; ';' and '#'
// start comments in configparser, so generated keys avoid them at their start.
constexpr const char* kReader = R"(
import configparser, sys
parser = configparser.RawConfigParser(delimiters=('=',), strict=True)
parser.optionxform = str
parser.read(sys.argv[1], encoding='latin-1')
for section in parser.sections():
    for key, value in parser.items(section):
        print(section.encode('latin-1').hex(), key.encode('latin-1').hex(), value.encode('latin-1').hex())
)";

// Only the line feed is stripped from a line: an empty value leaves a blank at the end, and
// without it the split would give two fields instead of three.
constexpr const char* kWriter = R"(
import configparser, sys
parser = configparser.RawConfigParser(delimiters=('=',))
parser.optionxform = str
for line in sys.stdin:
    section, key, value = (bytes.fromhex(f).decode('latin-1') for f in line.rstrip('\n').split(' '))
    if not parser.has_section(section):
        parser.add_section(section)
    parser.set(section, key, value)
with open(sys.argv[1], 'w', encoding='latin-1') as out:
    parser.write(out)
)";

class Dice {
public:
    explicit Dice(uint32_t seed) : state_(seed) {}
    int below(int n)
    {
        // The shift drops the lowest bits, which repeat after few steps, before the remainder is
        // taken.
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<int>((state_ >> 8) % static_cast<uint32_t>(n));
    }
    // Printable bytes and Latin-1 letters, none of them in `avoid`.
    std::string word(int maxLength, const std::string& avoid)
    {
        std::string out;
        // A refused character does not lower n, so the word has exactly the drawn length of 1 to
        // maxLength. The loop would never end if avoid held every candidate.
        for (int n = 1 + below(maxLength); n > 0;) {
            const char c = static_cast<char>(below(4) == 0 ? 0xC0 + below(32) : 32 + below(95));
            if (avoid.find(c) != std::string::npos)
                continue;
            out += c;
            --n;
        }
        return out;
    }

private:
    uint32_t state_;
};

// Sections, keys and values with the settings file's own characters: blanks inside, "=" and
// brackets in values, ";" and "[" inside keys.
std::set<Triple> generate(uint32_t seed)
{
    Dice dice(seed);
    std::set<Triple> triples;
    // A second value for the same section and key is dropped, since a file keeps one value per key
    // and the expected set would otherwise hold both.
    std::set<std::pair<std::string, std::string>> keys;
    for (int i = 0; i < 400; ++i) {
        // one draw per statement: the order of draws inside one expression is unspecified
        std::string section = "s" + std::to_string(dice.below(12));
        // The leading "s" keeps the name from being empty or DEFAULT, which configparser treats
        // specially. A ']' would end the section header early.
        section += dice.word(6, "]");
        std::string key = qorhtml::trim(dice.word(10, "=#;["));
        key += dice.word(4, "=");
        key = qorhtml::trim(key);
        // The first part of a key avoids these characters, but it may be all blanks and vanish in
        // trim(). The second part may then begin the key with ';' or '[', which a reader would
        // take for a comment or a section header.
        if (key.empty() || key.find_first_of("#;[") == 0)
            continue;
        // One value in eight is empty. The others are trimmed because configparser removes blanks
        // around a value, so they could not come back unchanged.
        std::string value = dice.below(8) == 0 ? std::string() : qorhtml::trim(dice.word(20, ""));
        if (!keys.insert({section, key}).second)
            continue;
        triples.insert({section, key, value});
    }
    return triples;
}

// Lines of three hex fields; an empty value prints as an empty field.
std::set<Triple> readLines(const std::string& text)
{
    std::set<Triple> triples;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        std::vector<std::string> fields;
        qorhtml::split(fields, line, ' ', false);
        // Guarantees three fields, so an empty value at the end of a line can be indexed however
        // the split treats it.
        fields.resize(3);
        triples.insert({bytesFromHex(fields[0]), bytesFromHex(fields[1]), bytesFromHex(fields[2])});
    }
    return triples;
}

TEST(IniFileOracle, ConfigParserReadsWhatSaveWrote)
{
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        const std::set<Triple> triples = generate(seed);
        // A new directory for each seed keeps the entries of the previous one out of the file.
        qortest::TempDir dir;
        IniFile ini(dir.path() + "/ours.ini", 1);
        for (const auto& [section, key, value] : triples)
            ASSERT_TRUE(ini.set(section, key, value)) << "seed " << seed << " key " << key;
        ASSERT_TRUE(ini.save());
        // The reader is strict: a section or key written twice raises an error and shows up as a
        // non-zero status.
        const qortest::ProcessResult result = qortest::runPython(kReader, "", ini.path);
        ASSERT_EQ(result.status, 0) << "seed " << seed;
        EXPECT_EQ(readLines(result.out), triples) << "seed " << seed;
    }
}

TEST(IniFileOracle, ReadsWhatConfigParserWrote)
{
    // These seeds differ from those of the other test, so the two directions are tried on
    // different data.
    for (uint32_t seed = 11; seed <= 15; ++seed) {
        const std::set<Triple> triples = generate(seed);
        std::string input;
        for (const auto& [section, key, value] : triples)
            input += hexBytes(section) + " " + hexBytes(key) + " " + hexBytes(value) + "\n";
        qortest::TempDir dir;
        const std::string path = dir.path() + "/theirs.ini";
        ASSERT_EQ(qortest::runPython(kWriter, input, path).status, 0) << "seed " << seed;
        const IniFile ini(path);
        EXPECT_EQ(ini.errorLine, 0) << "seed " << seed << ":\n" << qortest::readFile(path).substr(0, 300);
        std::set<Triple> read;
        for (const auto& [section, body] : ini.sections) {
            std::map<std::string, std::string> values;
            ini.getSection(section, values);
            for (const auto& [key, value] : values) {
                // configparser writes blanks around "=", so the key is trimmed before comparing.
                // The value is not, which requires getSection() to return it without the blank.
                read.insert({section, qorhtml::trim(key), value});
                // Single lookup must agree with the section listing; the default "missing" makes a
                // key that get() can't find visible.
                EXPECT_EQ(ini.get(section, qorhtml::trim(key), "missing"), value) << "seed " << seed;
            }
        }
        // Comparing whole sets finds lost entries as well as invented ones.
        EXPECT_EQ(read, triples) << "seed " << seed;
    }
}

} // namespace
