#pragma once

namespace qoripc {
class JSObject;
}

namespace qorhtml {

// Makes a request self-contained for a display on another machine: the img sources and style
// url()s of "text" become data URLs of the files they name (relative to "basedir"; "$APPDIR/" to
// "appdir"), and "cssdata" receives the style sheet named by "css" with its url()s inlined ("" without
// one, or when it cannot be read). Files that cannot be read or are no known image stay referenced.
// A request without "text" is left as it is.
void inlineRequestResources(qoripc::JSObject& request);

} // namespace qorhtml
