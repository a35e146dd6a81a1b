#include "viewer.h"

std::string device_path;
std::string config_path;
ViewerConfig viewer_config;
DialogStatistics pc_statistics;
DialogStatistics terminal_statistics;
bool app_mode = false;
std::string app_flash_dir;
std::string app_resource_dir;
std::string terminal_model_id;
std::string display_code;
bool terminal_connected = false;
std::string terminal_address_text;
