#pragma once

#include "gui/htmlwidget.h"

#include <string>

namespace qorgui {

// What the dialog's commands ask of the element classes, one function per operation. Each is called
// only for an input that HtmlWidget::element_kind names as that class, or for an object found in the
// dialog's name maps; the class's own file defines it beside the class (htmlwidget_element_kinds.cpp
// holds those whose class has none yet, and they find nothing to do).

// Check boxes and radio buttons (toolkit buttons): the checked state.
bool element_checked(const HtmlWidget::Input* input);
void set_element_checked(HtmlWidget::Input* input, bool checked);

// Menu lists move their selection by a command's method and argument (wrapping at the ends when
// `wrap` is not 0); drop-down choices step theirs "up" or "down".
void menu_navigate(HtmlWidget::Input* menu, const std::string& method, const std::string& argument, int wrap);
void choice_step(HtmlWidget::Input* choice, const std::string& method);

// A PIN entry ends its entry before the application reads the dialog.
void stop_pin(HtmlWidget::Input* pin);

// A named scroll area scrolls "up", "down", "left" or "right" like the document, by sizes relative
// to its own height or width.
void scroll_area_command(HtmlWidget::HtmlScrollArea* area, const std::string& method,
                         const std::string& argument);

// Media: "play", "pause", "rewind" (and "togglesound" for a video); the audio back end's volume
// (0 to 100).
void video_command(HtmlWidget::HtmlVideo* video, const std::string& method);
void audio_command(HtmlWidget::HtmlAudio* audio, const std::string& method);
int audio_volume();
void set_audio_volume(int volume);

} // namespace qorgui
