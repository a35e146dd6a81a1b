// Stand-in for the terminal's platform-information library: item `id` reads the decimal value
// of the environment variable QORPI_ITEM_<id>; QORPI_FAIL_<id>=1 makes it fail.

#include "terminal/platforminfo.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The value of QORPI_<kind>_<id>, or NULL when it is not set.
static const char* itemVariable(const char* kind, unsigned id)
{
    char name[40];
    snprintf(name, sizeof name, "QORPI_%s_%u", kind, id);
    return getenv(name);
}

// A decimal number of 32 bits and nothing else; -1 for any other text.
static int parseValue(const char* text, uint32_t* value)
{
    // strtoull alone would take blanks, signs and trailing text
    if (!text || *text < '0' || *text > '9')
        return -1;
    errno = 0;
    char* end = NULL;
    const unsigned long long number = strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || number > UINT32_MAX)
        return -1;
    *value = (uint32_t)number;
    return 0;
}

int platforminfo_get(unsigned id, void* buf, unsigned size, unsigned* len)
{
    const char* fail = itemVariable("FAIL", id);
    uint32_t value = 0;
    if ((fail && strcmp(fail, "1") == 0) || !buf || size < sizeof value ||
        parseValue(itemVariable("ITEM", id), &value) != 0)
        return -1;
    memcpy(buf, &value, sizeof value);
    if (len)
        *len = sizeof value;
    return 0;
}
