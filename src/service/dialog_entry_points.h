#pragma once

#include "service/callback_data.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qorgui {

class UIProperties;
struct UIMenuEntry;

// A caller's poll while uiInvoke waits: true to go on waiting.
using UIPoll = bool (*)(void* userData);

// A caller's poll while a template dialog is waited for: non-zero to go on waiting.
using UITemplatePoll = int (*)(int pollData);

// An input form from a template: every input with a type other than timeout and idletimeout is
// named "in0", "in1", ... in order (an "action" of "return 0" added where it has none), and values
// pre-fill them in that order. The transaction id; -21, -6 when the template is not loaded, or the
// codes of invokeAsync.
int uiInputAsync(int display, int region, const std::string& templateName,
                 const std::vector<std::string>& values, const std::string& insertText, UICB callback,
                 void* userData);

// A dialog from a template with an inserted text. The transaction id; -21, -6, or the codes of
// invokeAsync.
int uiInvokeTemplateAsync(int display, int region, const std::map<std::string, std::string>& values,
                          const std::string& templateName, const std::string& insertText, UICB callback,
                          void* userData);

// The same, waited for: with a poll in 200 ms steps, cancelled when the poll says 0. The dialog's
// result (its values are dropped); -21, -6, or the codes of invokeAsync and of waiting.
int uiInvokeTemplate(int display, int region, const std::string& templateName, const std::string& insertText,
                     UITemplatePoll poll, int pollData);

// A dialog from a page file (resource directory, else default directory). The transaction id; -21,
// -6 for an empty URL, -7 outside the restricted directory, -6 or -17 when the page is in neither
// directory (after the not-found message was shown and a pause of 5 s), or the codes of invokeAsync.
int uiInvokeURLAsync(int display, int region, const std::map<std::string, std::string>& values,
                     const std::string& url, UICB callback, void* userData);

// Shows an HTML text as a dialog in a region and waits for it to end: its result, or -21 for a
// display out of range.
int uiDisplay(int display, int region, const std::string& text);

// Shows a dialog and waits for its result; values go in and receive the dialog's. With a poll,
// waits in 200 ms steps and cancels the dialog when the poll says stop. -21 for a display out of
// range.
int uiInvoke(int display, int region, std::map<std::string, std::string>& values, const std::string& text,
             UIPoll poll, void* userData);

// Reads the template name + ".tmpl" (resource directory first) into page with its inserts
// expanded, and its directory into basedir. False when the first candidate lies outside the
// restricted directory, or when neither candidate can be read: then, after the not-found message
// has been shown in the region and its dialog ended, the calling thread pauses 5 seconds.
bool loadTemplate(int display, int region, const std::shared_ptr<UIProperties>& properties, std::string& page,
                  const std::string& name, std::string& basedir, const std::string& insertText,
                  const UIMenuEntry* menu, int count, int selected);

// Shows a not-found message as a dialog in the region, waits for it to end, then pauses 5 s.
void showNotFound(int display, int region, const std::string& message);

} // namespace qorgui
