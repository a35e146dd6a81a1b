#include "viewer_hooks.h"

#include "viewer/region_view.h"

namespace {

RegionView* regionOf(void* user)
{
    return static_cast<RegionView*>(user);
}

// switching languages loads catalogs from the application's tree, which loose dialogs do not have
int setLanguage(void*, const std::string&)
{
    return -1;
}

std::string getLanguage(void* user)
{
    const RegionView* region = regionOf(user);
    return region ? region->language : std::string();
}

std::string getText(void* user, const std::string& key, const std::string& defaultText)
{
    const RegionView* region = regionOf(user);
    if (!region || !region->catalog.data())
        return defaultText;
    return region->catalog.get2(key, defaultText);
}

} // namespace

qorhtml::ExtContext viewer_hook_table()
{
    qorhtml::ExtContext table{};
    table.version = qorhtml::kExtContextVersion;
    table.user = nullptr;
    table.setLanguage = setLanguage;
    table.getLanguage = getLanguage;
    table.getText = getText;
    return table;
}
