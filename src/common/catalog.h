#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace qorhtml {

// One loaded catalog file, shared by every handle attached to it.
struct CatalogData {
    std::string name;                         // the file path as given to load
    std::map<std::string, std::string> texts; // key to display text
    int32_t refs = 0;                         // handles attached; guarded by the table mutex
};

// A handle to a text catalog: a ".ctlg" file of "key=text" lines, read once per process and shared
// by all handles that load the same name, in any thread; freed when the last one lets go.
class Catalog {
public:
    // An empty handle.
    Catalog();
    // Shares the other handle's catalog.
    Catalog(const Catalog& other);
    // Lets go of this handle's catalog and shares the other handle's.
    Catalog& operator=(const Catalog& other);
    ~Catalog();

    // Attaches to the catalog of that file name, reading the file only when no handle holds it.
    // False (logged, the handle unchanged) when the file cannot be read.
    bool load(const std::string& fileName);
    // Lets go of the catalog; the handle becomes empty.
    void release();
    // The text for `key`, "" when missing or when no catalog is attached (both logged). Valid while
    // this handle holds the catalog.
    const char* get(const std::string& key) const;
    // A copy of the text for `key`, or of `def` (logged) when there is none.
    std::string get2(const std::string& key, const std::string& def) const;

    // Reads a catalog file into `texts` (emptied first); false when it cannot be read.
    static bool parse(const std::string& fileName, std::map<std::string, std::string>& texts);

    // The catalog this handle holds, or null.
    const CatalogData* data() const { return data_; }
    // The number of catalogs that handles hold, process-wide.
    static size_t loadedCount();

private:
    CatalogData* data_ = nullptr;
};

// Whether `code` names a language whose catalog is "<code>.ctlg": exactly two letters 'a' to 'z'.
bool isLanguageCode(const std::string& code);

} // namespace qorhtml
