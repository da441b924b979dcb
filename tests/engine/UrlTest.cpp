// [Engine][Url] addresses split as written, checked by libcurl's parser, and percent-coding;
// the forms curl's parser refuses are still split.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/Url.h"

namespace {

using engine::Url;

TEST(UrlTest, PartsAreKeptAsWrittenAndCurlJudgesTheAddress) {
    struct Case {
        const char* text;
        bool valid;
        const char *scheme, *authority, *path;
        std::optional<const char*> query, fragment, userInfo;
        const char *host, *port;
    };
    const Case cases[] = {
        {"HTTPS://ops:pa@55@Collect.example:8443/v1/../e?k=v&x#t=1", false, "HTTPS",
         "ops:pa@55@Collect.example:8443", "/v1/../e", "k=v&x", "t=1", "ops:pa@55", "", ""},
        {"https://ops:pa55@Collect.example/v1/../e?k=v#", true, "https", "ops:pa55@Collect.example",
         "/v1/../e", "k=v", "", "ops:pa55", "Collect.example", "443"},
        {"http://host?3f9a0c", true, "http", "host", "", "3f9a0c", std::nullopt, std::nullopt,
         "host", "80"},
        {"http://127.1:8080/", true, "http", "127.1:8080", "/", std::nullopt, std::nullopt,
         std::nullopt, "127.0.0.1", "8080"},
        {"http://[::1]/x", true, "http", "[::1]", "/x", std::nullopt, std::nullopt, std::nullopt,
         "[::1]", "80"},
        // A scheme curl does not fetch is still an address.
        {"market://details?id=com.a%2Eb", true, "market", "details", "", "id=com.a%2Eb",
         std::nullopt, std::nullopt, "details", ""},
        {"file:///a%0Ab/c d.json", true, "file", "", "/a%0Ab/c d.json", std::nullopt, std::nullopt,
         std::nullopt, "", ""},
        // Curl wants "//" after a scheme: split, but not valid.
        {"javascript:x", false, "javascript", "", "x", std::nullopt, std::nullopt, std::nullopt, "",
         ""},
        {"jar:file:///p/base.apk!/assets/a%20b.json?x", false, "jar", "",
         "file:///p/base.apk!/assets/a%20b.json", "x", std::nullopt, std::nullopt, "", ""},
        {"http://host/p?k=v\nforged", false, "http", "host", "/p", "k=v\nforged", std::nullopt,
         std::nullopt, "", ""},
        {"/srv/assets/a.json", false, "", "", "/srv/assets/a.json", std::nullopt, std::nullopt,
         std::nullopt, "", ""},
        {"", false, "", "", "", std::nullopt, std::nullopt, std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Url u = Url::Parse(c.text);
        EXPECT_EQ(u.text(), c.text);
        EXPECT_EQ(u.valid(), c.valid);
        EXPECT_EQ(u.scheme(), c.scheme);
        EXPECT_EQ(u.authority(), c.authority);
        EXPECT_EQ(u.path(), c.path);
        EXPECT_EQ(u.query(), c.query);
        EXPECT_EQ(u.fragment(), c.fragment);
        EXPECT_EQ(u.userInfo(), c.userInfo);
        EXPECT_EQ(u.host(), c.host);
        EXPECT_EQ(u.port(), c.port);
    }
    Url copy = Url::Parse("http://host/p?k=v");
    Url moved = std::move(copy);
    EXPECT_EQ(moved.query(), "k=v");
    EXPECT_TRUE(moved.HasScheme("HTTP"));
}

TEST(UrlTest, PercentCoding) {
    EXPECT_EQ(Url::Encode("a b&c=d/é~"), "a%20b%26c%3Dd%2F%C3%A9~");
    EXPECT_EQ(Url::Encode(std::string("n\0l", 3)), "n%00l");
    EXPECT_EQ(Url::EncodePath("/my games/a&b/"), "/my%20games/a%26b/");
    EXPECT_EQ(Url::DecodeForm("a+b%2B%zz%4"), "a b+%zz%4");
    EXPECT_EQ(Url::Decode("new%0aline%09tab/%00"), std::string("new\nline\ttab/\0", 14));
    EXPECT_EQ(Url::Decode("a+b"), "a+b");
    for (const char* bad : {"%", "%4", "%zz", "a%g1"})
        EXPECT_EQ(Url::Decode(bad), std::nullopt) << bad;

    Url u = Url::Parse("market://details?id=com.x%26evil%3D1&x=1+2&bare&id=second");
    EXPECT_EQ(u.QueryParameter("id"), "com.x&evil=1");
    EXPECT_EQ(u.QueryParameter("x"), "1 2");
    EXPECT_EQ(u.QueryParameter("bare"), "");
    EXPECT_EQ(u.QueryParameter("y"), std::nullopt);
    EXPECT_EQ(Url::Parse("market://details").QueryParameter("id"), std::nullopt);
}

}  // namespace
