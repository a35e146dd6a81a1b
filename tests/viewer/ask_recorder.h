#pragma once

#include "viewer/files/ask.h"

#include <deque>
#include <string>
#include <vector>

namespace qortest {

// An Ask that writes down what the viewer shows ("alert: ...", "message: ...", "choice: ...") and
// answers questions from a script; a question beyond the script counts as closed (-1).
class AskRecorder : public panelscope::Ask {
public:
    void alert(const std::string& text) override;
    void message(const std::string& text) override;
    int choice(const std::string& text, const std::vector<std::string>& buttons) override;

    // The alerts only, in order.
    std::vector<std::string> alerts() const;

    std::vector<std::string> shown;
    std::deque<int> answers;
    std::vector<std::vector<std::string>> buttons; // the buttons of each question
};

} // namespace qortest
