// An input plugin library for the tests, loaded from a temporary folder. Its start reports the
// argument in its message; the third poll after a start delivers "4711"; its end frees the handle
// (so a missing end shows as a leak). Built once more without input_poll (TEST_PLUGIN_NO_POLL).
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Counts {
    int starts = 0, polls = 0, ends = 0;
};
Counts counts;

struct Handle {
    int polls = 0;
};

char* copy(const std::string& text)
{
    return strdup(text.c_str());
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void* input_start(const char* argument, char** message)
{
    ++counts.starts;
    *message = copy(std::string("started with ") + argument);
    return new Handle;
}

#ifndef TEST_PLUGIN_NO_POLL
__attribute__((visibility("default"))) char* input_poll(void* handle)
{
    ++counts.polls;
    auto* h = static_cast<Handle*>(handle);
    return ++h->polls == 3 ? copy("4711") : nullptr;
}
#endif

__attribute__((visibility("default"))) void input_end(void* handle)
{
    ++counts.ends;
    delete static_cast<Handle*>(handle);
}

// For the tests (found with dlopen of the loaded file and RTLD_NOLOAD): starts, polls and ends.
__attribute__((visibility("default"))) void test_plugin_counts(int* out)
{
    out[0] = counts.starts;
    out[1] = counts.polls;
    out[2] = counts.ends;
}
}
