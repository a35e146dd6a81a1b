#pragma once

#include <string>
#include <vector>

namespace panelscope {

// How the viewer's plain logic talks to the user: alerts, messages and questions. The desktop
// program puts the toolkit's boxes behind it; tests put a recorder with scripted answers.
class Ask {
public:
    virtual ~Ask();
    // A warning box with an OK button.
    virtual void alert(const std::string& text) = 0;
    // An information box with an OK button.
    virtual void message(const std::string& text) = 0;
    // A question with its buttons in order; the index of the button chosen, -1 when the box was
    // closed without an answer.
    virtual int choice(const std::string& text, const std::vector<std::string>& buttons) = 0;
};

// Writes alerts and messages to standard error and answers every question as closed: what the
// viewer's logic meets before the program has installed its own boxes.
class StderrAsk : public Ask {
public:
    void alert(const std::string& text) override;
    void message(const std::string& text) override;
    int choice(const std::string& text, const std::vector<std::string>& buttons) override;
};

// The process-wide Ask (a StderrAsk until set_viewer_ask installs another).
Ask& viewer_ask();
// Installs `ask` (not owned; it must outlive its use); null goes back to the StderrAsk.
void set_viewer_ask(Ask* ask);

// An alert or a message whose text is formatted printf-style.
void alert_format(Ask& ask, const char* format, ...) __attribute__((format(printf, 2, 3)));
void message_format(Ask& ask, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace panelscope
