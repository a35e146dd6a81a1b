#pragma once

#include <string>

// File/Load Application: asks for a manifest ("Load App", starting in the "default_dir" setting)
// and loads it.
void load_application();

// Runs the application of the manifest at `path` in region 0: application mode on (also when the
// load then fails, with the title suffix), the manifest's directory remembered as "default_dir",
// the manifest read, region 0 chosen and emptied, the application's directories found, the
// dialogs' style sheet made app.css of its resource directory (locally and on the terminal), region
// 0's values seeded with its identity and configuration, and its desktop dialog shown. Every
// failure is one alert and ends the command.
void load_application(const std::string& path);
