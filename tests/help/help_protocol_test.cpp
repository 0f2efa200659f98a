// The request lines the program and later viewer starts send to a running viewer.
#include <gtest/gtest.h>

#include "help/help_protocol.h"

namespace {

TEST(HelpProtocol, RequestLinesParseAndRoundTrip) {
    const struct {
        const char* line;
        std::optional<THelpRequest::Kind> kind;
        int context;
    } cases[] = {
        {"contents", THelpRequest::Contents, 0},
        {"finder\n", THelpRequest::Finder, 0},
        {"context 0", THelpRequest::Context, 0},
        {"context 2147483647", THelpRequest::Context, 2147483647},
        {"context 2147483648", std::nullopt, 0},
        {"context -1", std::nullopt, 0},
        {"context", std::nullopt, 0},
        {"contents now", std::nullopt, 0},
        {"", std::nullopt, 0},
        // Test builds answer these before the protocol sees them; the
        // protocol itself has no way to read the window or end the viewer.
        {"state", std::nullopt, 0},
        {"quit", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        const auto request = ParseHelpRequest(QString::fromUtf8(c.line));
        ASSERT_EQ(request.has_value(), c.kind.has_value()) << c.line;
        if (!request)
            continue;
        EXPECT_EQ(request->kind, *c.kind) << c.line;
        EXPECT_EQ(request->context, c.context) << c.line;
        const auto again = ParseHelpRequest(HelpRequestLine(*request));
        ASSERT_TRUE(again) << c.line;
        EXPECT_EQ(again->kind, request->kind);
        EXPECT_EQ(again->context, request->context);
    }
}

}  // namespace
