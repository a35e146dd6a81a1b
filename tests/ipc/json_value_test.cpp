/*
 * Checks a JSON value through its public face: the text it prints, its conversions to int, double,
 * bool and string, the operators that build or search a tree, and reading from a file. Expected
 * results are mostly given as printed text, because the printed form shows kind, nesting and
 * member order in one comparison. The scalar print table constructs its values directly, so the
 * parser plays no part there; the getter table goes through the parser first.
 */
#include "ipc/json.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using qoripc::JSObject;

namespace {

// Drops the count that parse returns, so a malformed text would yield a partly built value instead
// of a failure. Use it with well-formed text.
JSObject parsed(const char* text)
{
    JSObject v;
    v.parse(text);
    return v;
}

TEST(JsonDump, Scalars)
{
    struct Case {
        JSObject value;
        const char* want;
    };
    const Case cases[] = {
        {JSObject(), "null"},
        {JSObject(true), "true"},
        {JSObject(false), "false"},
        {JSObject(-7), "-7"},
        {JSObject(2.5), "2.5"},
        {JSObject(1.0 / 3), "0.3333333333333333"},
        {JSObject(1e100), "1e+100"},
        {JSObject(3000000000LL), "3000000000"},
        {JSObject(4000000000u), "4000000000"},
        // JSON has no infinity or NaN
        {JSObject(std::numeric_limits<double>::infinity()), "null"},
        {JSObject(std::nan("")), "null"},
        {JSObject("a\"b\\c/d\xC3\xA9"), "\"a\\\"b\\\\c/d\xC3\xA9\""},
        {JSObject("\b\t\n\f\r"), "\"\\b\\t\\n\\f\\r\""},
        {JSObject(std::string("\0"
                              "5\x1f\x7f",
                              4)),
         "\"\\u00005\\u001f\x7f\""},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(cases[i].value.dump(), cases[i].want) << "case " << i;

    // A kind outside the known ones prints as nothing at all, not as null.
    JSObject bogus;
    bogus.kind = 9;
    EXPECT_EQ(bogus.dump(), "");
}

TEST(JsonDump, AppendsAndRoundTripsControlBytes)
{
    std::string out = "x";
    JSObject(1).dump(out);
    EXPECT_EQ(out, "x1");

    std::string escaped = "<";
    JSObject::escape(escaped, "a\"\x01/");
    EXPECT_EQ(escaped, "<a\\\"\\u0001/");

    // a NUL, also one followed by a digit, comes back unchanged; a long text
    // with escapes everywhere too
    std::string raw("\0"
                    "7\x01z",
                    4);
    std::string longRaw;
    // The pattern holds 8 bytes, so the modulo never picks its terminator. 3000 is 375 full
    // rounds, so the two-byte character at the end is not cut in half.
    for (int i = 0; i < 3000; ++i)
        longRaw += "ab\"\x02\n\\\xC3\xA9"[i % 8];
    for (const std::string& text : {raw, longRaw}) {
        // parse reports how much it consumed. Equality with the printed size proves that no raw
        // NUL ended the C string early and that nothing was left over.
        std::string printed = JSObject(text).dump();
        JSObject back;
        ASSERT_EQ(back.parse(printed.c_str()), static_cast<int>(printed.size()));
        EXPECT_EQ(back.text, text);

        // The same bytes now serve as a member key, which must be escaped and read back like a
        // value. The second key shows that the odd one does not disturb its neighbour.
        JSObject keyed;
        keyed(text) = 1;
        keyed("b") = 2;
        JSObject keyedBack;
        std::string keyedText = keyed.dump();
        ASSERT_EQ(keyedBack.parse(keyedText.c_str()), static_cast<int>(keyedText.size()));
        EXPECT_EQ(keyedBack(text).getInt(), 1);
        EXPECT_EQ(keyedBack("b").getInt(), 2);
    }
}

TEST(JsonGetters, Table)
{
    struct Case {
        const char* json;
        int32_t i;
        double d;
        bool b;
        const char* s;
    };
    // Strings convert by their leading number, so " 7x" gives 7, while "TRUE" is true as a bool
    // although its number is 0. Arrays and objects count as 0 and false, and getString prints
    // them.
    const Case cases[] = {
        {"null", 0, 0, false, "null"},
        {"true", 1, 1, true, "true"},
        {"false", 0, 0, false, "false"},
        {"42", 42, 42, true, "42"},
        {"0", 0, 0, false, "0"},
        {"-2.7", -2, -2.7, true, "-2.7"},
        {"0.0", 0, 0, false, "0"},
        // beyond the 32-bit range getInt saturates
        {"1e12", INT32_MAX, 1e12, true, "1000000000000"},
        {"-1e12", INT32_MIN, -1e12, true, "-1000000000000"},
        {"\"42\"", 42, 42, true, "42"},
        {"\" 7x\"", 7, 7, true, " 7x"},
        {"\"2.5\"", 2, 2.5, true, "2.5"},
        {"\"TRUE\"", 0, 0, true, "TRUE"},
        {"\"abc\"", 0, 0, false, "abc"},
        {"\"0\"", 0, 0, false, "0"},
        {"\"99999999999\"", INT32_MAX, 99999999999.0, true, "99999999999"},
        {"\"-99999999999\"", INT32_MIN, -99999999999.0, true, "-99999999999"},
        {"[1]", 0, 0, false, "[1]"},
        {"{\"a\":1}", 0, 0, false, "{\"a\":1}"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        JSObject v = parsed(c.json);
        EXPECT_EQ(v.getInt(), c.i) << "case " << i;
        EXPECT_DOUBLE_EQ(v.getNumber(), c.d) << "case " << i;
        EXPECT_EQ(v.getBool(), c.b) << "case " << i;
        EXPECT_EQ(v.getString(), c.s) << "case " << i;
    }

    // NaN counts as true and has no integer value
    JSObject nan = std::nan("");
    EXPECT_TRUE(nan.getBool());
    EXPECT_EQ(nan.getInt(), 0);
    EXPECT_TRUE(JSObject("nan").getBool());
}

TEST(JsonAccess, BuildingAMessage)
{
    JSObject msg;
    msg("cmd") = "form";
    msg("id") = 17;
    // Indexing a fresh member at 1 makes it an array of two, with element 0 null until the later
    // line fills it.
    msg(std::string("args"))[1]("url") = "a.html";
    msg("args")[0] = true;
    EXPECT_EQ(msg.dump(), "{\"args\":[true,{\"url\":\"a.html\"}],\"cmd\":\"form\",\"id\":17}");

    // The const reference selects the lookups that cannot insert, so a missing name, a wrong kind
    // or an index out of range yields null and leaves the message as it was.
    const JSObject& in = msg;
    EXPECT_EQ(in("args")[1]("url").getString(), "a.html");
    EXPECT_TRUE(in.exists("cmd"));
    EXPECT_FALSE(in.exists("nope"));
    EXPECT_EQ(in("nope").getKind(), JSObject::kNull);
    EXPECT_EQ(in("cmd")("x").getKind(), JSObject::kNull);
    EXPECT_EQ(in("args")[5].getKind(), JSObject::kNull);
    EXPECT_EQ(in("args")[-1].getKind(), JSObject::kNull);
    EXPECT_FALSE(in("args").exists("0"));
}

TEST(JsonAccess, IndexGrowsAndConverts)
{
    JSObject v;
    // Merely naming index 3 grows the value to four elements; no assignment is needed.
    v[3];
    EXPECT_EQ(v.dump(), "[null,null,null,null]");

    // a negative index hands out a scratch null that writes cannot disturb
    v[-1] = 5;
    EXPECT_EQ(v[-1].getKind(), JSObject::kNull);
    EXPECT_EQ(v.elements.size(), 4u);

    v("k") = 1; // an array becomes an object, losing its elements
    EXPECT_EQ(v.dump(), "{\"k\":1}");
    v[0] = 2; // and back, losing its members
    EXPECT_EQ(v.dump(), "[2]");
}

TEST(JsonAccess, CopySwapAndStringPointer)
{
    JSObject a = parsed("{\"x\":[1,{\"y\":\"z\"}]}");
    JSObject b = a;
    b("x")[1]("y") = "changed";
    EXPECT_EQ(a.dump(), "{\"x\":[1,{\"y\":\"z\"}]}");

    JSObject c = 3;
    c.swap(b);
    EXPECT_EQ(c("x")[1]("y").getString(), "changed");
    EXPECT_EQ(b.getInt(), 3);

    // assigning a value its own member
    a = a("x");
    EXPECT_EQ(a.dump(), "[1,{\"y\":\"z\"}]");
    // The source lives inside the target, so the assignment must take it out before the old
    // elements are destroyed.
    a = std::move(a[1]);
    EXPECT_EQ(a.dump(), "{\"y\":\"z\"}");

    ASSERT_NE(a("y").getStringP(), nullptr);
    a("y").getStringP()->append("!");
    EXPECT_EQ(a.dump(), "{\"y\":\"z!\"}");
    EXPECT_EQ(a.getStringP(), nullptr);
}

TEST(JsonReadFile, Table)
{
    struct Case {
        std::string content;
        bool ok;
        const char* dump;
    };
    // Text behind the value other than white space, a NUL included, makes the read fail but keeps
    // the value. The last two contents are 5002 and 8192 bytes with their quotes.
    const Case cases[] = {
        {" {\"a\":[1,2]}\n", true, "{\"a\":[1,2]}"},
        {"", true, "null"},
        {"[1] x", false, "[1]"},
        // a failed parse keeps what it built, the element it was parsing included
        {"[1", false, "[1,null]"},
        {std::string("[1]\0", 4), false, "[1]"},
        // longer than one read chunk, and exactly two of them
        {"\"" + std::string(5000, 'a') + "\"", true, nullptr},
        {"\"" + std::string(8190, 'b') + "\"", true, nullptr},
    };
    qortest::TempDir dir;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        std::string path = dir.write("f" + std::to_string(i) + ".json", c.content);
        // Starting from an old member shows that reading replaces the value: the empty file must
        // leave null, not {"old":1}.
        JSObject v = parsed("{\"old\":1}");
        EXPECT_EQ(qorhtml::readJSON(v, path), c.ok) << "case " << i;
        if (c.dump)
            EXPECT_EQ(v.dump(), c.dump) << "case " << i;
        else
            EXPECT_EQ(v.text.size(), c.content.size() - 2) << "case " << i;
    }

    JSObject v = parsed("[1]");
    EXPECT_FALSE(qorhtml::readJSON(v, dir.path() + "/missing.json"));
    EXPECT_EQ(v.dump(), "null");
}

} // namespace
