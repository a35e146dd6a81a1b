# Cross build for 32-bit ARM (armhf) with Debian's cross compiler and multiarch
# packages (libfoo-dev:armhf); programs and tests run under qemu-arm, so ctest
# and gtest_discover_tests work on the build machine.
#   cmake -S . -B build/armhf -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/armhf-toolchain.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)

# Libraries and CMake package files of the armhf packages live beside the native
# ones under lib/arm-linux-gnueabihf, which the library architecture selects;
# pkg-config must read the armhf .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# No -L prefix: the armhf C library (libc6:armhf, pulled in by the packages
# above) is installed under /lib/arm-linux-gnueabihf, and the loader must come
# from the same package as the C library it loads. The cross toolchain's older
# copy under /usr/arm-linux-gnueabihf would mix two glibc builds, which crashes
# as soon as a thread starts.
find_program(QOR_QEMU_ARM qemu-arm REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QOR_QEMU_ARM})

# GCC notes every std::pair<long long, ...> passed by value that the 2017 ARM ABI change touched;
# all of this tree is built with one compiler, so the note says nothing here.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
