/*
 * Fills the members by copying from const references, so the object stays valid after the
 * arguments are gone, and the references its accessors return lead to these copies.
 */
#include "service/callback_data.h"

namespace qorgui {

UICBDataObject::UICBDataObject(int32_t txnId, int32_t result, const std::string& url,
                               const std::map<std::string, std::string>& values,
                               const std::vector<UIErrorEntry>& errorList, const std::string& scriptError,
                               const UIStatistics& statistics)
    : txnId_(txnId), result_(result), url_(url), values_(values), errorList_(errorList),
      scriptError_(scriptError), statistics_(statistics)
{
}

} // namespace qorgui
