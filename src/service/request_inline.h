#pragma once

namespace qoripc {
class JSObject;
}

namespace qorgui {
class Request;
}

namespace qorhtml {

// Makes a request self-contained for a display on another machine: the img sources and style
// url()s of "text" become data URLs of the files they name (relative to "basedir"; "$APPDIR/" to
// "appdir"), and "cssdata" receives the style sheet named by "css" with its url()s inlined ("" without
// one, or when it cannot be read). Files that cannot be read or are no known image stay referenced.
// A request without "text" is left as it is.
void inlineRequestResources(qoripc::JSObject& request);

} // namespace qorhtml

namespace qorgui {

// The same for a request whose "css" and "appdir" come with the display's properties: "text" and
// "cssdata" are its own members.
void inlineRequestResources(Request& request);

} // namespace qorgui
