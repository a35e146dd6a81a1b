/*
 * Runs a real nginx as a child process and serves files from a temporary folder. start() writes
 * the first file, then has tryStart() pick two ports, expand the configuration text and launch the
 * program. The ports belong to the latest attempt, so url() gives a usable address only after
 * start() has returned true. The log, the configuration and the served files share the one folder.
 */
#include "nginx_server.h"

#include <sys/stat.h>
#include <unistd.h>

namespace qortest {

namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";

} // namespace

// The texts keep their placeholders here because the ports are unknown until tryStart(). The
// relative hop at /r/a/b resolves to /r/c/d?q=1, and "loop" seen from /loop is /loop again.
NginxServer::NginxServer()
    : site_{
          "$connection $connection_requests $server_port \"$request\" $status \"$http_authorization\" "
          "\"$http_x_qor_app_id\"",
          // an absolute, a relative and a root-relative hop, then the file
          "    location = /r/abs { return 301 http://127.0.0.1:PORT1/r/a/b; }\n"
          "    location = /r/a/b { return 301 \"../c/d?q=1\"; }\n"
          "    location = /r/c/d { return 301 /counted.txt; }\n"
          "    location = /r/other { return 301 http://localhost:PORT1/counted.txt; }\n"
          "    location = /loop { return 301 loop; }\n"
          "    location = /empty { return 204; }\n"
          "    location = /idle { keepalive_timeout 1s; return 200 \"idle\"; }\n"
          // the filter drops the length, so the answer goes out chunked
          "    location = /chunked.txt { sub_filter 'zz' 'yy'; sub_filter_once off; sub_filter_types *; }\n",
          "counted.txt", "hello counted\n"}
{
}

void NginxServer::addFile(const std::string& name, const std::string& content) const
{
    const std::string path = dir_.write("www/" + name, content);
    // readable by the unprivileged workers
    ::chmod((dir_.path() + "/www").c_str(), 0755);
    ::chmod(path.c_str(), 0644);
}

std::string NginxServer::url(const std::string& path, bool second) const
{
    return "http://127.0.0.1:" + std::to_string(port(second)) + path;
}

// nginx writes a line when it finishes a request, so a client can hold the answer slightly before
// its line is here.
std::string NginxServer::accessLog() const
{
    return readFile(dir_.path() + "/access.log");
}

bool NginxServer::start(std::string& why)
{
    if (::access(kNginx, X_OK) != 0) {
        why = std::string(kNginx) + " is not installed (Debian package nginx-light)";
        return false;
    }
    // the workers run as an unprivileged user and read the files from here
    ::chmod(dir_.path().c_str(), 0755);
    addFile(site_.firstFile, site_.firstContent);
    // A port that was free when picked can be taken before nginx binds it, so each attempt picks
    // new ones.
    for (int attempt = 0; attempt < 3; ++attempt)
        if (tryStart())
            return true;
    why = "nginx did not start: " + readFile(dir_.path() + "/error.log") + readFile(dir_.path() + "/out.log");
    return false;
}

bool NginxServer::tryStart()
{
    port1_ = freeLoopbackPort();
    port2_ = freeLoopbackPort();
    const std::string p = dir_.path();
    std::string conf = "worker_processes 1;\n"
                       "pid @/nginx.pid;\n"
                       "error_log @/error.log;\n"
                       "events { worker_connections 64; }\n"
                       "http {\n"
                       "  log_format site '" +
                       site_.logFormat +
                       "';\n"
                       "  access_log @/access.log site;\n"
                       "  client_body_temp_path @/tmp/body;\n"
                       "  proxy_temp_path @/tmp/proxy;\n"
                       "  fastcgi_temp_path @/tmp/fastcgi;\n"
                       "  uwsgi_temp_path @/tmp/uwsgi;\n"
                       "  scgi_temp_path @/tmp/scgi;\n"
                       "  default_type text/plain;\n"
                       "  keepalive_timeout 60s;\n"
                       "  server {\n"
                       "    listen 127.0.0.1:PORT1;\n"
                       "    listen 127.0.0.1:PORT2;\n"
                       "    root @/www;\n"
                       "    absolute_redirect off;\n" +
                       site_.locations +
                       "  }\n"
                       "}\n";
    // The search resumes behind the inserted text, so a replacement that itself contains the
    // searched word cannot loop forever.
    auto replaceAll = [&conf](const std::string& from, const std::string& to) {
        for (size_t at = conf.find(from); at != std::string::npos; at = conf.find(from, at + to.size()))
            conf.replace(at, from.size(), to);
    };
    // This covers the site's own texts too, so they cannot contain a literal "@".
    replaceAll("@", p);
    replaceAll("PORT1", std::to_string(port1_));
    replaceAll("PORT2", std::to_string(port2_));
    // nginx creates the last folder of each temp path but not its parent, hence the tmp folder
    // made before the launch.
    writeFile(p + "/nginx.conf", conf);
    ::mkdir((p + "/tmp").c_str(), 0755);
    // With "daemon off" nginx stays in the foreground, so the process child_ started is the one it
    // later stops. -e keeps even the errors before the configuration is read in this folder.
    if (!child_.start({kNginx, "-c", p + "/nginx.conf", "-p", p, "-e", p + "/error.log", "-g", "daemon off;"},
                      p + "/out.log"))
        return false;
    if (child_.waitListening(port1_) && child_.waitListening(port2_))
        return true;
    child_.stop();
    return false;
}

} // namespace qortest
