#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qoripc {

// A JSON value of seven kinds: the body of every request and reply of the
// system's protocols. A plain value, copied or swapped, never shared. Only the
// field of the current kind is meaningful; changing the kind leaves the other
// scalar fields as they were.
class JSObject {
public:
    // Values of `kind`; integer codes of the system.
    static constexpr int32_t kNull = 0;
    static constexpr int32_t kBool = 1;
    static constexpr int32_t kString = 2;
    static constexpr int32_t kInt = 3;
    static constexpr int32_t kNumber = 4;
    static constexpr int32_t kObject = 5;
    static constexpr int32_t kArray = 6;

    // Nesting of arrays and objects that parse accepts; deeper text fails.
    static constexpr int kMaxDepth = 512;

    // Null, with empty text, members and elements.
    JSObject();
    // Scalars, so that messages are built by assignment: msg("id") = 7.
    // Integers outside the 32-bit range become the number kind.
    JSObject(bool value);
    JSObject(int value);
    JSObject(long value);
    JSObject(long long value);
    JSObject(unsigned value);
    JSObject(unsigned long value);
    JSObject(unsigned long long value);
    JSObject(double value);
    JSObject(const char* value);
    JSObject(const std::string& value);
    JSObject(std::string&& value);

    JSObject(const JSObject& other);
    JSObject(JSObject&& other) noexcept;
    JSObject& operator=(const JSObject& other);
    JSObject& operator=(JSObject&& other) noexcept;
    ~JSObject();

    // Parses a NUL-terminated JSON text into this value (leniently: commas are
    // optional, trailing commas allowed). Characters consumed, white space
    // before and after included, or -1 on malformed text.
    int parse(const char* text);

    // The compact JSON text, members in key order.
    std::string dump() const;
    // Appends the compact JSON text to `out`.
    void dump(std::string& out) const;

    // Typed getters convert between kinds and never fail.
    int32_t getInt() const;
    double getNumber() const;
    bool getBool() const;
    // The text of a string; the JSON text of any other kind.
    std::string getString() const;
    // The text when the kind is string, else null.
    std::string* getStringP();
    const std::string* getStringP() const;
    int32_t getKind() const { return kind; }

    // True when this is an object holding the key.
    bool exists(const char* key) const;
    bool exists(const std::string& key) const { return exists(key.c_str()); }

    // The member of that key; a null value when this is not an object or the
    // key is missing.
    const JSObject& operator()(const char* key) const;
    const JSObject& operator()(const std::string& key) const { return (*this)(key.c_str()); }
    // Makes this an object if it is not one and returns the member of that key,
    // inserting a null member when it is missing.
    JSObject& operator()(const char* key);
    JSObject& operator()(const std::string& key);

    // Makes this an array if it is not one and returns the element, growing the
    // array with nulls up to the index. A negative index returns a scratch null.
    JSObject& operator[](int index);
    // The element; a null value when this is not an array or the index is out of range.
    const JSObject& operator[](int index) const;

    void swap(JSObject& other) noexcept;

    // Appends `text` with the characters JSON needs escaped written as escapes.
    static void escape(std::string& out, const std::string& text);
    // Replaces the escapes of a raw JSON string body in place.
    static void unescape(std::string& text);

    int32_t kind;
    bool boolean;
    std::string text;
    double number;
    int32_t integer;
    std::map<std::string, JSObject> members;
    std::vector<JSObject> elements;
};

} // namespace qoripc

namespace qorhtml {

// Reads a whole JSON file into `value`; true only when the file opened and its
// whole content parsed (white space around the value allowed).
bool readJSON(qoripc::JSObject& value, const std::string& path);

} // namespace qorhtml
