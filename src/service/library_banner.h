#pragma once

namespace qorgui {

// "libqorgui <version> <build date> <build time>", as the start-up log line shows it.
const char* libraryBanner();

} // namespace qorgui
