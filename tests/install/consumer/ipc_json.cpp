// ipc_json: built with `pkg-config --cflags --libs qoripc` alone; prints a JSON text read back.
#include "ipc/json.h"

#include <cstdio>

int main()
{
    qoripc::JSObject value;
    if (value.parse("{\"b\": [1, 2], \"a\": \"x\"}") < 0)
        return 1;
    std::printf("%s\n", value.dump().c_str());
    return 0;
}
