#pragma once

#include "service/request.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace qorgui {

class UIProperties;
struct UIRegion;

// The requests of the remote GUI protocol, one builder per kind. A request travels as the compact
// JSON text of the object (members in byte order of their names) in a frame of type 0x16475549.

// Reply frames longer than this many payload bytes are not read.
constexpr int kMaxReplyBytes = 0x200000;

using RequestValues = std::map<std::string, std::string>;

// The property members of "form" and "html2png" requests, written as a request's text has them
// (UIProperties::requestMembers keeps them with the properties).
std::shared_ptr<const PropertyMembers> propertyMembers(const UIProperties& properties);

// "form": one page of a dialog in a region, with the display's property members.
Request formRequest(const std::string& head, const std::string& text, int region,
                    const UIProperties& properties, const std::string& basedir, const RequestValues& values);
// "cancel": ends the open dialog of a region; region_path from the properties when they have one.
qoripc::JSObject cancelRequest(int region, const UIProperties* properties);
// "layout", or "atomic_layout" when oldRegions is not null: the regions of a display.
qoripc::JSObject layoutRequest(const UIRegion* regions, int count, const UIRegion* oldRegions, int oldCount,
                               const UIProperties& properties);
// "info": what terminal the display belongs to.
qoripc::JSObject infoRequest();
// "html2png": a page rendered to a width x height PNG; no region.
Request html2pngRequest(int width, int height, const std::string& head, const std::string& text,
                        const UIProperties& properties, const std::string& basedir,
                        const RequestValues& values);

// The number a reply carries: a bare number, else a numeric "result" (truncated to an integer).
std::optional<int> replyNumber(const qoripc::JSObject& reply);
// The result of a reply: its number, else -15.
int replyResult(const qoripc::JSObject& reply);

// A member of a request or reply read as text: a string as it is, a missing member as "", any
// other value as its JSON text.
std::string memberText(const qoripc::JSObject& member);

} // namespace qorgui
