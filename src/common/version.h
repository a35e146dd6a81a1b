#pragma once

namespace qorhtml {

// Version of the libraries as "major.minor.patch".
const char* libraryVersion();

} // namespace qorhtml
