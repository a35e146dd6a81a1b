# JSON parse and print of a typical request and a large document, beside
# nlohmann-json and RapidJSON (header-only peers).
find_package(nlohmann_json 3 REQUIRED)
qor_bench(NAME bench_json SOURCES json.cpp LIBS qoripc nlohmann_json::nlohmann_json)
