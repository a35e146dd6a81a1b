// qorcheck: a short self-check of what is built, used as the project's main job
// until the engine can render a dialog.
#include "common/version.h"

#include <cstdio>

int main()
{
    std::printf("qor libraries %s: built\n", qorhtml::libraryVersion());
    return 0;
}
