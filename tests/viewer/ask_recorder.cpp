/*
 * Writes each call down as a prefixed line in shown, so one comparison checks kind, text and
 * order, while choice takes its replies from the front of answers.
 */
#include "ask_recorder.h"

namespace qortest {

void AskRecorder::alert(const std::string& text)
{
    shown.push_back("alert: " + text);
}

void AskRecorder::message(const std::string& text)
{
    shown.push_back("message: " + text);
}

int AskRecorder::choice(const std::string& text, const std::vector<std::string>& offered)
{
    shown.push_back("choice: " + text);
    buttons.push_back(offered);
    // Recorded first, so an unscripted question still appears in shown.
    if (answers.empty())
        return -1;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

std::vector<std::string> AskRecorder::alerts() const
{
    std::vector<std::string> out;
    for (const std::string& line : shown)
        if (line.rfind("alert: ", 0) == 0)
            out.push_back(line.substr(7));
    return out;
}

} // namespace qortest
