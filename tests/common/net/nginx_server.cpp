#include "nginx_server.h"

#include <sys/stat.h>
#include <unistd.h>

namespace qortest {

namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";

} // namespace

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
    addFile("counted.txt", "hello counted\n");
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
    const std::string a = std::to_string(port1_);
    const std::string conf =
        "worker_processes 1;\n"
        "pid " +
        p +
        "/nginx.pid;\n"
        "error_log " +
        p +
        "/error.log;\n"
        "events { worker_connections 64; }\n"
        "http {\n"
        "  log_format conn '$connection $connection_requests $server_port \"$request\" $status "
        "\"$http_authorization\" \"$http_x_qor_app_id\"';\n"
        "  access_log " +
        p +
        "/access.log conn;\n"
        "  client_body_temp_path " +
        p +
        "/tmp/body;\n"
        "  proxy_temp_path " +
        p +
        "/tmp/proxy;\n"
        "  fastcgi_temp_path " +
        p +
        "/tmp/fastcgi;\n"
        "  uwsgi_temp_path " +
        p +
        "/tmp/uwsgi;\n"
        "  scgi_temp_path " +
        p +
        "/tmp/scgi;\n"
        "  default_type text/plain;\n"
        "  keepalive_timeout 60s;\n"
        "  server {\n"
        "    listen 127.0.0.1:" +
        a +
        ";\n"
        "    listen 127.0.0.1:" +
        std::to_string(port2_) +
        ";\n"
        "    root " +
        p +
        "/www;\n"
        "    absolute_redirect off;\n"
        // an absolute, a relative and a root-relative hop, then the file
        "    location = /r/abs { return 301 http://127.0.0.1:" +
        a +
        "/r/a/b; }\n"
        "    location = /r/a/b { return 301 \"../c/d?q=1\"; }\n"
        "    location = /r/c/d { return 301 /counted.txt; }\n"
        "    location = /r/other { return 301 http://localhost:" +
        a +
        "/counted.txt; }\n"
        "    location = /loop { return 301 loop; }\n"
        "    location = /empty { return 204; }\n"
        "    location = /idle { keepalive_timeout 1s; return 200 \"idle\"; }\n"
        // the filter drops the length, so the answer goes out chunked
        "    location = /chunked.txt { sub_filter 'zz' 'yy'; sub_filter_once off; "
        "sub_filter_types *; }\n"
        "  }\n"
        "}\n";
    writeFile(p + "/nginx.conf", conf);
    ::mkdir((p + "/tmp").c_str(), 0755);
    if (!child_.start({kNginx, "-c", p + "/nginx.conf", "-p", p, "-e", p + "/error.log", "-g", "daemon off;"},
                      p + "/out.log"))
        return false;
    if (child_.waitListening(port1_) && child_.waitListening(port2_))
        return true;
    child_.stop();
    return false;
}

} // namespace qortest
