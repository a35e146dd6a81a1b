#include "common/catalog.h"

#include "common/base/log.h"
#include "common/fs/read_file.h"

#include <mutex>

namespace qorhtml {

namespace {

// Source name that the catalog's log lines carry.
constexpr const char* kLogSource = "src/common/catalog";
// Catalogs are small text files; a larger one is refused instead of filling memory.
constexpr size_t kMaxFileSize = 16 * 1024 * 1024;

// The process-wide table of loaded catalogs. Created on first use and never destroyed, so that
// handles released during static destruction still find it.
struct CatalogTable {
    std::mutex mutex;
    std::map<std::string, CatalogData*> byName;
};

CatalogTable& table()
{
    static CatalogTable* const instance = new CatalogTable;
    return *instance;
}

// Drops one reference; returns the record to free when it was the last. Needs the table mutex.
CatalogData* dropLocked(CatalogTable& t, CatalogData* data)
{
    if (!data || --data->refs > 0)
        return nullptr;
    t.byName.erase(data->name);
    return data;
}

// Attaches a handle (its data pointer `held`) to the catalog of `name`: the one in the table, or
// else `fresh`, which is then published under the name (and set to null). False when neither is
// there. `unused` receives the record the handle let go of when that was its last reference.
bool attach(CatalogTable& t, const std::string& name, CatalogData*& held, CatalogData*& fresh,
            CatalogData*& unused)
{
    std::lock_guard<std::mutex> lock(t.mutex);
    CatalogData* data = nullptr;
    const auto it = t.byName.find(name);
    if (it != t.byName.end()) {
        data = it->second;
    } else if (fresh) {
        data = fresh;
        t.byName[name] = fresh;
        fresh = nullptr;
    }
    if (!data)
        return false;
    // the new reference first: reloading the held name must not free it in between
    ++data->refs;
    unused = dropLocked(t, held);
    held = data;
    return true;
}

} // namespace

Catalog::Catalog()
{
    table();
}

Catalog::Catalog(const Catalog& other)
{
    CatalogTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    data_ = other.data_;
    if (data_)
        ++data_->refs;
}

Catalog& Catalog::operator=(const Catalog& other)
{
    CatalogTable& t = table();
    CatalogData* unused = nullptr;
    {
        // the new reference is taken before the old one is dropped: both may be the same record
        std::lock_guard<std::mutex> lock(t.mutex);
        if (other.data_)
            ++other.data_->refs;
        unused = dropLocked(t, data_);
        data_ = other.data_;
    }
    delete unused;
    return *this;
}

Catalog::~Catalog()
{
    if (data_)
        release();
}

bool Catalog::load(const std::string& fileName)
{
    CatalogTable& t = table();
    CatalogData* unused = nullptr;
    CatalogData* fresh = nullptr;
    bool loaded = attach(t, fileName, data_, fresh, unused);
    if (!loaded) {
        // The file is read and parsed without the lock, which only publishes the result: a large
        // or slow catalog holds up no other handle. Two loaders of one name may both read it; the
        // first to publish wins, and the other's copy goes.
        fresh = new CatalogData;
        fresh->name = fileName;
        if (parse(fileName, fresh->texts))
            loaded = attach(t, fileName, data_, fresh, unused);
        delete fresh;
    }
    delete unused;
    if (!loaded)
        dbgLog(kLogSource, __LINE__, kLogError, "not able to load catalog %s\n", fileName.c_str());
    return loaded;
}

void Catalog::release()
{
    CatalogTable& t = table();
    CatalogData* unused = nullptr;
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        unused = dropLocked(t, data_);
        data_ = nullptr;
    }
    delete unused;
}

const char* Catalog::get(const std::string& key) const
{
    // The texts never change once read, and this handle's reference keeps them alive: no lock.
    if (!data_) {
        dbgLog(kLogSource, __LINE__, kLogError, "get(%s) failed, no catalog loaded\n", key.c_str());
        return "";
    }
    const auto it = data_->texts.find(key);
    if (it == data_->texts.end()) {
        dbgLog(kLogSource, __LINE__, kLogError, "get(%s) failed, text not found\n", key.c_str());
        return "";
    }
    return it->second.c_str();
}

std::string Catalog::get2(const std::string& key, const std::string& def) const
{
    if (!data_) {
        dbgLog(kLogSource, __LINE__, kLogError, "get2(%s) failed, no catalog loaded\n", key.c_str());
        return def;
    }
    const auto it = data_->texts.find(key);
    if (it == data_->texts.end()) {
        dbgLog(kLogSource, __LINE__, kLogError, "get2(%s) failed, text not found\n", key.c_str());
        return def;
    }
    return it->second;
}

bool Catalog::parse(const std::string& fileName, std::map<std::string, std::string>& texts)
{
    texts.clear();
    std::string raw;
    if (!readWholeFile(fileName, raw, kMaxFileSize))
        return false;
    size_t start = 0;
    while (start < raw.size()) {
        size_t end = raw.find('\n', start);
        if (end == std::string::npos)
            end = raw.size();
        std::string line;
        line.reserve(end - start);
        for (size_t i = start; i < end; ++i) {
            if (raw[i] != '\r')
                line.push_back(raw[i] == '\t' ? ' ' : raw[i]);
        }
        start = end + 1;
        const size_t eq = line.find('=');
        // no "=", or nothing after it: not an entry
        if (eq == std::string::npos || eq + 1 == line.size())
            continue;
        texts[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return true;
}

size_t Catalog::loadedCount()
{
    CatalogTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.byName.size();
}

bool isLanguageCode(const std::string& code)
{
    return code.size() == 2 && code[0] >= 'a' && code[0] <= 'z' && code[1] >= 'a' && code[1] <= 'z';
}

} // namespace qorhtml
