#pragma once

#include "common/template/ext_context.h"

// The viewer's hook table for the template pass of a dialog (user pointer: the RegionView of the
// dialog, set by the caller on its copy). Texts come from the region's catalog and language;
// printing, directories and application mode are not offered yet (null slots).
qorhtml::ExtContext viewer_hook_table();
