// The built requests against the test display server, a process written apart from the library:
// sent through qoripc on TCP and on an AF_UNIX path, recorded byte for byte, and compared with the
// canonical JSON Python writes for them.
#include "ipc/ipc.h"
#include "ipc/json.h"
#include "service/fake_display.h"
#include "service/properties.h"
#include "service/request_builders.h"
#include "service/ui_region.h"

#include <gtest/gtest.h>

using namespace qorgui;
using qortest::FakeDisplay;

namespace {

// One JSON object per line, matched by action and region. Requests that match no line get the
// result 0, as the other cases below expect.
const char* const kScenario = R"({"action":"form","reg_id":11,"steps":[{"reply":5}]}
{"action":"form","reg_id":12,"steps":[{"reply":{"result":2.9}}]}
{"action":"form","reg_id":13,"steps":[{"reply":{"result":"5"}}]}
{"action":"form","reg_id":14,"steps":[{"raw":"not json"}]}
)";

// Python's canonical form of each recorded payload, in record order.
std::vector<std::string> canonicalPayloads(const std::string& recordPath)
{
    // Each recorded line is JSON whose "payload" is again JSON text, so it is decoded twice. The
    // canonical text is then printed as a JSON string, which escapes line breaks and non-ASCII
    // characters and so keeps one payload to one output line.
    const qortest::ProcessResult r = qortest::runPython(R"(
import json, sys
for line in open(sys.argv[1], encoding="ascii"):
    payload = json.loads(line)["payload"]
    canonical = json.dumps(json.loads(payload), sort_keys=True, separators=(",", ":"), ensure_ascii=False)
    print(json.dumps(canonical))
)",
                                                        "", "'" + recordPath + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<std::string> out;
    for (const std::string& line : qortest::splitLines(r.out)) {
        qoripc::JSObject text;
        // Undoes that outer encoding and gives back the UTF-8 text.
        text.parse(line.c_str());
        out.push_back(text.getString());
    }
    return out;
}

// The parameter is true for TCP and false for the AF_UNIX path.
class FakeDisplayTest : public ::testing::TestWithParam<bool> {};

TEST_P(FakeDisplayTest, BuiltRequestsTravelInCanonicalJsonAndRepliesGiveTheirResults)
{
    const bool tcp = GetParam();
    std::unique_ptr<FakeDisplay> fake =
        tcp ? FakeDisplay::onTcp("127.0.0.1:0", kScenario) : FakeDisplay::onUnixPath(kScenario);
    ASSERT_TRUE(fake->ready()) << fake->log();
    std::unique_ptr<qoripc::IPC> link;
    if (tcp) {
        auto channel = std::make_unique<qoripc::TCP>();
        // The two connect() functions take different arguments, so each channel is connected
        // through its own type before it moves into the common pointer.
        ASSERT_TRUE(channel->connect("127.0.0.1", static_cast<unsigned short>(fake->port()), 5000));
        link = std::move(channel);
    } else {
        auto channel = std::make_unique<qoripc::Pipe>();
        ASSERT_TRUE(channel->connect(fake->address().c_str()));
        link = std::move(channel);
    }

    UIProperties properties(0);
    properties.region_path = "2/\xE2\x82\xAC";
    properties.css = "/c/app.css";
    properties.statistics = true;
    properties.scroll_color = 0xABC;
    const UIRegion regions[] = {{1, 0, 0, -1, 40, 0}, {2, 0, 40, -1, -1, 1}};
    // Quotes, a tab, a control character and non-ASCII letters: the places where two JSON writers
    // are most likely to differ.
    const std::map<std::string, std::string> values = {{"name", "Z\xC3\xBCrich \"x\"\t\x01"},
                                                       {"amount", "1,00"}};
    struct Case {
        Request request;
        int result;
    };
    // The last four cases use the regions of the scenario. A bare 5 gives 5, and 2.9 is cut to 2.
    // The string "5" and a reply that is not JSON both give -15.
    const Case cases[] = {
        {formRequest("<style>b{}</style>", "<p>caf\xC3\xA9 &amp; \\ \x7F</p>", 3, properties, "/p\xC3\xA4ges",
                     values),
         0},
        {cancelRequest(3, &properties), 0},
        {layoutRequest(regions, 2, nullptr, 0, properties), 0},
        {layoutRequest(regions, 1, regions + 1, 1, properties), 0},
        {infoRequest(), 0},
        {html2pngRequest(4, 2, "", "<b>x</b>", properties, "/", values), 0},
        {formRequest("", "five", 11, properties, "/", {}), 5},
        {formRequest("", "real", 12, properties, "/", {}), 2},
        {formRequest("", "text", 13, properties, "/", {}), -15},
        {formRequest("", "raw", 14, properties, "/", {}), -15},
    };
    std::vector<std::string> sent;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // Built once and kept, so the same bytes are sent and later compared with the record.
        const std::string text = cases[i].request.dump();
        sent.push_back(text);
        const int id = 1000 + int(i);
        ASSERT_TRUE(link->write_msg(qoripc::kTypeGui, id, text)) << i;
        int replyId = -1;
        std::string replyText;
        // Each reply is read before the next request goes out, so the ids can be checked one by
        // one.
        ASSERT_TRUE(link->read_msg(qoripc::kTypeGui, replyId, replyText, kMaxReplyBytes, 20000)) << i;
        EXPECT_EQ(replyId, id) << i;
        qoripc::JSObject reply;
        reply.parse(replyText.c_str());
        EXPECT_EQ(replyResult(reply), cases[i].result) << i << ": " << replyText;
    }

    // The record is written by another process and may lag behind its replies, so it has to be
    // awaited before it is read.
    ASSERT_TRUE(fake->waitForRecords(sent.size()));
    const std::vector<FakeDisplay::Record> records = fake->records();
    const std::vector<std::string> canonical = canonicalPayloads(fake->recordPath());
    // Stops the test on a mismatch, since the loop below indexes canonical by the size of sent.
    ASSERT_EQ(canonical.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        // The same link number throughout shows that all requests shared one connection.
        EXPECT_EQ(records[i].link, 0) << i;
        EXPECT_EQ(records[i].id, 1000 + long(i)) << i;
        EXPECT_EQ(records[i].payload, sent[i]) << i;
        // Together with the line above, this proves that the library itself writes sorted keys, no
        // spaces and unescaped non-ASCII characters.
        EXPECT_EQ(canonical[i], sent[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Endpoints, FakeDisplayTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Gives the two instances readable names in place of the indexes 0
                             // and 1.
                             return info.param ? "Tcp" : "UnixPath";
                         });

} // namespace
