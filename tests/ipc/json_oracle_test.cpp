/*
 * Cross-checks the JSON writer and parser of JSObject against Python's json module, one direction
 * per test. In the first, Generator builds documents, dump() writes them one per line, and Python
 * parses each and prints its canonical form. In the second, Python writes documents, each followed
 * by its canonical form, and parse() reads them back. Both tests compare canonical lines rather
 * than JSON text, so differences in spacing, escaping or number spelling do not matter, only the
 * value. The Python canon and the C++ canon must therefore be changed together.
 */
#include "ipc/json.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using qoripc::JSObject;

// Python's json module as the outside reader and writer. Both sides describe a
// value in one canonical line: n, t, f; numbers as d and "%.17g"; strings as s
// and the hex of their UTF-8 bytes; members in byte order of their keys.

namespace {

// The checks for True and False come before the number check because a Python bool is also an int
// and would otherwise print as d1 or d0. Object keys pass through canon as well, which gives them
// the same s and hex form as string values.
const char* kCanonicalPy = R"(
def canon(v):
    if v is None: return 'n'
    if v is True: return 't'
    if v is False: return 'f'
    if isinstance(v, (int, float)): return 'd' + ('%.17g' % float(v))
    if isinstance(v, str): return 's' + v.encode('utf-8').hex()
    if isinstance(v, list): return '[' + ''.join(canon(x) + ';' for x in v) + ']'
    items = sorted(v.items(), key=lambda kv: kv[0].encode('utf-8'))
    return '{' + ''.join(canon(k) + ':' + canon(x) + ';' for k, x in items) + '}'
)";

// Appends to out, so nested values build one string through recursion. Members are written in the
// order the container yields them, with no sorting here; that order has to be the byte order of
// the keys, which the Python side gets by sorting.
void canon(const JSObject& v, std::string& out)
{
    char buf[40];
    switch (v.getKind()) {
    case JSObject::kNull:
        out += 'n';
        break;
    case JSObject::kBool:
        out += v.boolean ? 't' : 'f';
        break;
    case JSObject::kInt:
    case JSObject::kNumber:
        // Integers and doubles share one form, as Python's float(v) does, so 1 and 1.0 both give
        // d1. Seventeen significant digits tell any two different doubles apart. The longest
        // finite output, with sign, point and a three-digit exponent, is 25 characters and fits
        // buf.
        std::snprintf(buf, sizeof buf, "d%.17g", v.getNumber());
        out += buf;
        break;
    case JSObject::kString:
        out += 's';
        out += qortest::hexBytes(v.text);
        break;
    case JSObject::kArray:
        out += '[';
        for (const JSObject& e : v.elements) {
            canon(e, out);
            out += ';';
        }
        out += ']';
        break;
    case JSObject::kObject:
        out += '{';
        for (const auto& [key, member] : v.members) {
            out += 's';
            out += qortest::hexBytes(key);
            out += ':';
            canon(member, out);
            out += ';';
        }
        out += '}';
        break;
    }
}

std::string canon(const JSObject& v)
{
    std::string out;
    canon(v, out);
    return out;
}

// Deterministic documents: nesting, every escape, multi-byte UTF-8 and numbers
// at the edges of the 32-bit range.
class Generator {
public:
    JSObject value(int depth)
    {
        // At depth 0 only picks 0 to 5, the scalars, remain, which ends the recursion. Above that,
        // 6 and 7 give an object and 8 an array.
        unsigned pick = rng_() % (depth > 0 ? 9 : 6);
        switch (pick) {
        case 0:
            return JSObject();
        case 1:
            return JSObject(rng_() % 2 == 0);
        case 2:
            return integer();
        case 3:
            return real();
        case 4:
        case 5:
            return JSObject(text());
        case 6:
        case 7: {
            JSObject o;
            // Set explicitly because the loop may run zero times, and the document must then still
            // be an empty object.
            o.kind = JSObject::kObject;
            for (unsigned n = rng_() % 5; n > 0; --n)
                o(text()) = value(depth - 1);
            return o;
        }
        default: {
            JSObject a;
            a.kind = JSObject::kArray;
            for (unsigned n = rng_() % 5; n > 0; --n)
                a.elements.push_back(value(depth - 1));
            return a;
        }
        }
    }

private:
    JSObject integer()
    {
        static const long long kEdges[] = {INT32_MAX,    INT32_MIN,     0,        -1,
                                           2147483648LL, -2147483649LL, 1LL << 53};
        if (rng_() % 2)
            return JSObject(kEdges[rng_() % 7]);
        // The cast spreads the 32 random bits over the whole int32_t range, negative values
        // included.
        return JSObject(static_cast<int32_t>(rng_()));
    }

    // at most 15 significant digits, so the 16 printed digits give the same double
    JSObject real()
    {
        static const double kScale[] = {1, 10, 1e3, 1e6, 1e-3, 1e-12, 1e12, 1e20};
        long long mantissa = static_cast<long long>(rng_() % 2000000000) - 1000000000;
        if (mantissa == 0)
            mantissa = 5;
        double scale = kScale[rng_() % 8];
        // A scale below 1 is applied as a division by its inverse: mantissa 1500 with scale 1e-3
        // becomes 1500 / 1000 = 1.5.
        return JSObject(scale >= 1 ? mantissa * scale : mantissa / (1 / scale));
    }

    std::string text()
    {
        static const char* kFragments[] = {"a",
                                           "Z",
                                           " ",
                                           "\"",
                                           "\\",
                                           "/",
                                           "\b",
                                           "\f",
                                           "\n",
                                           "\r",
                                           "\t",
                                           "" /* NUL */,
                                           "\x01",
                                           "\x1f",
                                           "\x7f",
                                           "\xC3\xA9",
                                           "\xE2\x82\xAC",
                                           "\xF0\x9F\x98\x80",
                                           "\xE2\x80\xA8",
                                           "\xEF\xBF\xBF",
                                           "0"};
        std::string s;
        for (unsigned n = rng_() % 8; n > 0; --n) {
            // Entry 11 stands for the NUL byte, which is appended as a char because appending a C
            // string stops at its first NUL. Inserting or removing fragments before it means
            // changing the 11 below.
            unsigned k = rng_() % (sizeof kFragments / sizeof kFragments[0]);
            if (k == 11)
                s += '\0';
            else
                s += kFragments[k];
        }
        return s;
    }

    // The fixed seed and plain remainders, instead of the library's distributions, give the same
    // documents on every run and with every standard library.
    std::mt19937 rng_{20260101};
};

TEST(JsonOracle, PythonReadsOurDump)
{
    Generator gen;
    std::vector<JSObject> docs;
    std::string input;
    for (int i = 0; i < 300; ++i) {
        docs.push_back(gen.value(i % 7));
        input += docs.back().dump() + "\n";
    }
    // one deeply nested document
    JSObject deep = 1;
    for (int i = 0; i < 300; ++i) {
        JSObject outer;
        // Each pass wraps the value in an object member and an array index, so 300 passes nest
        // about 600 levels.
        outer(i % 2 ? "k" : "\xC3\xA9")[1] = std::move(deep);
        deep = std::move(outer);
    }
    docs.push_back(deep);
    input += deep.dump() + "\n";

    // Splitting on '\n' alone matters: splitlines() would also break at U+2028, which is among the
    // fragments. The [:-1] drops the empty piece after the last newline. The recursion limit is
    // raised because canon uses two Python frames per level, its own and the generator's, which
    // exceeds the default of 1000 for the deep document.
    std::string script = std::string(kCanonicalPy) + R"(
import json, sys
sys.setrecursionlimit(10000)
for line in sys.stdin.buffer.read().decode('utf-8').split('\n')[:-1]:
    print(canon(json.loads(line)))
)";
    qortest::ProcessResult r = qortest::runPython(script, input);
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> got = qortest::splitLines(r.out);
    ASSERT_EQ(got.size(), docs.size());
    for (size_t i = 0; i < docs.size(); ++i)
        EXPECT_EQ(got[i], canon(docs[i])) << "document " << i << ": " << docs[i].dump();
}

TEST(JsonOracle, WeReadPythonDump)
{
    // Even documents escape non-ASCII characters, so U+1F600 arrives as a surrogate pair, while
    // odd ones carry raw UTF-8. Every fifth is indented, and its line breaks become spaces to keep
    // one document per line; newlines inside strings are already escaped and stay intact.
    std::string script = std::string(kCanonicalPy) + R"(
import json, random, sys
sys.setrecursionlimit(10000)
rng = random.Random(7)
fragments = ['a', 'Z', ' ', '"', '\\', '/', '\b', '\f', '\n', '\r', '\t', '\0', '\x01', '\x1f', '\x7f',
          '\u00e9', '\u20ac', '\U0001F600', '\u2028', '\uffff', '0']
numbers = [2**31 - 1, -2**31, 2**31, -2**31 - 1, 0, -1, 2**53 + 1, 2**63 + 5, 10**30,
           1e308, 5e-324, 0.1, -2.5e-7, 123456.789]
def text():
    return ''.join(rng.choice(fragments) for _ in range(rng.randrange(8)))
def number():
    k = rng.randrange(4)
    if k == 0: return rng.choice(numbers)
    if k == 1: return rng.randrange(-2**31, 2**31)
    if k == 2: return rng.uniform(-1e6, 1e6)
    return rng.uniform(-1, 1) * 10.0 ** rng.randrange(-300, 300)
def value(depth):
    k = rng.randrange(9 if depth > 0 else 6)
    if k == 0: return None
    if k == 1: return rng.random() < 0.5
    if k in (2, 3): return number()
    if k in (4, 5): return text()
    if k in (6, 7): return {text(): value(depth - 1) for _ in range(rng.randrange(5))}
    return [value(depth - 1) for _ in range(rng.randrange(5))]
docs = [value(i % 7) for i in range(300)]
deep = 1
for i in range(300):
    deep = [deep] if i % 2 else {'k': deep}
docs.append(deep)
out = []
for i, d in enumerate(docs):
    out.append(json.dumps(d, ensure_ascii=(i % 2 == 0), indent=(2 if i % 5 == 0 else None)).replace('\n', ' '))
    out.append(canon(d))
sys.stdout.buffer.write(('\n'.join(out) + '\n').encode('utf-8'))
)";
    qortest::ProcessResult r = qortest::runPython(script);
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> got = qortest::splitLines(r.out);
    // 300 random documents and the deep one, at two lines each, make 602.
    ASSERT_EQ(got.size(), 602u);
    for (size_t i = 0; i + 1 < got.size(); i += 2) {
        JSObject v;
        // The return value must equal the line's length, so a parse that stops early fails even
        // when the value looks right.
        EXPECT_EQ(v.parse(got[i].c_str()), static_cast<int>(got[i].size())) << "document " << i / 2;
        EXPECT_EQ(canon(v), got[i + 1]) << "document " << i / 2 << ": " << got[i];
    }
}

} // namespace
