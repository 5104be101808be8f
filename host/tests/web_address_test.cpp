// What open_browser hands to the opener, and what it refuses with which reason.
#include "web_address.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(WebAddress, AbsoluteWebAndMailAddressesPass) {
  for (const char* url :
       {"https://example.com", "http://example.com/a?b=c#d", "HTTPS://EXAMPLE.COM/",
        "https://user@example.com:8443/x", "http://[::1]:8080/", "https://例え.jp/パス",
        "mailto:ann@example.com?subject=hi there", "tel:+1-555-0100", "https://a b",
        // Neighbours of the refused characters, and fields that only look like attach.
        "https://a\u00a0b", "https://a\u00a9b", "https://a\u2010b", "https://a\u2030b",
        "https://a\u206ab", "https://a\u2060b", "https://a\u0100b",
        "mailto:a@example.com?subject=attach", "mailto:a@example.com?attached=1",
        "mailto:a@example.com?body=attach=/etc/passwd", "mailto:a@example.com?x%61ttach=1",
        "tel:+1?attach=/etc/passwd", "https://a\u061bb", "https://a\u061db",
        "mailto:a@example.com?subject=x&amp;body=attach", "mailto:a@b?amp;subject=x",
        "mailto:a@b?inserted=1", "mailto:a@b?body=insert=/etc/passwd"}) {
    EXPECT_TRUE(quorva::check_web_address(url)) << url;
  }
}

TEST(WebAddress, EverythingElseIsRefusedWithItsReason) {
  const std::string relative =
      "refused a relative address: only absolute http, https, mailto and tel addresses are opened";
  auto scheme = [](std::string name) {
    return "refused an address with the scheme \"" + name +
           "\": only http, https, mailto and tel addresses are opened";
  };
  struct Case {
    std::string url;
    std::string error;
  } cases[] = {
      {"javascript:alert(1)", scheme("javascript")},
      {"JavaScript:alert(1)", scheme("JavaScript")},
      {"file:///etc/passwd", scheme("file")},
      {"data:text/html,x", scheme("data")},
      {"vbscript:x", scheme("vbscript")},
      {"quorva://localhost/", scheme("quorva")},
      {"smb://host/share", scheme("smb")},
      {"/etc/passwd", relative},
      {"./a.html", relative},
      {"example.com", relative},
      {"//example.com/x", relative},
      {"", relative},
      {" https://example.com", relative},
      {"-x", relative},
      {"--version", relative},
      {"https:", "refused an https address without a host"},
      {"https:/example.com", "refused an https address without a host"},
      {"http:///x", "refused an http address without a host"},
      {"https://user@/x", "refused an https address without a host"},
      {"https://:80/", "refused an https address without a host"},
      {"mailto:", "refused an empty mailto address"},
      {"tel:", "refused an empty tel address"},
      {"https://a\0b"s, "nul byte found in provided data"},
      {"\0javascript:x"s, "nul byte found in provided data"},
      {"https://a\nb", "refused an address with a control character (U+000A)"},
      {"https://a\rb", "refused an address with a control character (U+000D)"},
      {"https://a\tb", "refused an address with a control character (U+0009)"},
      {"https://a\x7f", "refused an address with a control character (U+007F)"},
      {"https://a\x1b[0m", "refused an address with a control character (U+001B)"},
      {"https://a\u0080b", "refused an address with a control character (U+0080)"},
      {"https://a\u0085b", "refused an address with a control character (U+0085)"},
      {"https://a\u009b31mb", "refused an address with a control character (U+009B)"},
      {"https://a\u009f", "refused an address with a control character (U+009F)"},
      {"https://a/\u2028", "refused an address with a line or paragraph separator (U+2028)"},
      {"\u2029https://a", "refused an address with a line or paragraph separator (U+2029)"},
      {"https://a\u200eb", "refused an address with a bidirectional formatting character (U+200E)"},
      {"https://a\u200fb", "refused an address with a bidirectional formatting character (U+200F)"},
      {"https://a\u202ab", "refused an address with a bidirectional formatting character (U+202A)"},
      {"https://evil.example/\u202egnp.exe",
       "refused an address with a bidirectional formatting character (U+202E)"},
      {"https://a\u2066b", "refused an address with a bidirectional formatting character (U+2066)"},
      {"mailto:a@b?x=\u2069",
       "refused an address with a bidirectional formatting character (U+2069)"},
      {"mailto:a@example.com?attach=/etc/passwd",
       "refused a mailto address that names a file to attach (attach=)"},
      {"mailto:?attachment=~/.ssh/id_rsa",
       "refused a mailto address that names a file to attach (attachment=)"},
      {"MAILTO:a@b?subject=hi&ATTACH=/x",
       "refused a mailto address that names a file to attach (attach=)"},
      {"mailto:a@b?%61ttAchment=/x",
       "refused a mailto address that names a file to attach (attachment=)"},
      {"mailto:a@b?subject=x?Attach=/x",
       "refused a mailto address that names a file to attach (attach=)"},
      // The Arabic letter mark is the third of Unicode's implicit directional marks.
      {"https://example.com/\u061cgnp.exe",
       "refused an address with a bidirectional formatting character (U+061C)"},
      // An address pasted from HTML: Evolution skips "amp;" after each "&".
      {"mailto:a@b?subject=x&amp;attach=/x",
       "refused a mailto address that names a file to attach (attach=)"},
      {"mailto:a@b?subject=x&AMP;Attachment=/x",
       "refused a mailto address that names a file to attach (attachment=)"},
      {"mailto:a@b?subject=x&%61mp;attach=/x",
       "refused a mailto address that names a file to attach (attach=)"},
      // Claws Mail reads the file insert= names into the message's body.
      {"mailto:a@b?insert=/home/ann/.ssh/id_rsa",
       "refused a mailto address that names a file to insert (insert=)"},
      {"mailto:a@b?subject=x&INSERT=/x",
       "refused a mailto address that names a file to insert (insert=)"},
  };
  for (const Case& c : cases) {
    const auto result = quorva::check_web_address(c.url);
    ASSERT_FALSE(result) << c.url;
    EXPECT_EQ(result.error().message, c.error) << c.url;
  }
}

}  // namespace
