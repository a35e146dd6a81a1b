#include "ipc/poll.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

TEST(PollTest, Events)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const int r = fds[0];
    const int w = fds[1];
    ASSERT_EQ(::write(w, "x", 1), 1);
    int highFd = ::fcntl(r, F_DUPFD, 1500); // beyond what a select set holds
    ASSERT_GE(highFd, 1500);

    using qoripc::PollRecord;
    struct Case {
        std::vector<PollRecord> in;
        int result;
        std::vector<short> revents;
    };
    const Case cases[] = {
        {{}, -1, {}},
        {{{r, qoripc::kPollExcept, 0}}, -1, {0}}, // only exceptional interest: no wait
        {{{-1, qoripc::kPollRead, 0}}, -1, {0}},
        // reading asked only for a descriptor that is not there: no read set, no wait
        {{{-1, qoripc::kPollRead, 0}, {w, qoripc::kPollExcept, 0}}, -1, {0, 0}},
        {{{r, qoripc::kPollRead, 7}}, 1, {qoripc::kPollRead}},
        {{{highFd, qoripc::kPollRead, 0}}, 1, {qoripc::kPollRead}},
        {{{w, qoripc::kPollRead, 0}}, 0, {0}}, // ms 0: at once
        {{{w, qoripc::kPollWrite, 0}, {r, qoripc::kPollRead | qoripc::kPollWrite, 0}},
         2,
         {qoripc::kPollWrite, qoripc::kPollRead}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::vector<PollRecord> records = cases[i].in;
        EXPECT_EQ(qoripc::poll(records.data(), static_cast<unsigned>(records.size()), 0), cases[i].result)
            << "case " << i;
        for (size_t k = 0; k < records.size() && cases[i].result >= 0; ++k)
            EXPECT_EQ(records[k].revents, cases[i].revents[k]) << "case " << i << " record " << k;
    }
    ::close(highFd);
    ::close(w);
    PollRecord hup{r, qoripc::kPollRead, 0};
    EXPECT_EQ(qoripc::poll(&hup, 1, 1000), 1); // data and the closed writer read as readable
    EXPECT_EQ(hup.revents, qoripc::kPollRead);
    ::close(r);
}

} // namespace
