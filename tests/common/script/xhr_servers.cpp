/*
 * Runs two kinds of local server as child processes: an nginx with fixed answers on two ports, and
 * a Python script on one port that needs the h11 module. Both check their prerequisites first,
 * then try up to three times with freshly picked ports, and put the server's output into the
 * reason when every attempt fails. Their url() methods use the ports of the latest attempt, so
 * start() has to succeed before a test asks for an address.
 */
#include "xhr_servers.h"

#include <sys/stat.h>
#include <unistd.h>

namespace qortest {

namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";
constexpr const char* kPython = "/usr/bin/python3";

} // namespace

// The modes are set explicitly because the umask or the temporary folder's defaults could keep the
// workers out.
void XhrNginx::addFile(const std::string& name, const std::string& content) const
{
    const std::string path = dir_.write("www/" + name, content);
    // readable by the unprivileged workers
    ::chmod((dir_.path() + "/www").c_str(), 0755);
    ::chmod(path.c_str(), 0644);
}

std::string XhrNginx::url(const std::string& path, bool second) const
{
    return "http://127.0.0.1:" + std::to_string(second ? port2_ : port1_) + path;
}

std::string XhrNginx::accessLog() const
{
    return readFile(dir_.path() + "/access.log");
}

// The first file goes in before the launch, since writing it also sets the mode of the www folder.
bool XhrNginx::start(std::string& why)
{
    if (::access(kNginx, X_OK) != 0) {
        why = std::string(kNginx) + " is not installed (Debian package nginx-light)";
        return false;
    }
    ::chmod(dir_.path().c_str(), 0755);
    addFile("hello.txt", "hello\n");
    for (int attempt = 0; attempt < 3; ++attempt)
        if (tryStart())
            return true;
    why = "nginx did not start: " + readFile(dir_.path() + "/error.log") + readFile(dir_.path() + "/out.log");
    return false;
}

bool XhrNginx::tryStart()
{
    port1_ = freeLoopbackPort();
    port2_ = freeLoopbackPort();
    const std::string p = dir_.path();
    const std::string other = "http://127.0.0.1:" + std::to_string(port2_);
    // /whoami echoes the port and the headers that arrived, which shows what a client still sends
    // after a redirect. "always" is needed on X-Reason, because nginx otherwise leaves added
    // headers off a 500 answer.
    std::string conf = "worker_processes 1;\n"
                       "pid @/nginx.pid;\n"
                       "error_log @/error.log;\n"
                       "events { worker_connections 64; }\n"
                       "http {\n"
                       "  log_format xhr '$server_port \"$request\" $status \"$http_authorization\" "
                       "\"$http_x_qor_app_id\"';\n"
                       "  access_log @/access.log xhr;\n"
                       "  client_body_temp_path @/tmp/body;\n"
                       "  proxy_temp_path @/tmp/proxy;\n"
                       "  fastcgi_temp_path @/tmp/fastcgi;\n"
                       "  uwsgi_temp_path @/tmp/uwsgi;\n"
                       "  scgi_temp_path @/tmp/scgi;\n"
                       "  default_type text/plain;\n"
                       "  server {\n"
                       "    listen 127.0.0.1:PORT1;\n"
                       "    listen 127.0.0.1:PORT2;\n"
                       "    root @/www;\n"
                       "    absolute_redirect off;\n"
                       "    location = /created { return 201 \"made\"; }\n"
                       "    location = /fail { add_header X-Reason broken always; return 500 \"oops\"; }\n"
                       "    location = /whoami { return 200 \"$server_port|$http_authorization|"
                       "$http_x_qor_app_id|$http_x_qor_serial_number\"; }\n"
                       "    location = /cross { return 301 OTHER/whoami; }\n"
                       "    location = /same { return 301 /whoami; }\n"
                       "    location = /loop { return 301 /loop; }\n"
                       "  }\n"
                       "}\n";
    auto replaceAll = [&conf](const std::string& from, const std::string& to) {
        for (size_t at = conf.find(from); at != std::string::npos; at = conf.find(from, at + to.size()))
            conf.replace(at, from.size(), to);
    };
    replaceAll("@", p);
    replaceAll("PORT1", std::to_string(port1_));
    replaceAll("PORT2", std::to_string(port2_));
    // The origin inserted here contains none of the other placeholders, so its place in this
    // sequence does not matter.
    replaceAll("OTHER", other);
    writeFile(p + "/nginx.conf", conf);
    ::mkdir((p + "/tmp").c_str(), 0755);
    if (!child_.start({kNginx, "-c", p + "/nginx.conf", "-p", p, "-e", p + "/error.log", "-g", "daemon off;"},
                      p + "/out.log"))
        return false;
    // Both listeners must answer; otherwise the child is stopped so that the next attempt can
    // reuse the same folder and pid file.
    if (child_.waitListening(port1_) && child_.waitListening(port2_))
        return true;
    child_.stop();
    return false;
}

bool XhrPeer::start(std::string& why)
{
    // One command tests both needs: the status is 0 only when the interpreter runs and finds the
    // module.
    if (runCommand(std::string(kPython) + " -c 'import h11'").status != 0) {
        why = "python3-h11 is not installed";
        return false;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        port_ = freeLoopbackPort();
        // The wait runs only if the process was started.
        if (child_.start({kPython, sourcePath("tests/common/script/xhr_peer.py"), std::to_string(port_)},
                         dir_.path() + "/out.log") &&
            child_.waitListening(port_))
            return true;
        // Reached after a failed start as well as after a failed wait, so stop() is also called
        // when no child came up.
        child_.stop();
    }
    why = "xhr_peer.py did not start: " + readFile(dir_.path() + "/out.log");
    return false;
}

std::string XhrPeer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

} // namespace qortest
