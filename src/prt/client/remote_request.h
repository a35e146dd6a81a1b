#pragma once

namespace qoripc {
class JSObject;
}

namespace qorprt {

// Makes a print request self-contained for a printer server on another host: the pictures and
// style url()s of "text" become data URLs of the files they name (against "basedir", "$APPDIR/"
// against "appdir"), and "cssdata" receives the style sheet named by "css" with its url()s inlined.
void makeSelfContained(qoripc::JSObject& request);

} // namespace qorprt
