# HTTP heads and bodies: responses as the client reads them, requests as a server reads them.
qor_fuzzer(NAME fuzz_http_response SOURCES fuzz_http_response.cpp LIBS qorcommon)
qor_fuzzer(NAME fuzz_http_request SOURCES fuzz_http_request.cpp LIBS qorcommon)
