#include "literals.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quorva::tools {
namespace {

TEST(ParseSemver, AcceptsTheFormsOfTheStandard) {
  struct Case {
    const char* text;
    std::uint64_t major, minor, patch;
    const char* pre;
    const char* build;
  };
  const Case cases[] = {
      {"0.0.2", 0, 0, 2, "", ""},
      {"10.20.30", 10, 20, 30, "", ""},
      {"1.0.0-alpha", 1, 0, 0, "alpha", ""},
      {"1.0.0-alpha.1.0x-y", 1, 0, 0, "alpha.1.0x-y", ""},
      {"1.0.0+001.sha-5114f85", 1, 0, 0, "", "001.sha-5114f85"},
      {"1.2.3-rc.1+build.7", 1, 2, 3, "rc.1", "build.7"},
      {"1.0.0-a-b+c-d", 1, 0, 0, "a-b", "c-d"},
      {"18446744073709551615.0.0", 18446744073709551615ull, 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = parse_semver(c.text);
    ASSERT_TRUE(v) << v.error().message;
    EXPECT_EQ(v->major, c.major);
    EXPECT_EQ(v->minor, c.minor);
    EXPECT_EQ(v->patch, c.patch);
    EXPECT_EQ(v->pre, c.pre);
    EXPECT_EQ(v->build, c.build);
  }
}

TEST(ParseSemver, RefusesMalformedVersionsNamingThem) {
  for (const char* text : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.03", "v1.2.3",
                           "1.2.x", "1.2.3-", "1.2.3+", "1.2.3-a..b", "1.2.3-01", "1.2.3-a_b",
                           "1.2.3+a..b", " 1.2.3", "-1.2.3", "18446744073709551616.0.0"}) {
    SCOPED_TRACE(text);
    auto v = parse_semver(text);
    ASSERT_FALSE(v);
    EXPECT_NE(v.error().message.find("\"" + std::string(text) + "\""), std::string::npos)
        << v.error().message;
  }
}

TEST(ParseUrl, SplitsSchemeHostPortAndPath) {
  struct Case {
    const char* text;
    const char* scheme;
    const char* host;
    std::optional<std::uint16_t> port;
    const char* path;
  };
  const Case cases[] = {
      {"http://localhost:1420/", "http", "localhost", 1420, "/"},
      {"http://localhost:1420", "http", "localhost", 1420, "/"},
      {"HTTPS://example.com/a/b", "https", "example.com", std::nullopt, "/a/b"},
      {"http://127.0.0.1:65535/x", "http", "127.0.0.1", 65535, "/x"},
      {"http://[::1]:5173/dev/", "http", "[::1]", 5173, "/dev/"},
      {"http://[::1]/", "http", "[::1]", std::nullopt, "/"},
      {"http://h:0/", "http", "h", 0, "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto u = parse_url(c.text);
    ASSERT_TRUE(u) << u.error().message;
    EXPECT_EQ(u->scheme, c.scheme);
    EXPECT_EQ(u->host, c.host);
    EXPECT_EQ(u->port, c.port);
    EXPECT_EQ(u->path, c.path);
  }
}

TEST(ParseUrl, RefusesWhatTheRecordCannotHold) {
  for (const char* text :
       {"", "localhost:1420", "://x/", "1http://x/", "http://", "http:///path", "http://:80/",
        "http://host:/", "http://host:65536/", "http://host:-1/", "http://host:8a/",
        "http://user@host/", "http://host/?q=1", "http://host/#top", "http://[::1/",
        "http://[::1]x/", "http://ho st/", "http://[]/"}) {
    SCOPED_TRACE(text);
    auto u = parse_url(text);
    ASSERT_FALSE(u);
    EXPECT_NE(u.error().message.find("invalid URL"), std::string::npos);
  }
}

}  // namespace
}  // namespace quorva::tools
