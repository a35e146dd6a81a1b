#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

// The terminal program links the library by this name.
TEST(SharedLibraryTest, CarriesItsSoname)
{
    qortest::ProcessResult r = qortest::runCommand(std::string("readelf -d '") + QOR_IPC_SHARED_LIB + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Library soname: [libqoripc.so.1]"), std::string::npos) << r.out;
}

}  // namespace
