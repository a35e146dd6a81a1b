/*
 * Holds the process-wide key injection flag, which starts out false.
 */
#include "gui/widgets/key_injection.h"

namespace qorgui {

bool key_injection_active = false;

} // namespace qorgui
