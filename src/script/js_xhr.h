#pragma once

#include "duktape.h"

// XMLHttpRequest for "<?js" programs: the familiar shape (open, setRequestHeader, send,
// responseText, status, readyState, onreadystatechange), but every request runs synchronously
// inside send over qorhtml::HttpClient and carries the application's X-QOR-* headers.
namespace js {

// Installs the global constructor XMLHttpRequest and the five methods of its prototype.
void installXmlHttpRequest(duk_context* ctx);

// Milliseconds the client of every later send may wait to connect and for each read and write,
// all sends of one run together then being limited to twice that (tests shorten it); 0 restores
// the client's own limit for each wait and one minute for the network time of a run.
void setHttpTimeoutMs(int milliseconds);

} // namespace js
