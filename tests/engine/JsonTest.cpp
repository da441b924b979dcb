/*
 * Checks how JSON gets from text or a file into a document, and how it is refused. ParseJson works
 * on text in memory and returns either a document or nothing plus an error string; ReadJson does
 * the same for a path and also tells whether the file was missing. Limits on depth, bytes and
 * number of values are tried on both sides, accepted at the limit and refused beyond it. Lenient
 * unescaping stands apart, since it takes text that need not be JSON.
 */
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/Json.h"
#include "tests/support/TempDir.h"

namespace {

// Builds arrays inside each other with nothing in the innermost: Nested(3) is "[[[]]]".
std::string Nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']');
}

TEST(Json, ReadsADocument) {
    std::string error;
    auto doc = engine::ParseJson(R"({"a": [1, 2.5, "x"], "b": {"c": null}})", "doc.json", error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ((*doc)["a"][1], 2.5);
    EXPECT_TRUE((*doc)["b"]["c"].is_null());
}

// Every failure comes back as an error naming the document and the place; none as an exception.
TEST(Json, RefusesBadDocumentsWithTheirPlace) {
    struct Case {
        std::string text;
        std::string expected;  // part of the error
    };
    // Columns count from 1 and point at the start of the offending value. In the last case the
    // nested part begins at column 20, inside an object that is already level 1, so its 128th
    // bracket is level 129, at column 20 + 127 = 147. The four brackets in the string must not
    // count, or the error would come at column 143.
    const Case cases[] = {
        {"{\"a\": 1,\n \"b\": tru}", "doc.json: line 2, column "},
        {"{\"size\": [1,\n 1e999999]}", "doc.json: line 2, column 2: number overflow"},
        {"-1e400", "doc.json: line 1, column 1: number overflow"},
        {"", "doc.json: line 1, column 1:"},
        {"[1] [2]", "doc.json: line 1, column "},
        {Nested(129), "doc.json: line 1, column 129: nested deeper than 128 levels"},
        {"{\"v\": " + Nested(100000) + "}", "nested deeper than 128 levels"},
        {"{\"s\": \"[[[[\", \"v\": " + Nested(200) + "}", "column 147: nested deeper"},
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<nlohmann::json> doc;
        // The result is declared outside the macro so that it can be checked afterwards. Messages
        // show 40 characters because one case is over 200000 long.
        EXPECT_NO_THROW(doc = engine::ParseJson(c.text, "doc.json", error)) << c.text.substr(0, 40);
        EXPECT_FALSE(doc) << c.text.substr(0, 40);
        EXPECT_NE(error.find(c.expected), std::string::npos)
            << c.text.substr(0, 40) << " -> " << error;
    }
    std::string error;
    EXPECT_TRUE(engine::ParseJson(Nested(128), "doc.json", error)) << error;
}

TEST(Json, RefusesADocumentOverTheSizeLimit) {
    std::string error;
    // The text is exactly 9 bytes long, so 8 refuses it and 9, the limit itself, accepts it.
    EXPECT_FALSE(engine::ParseJson("[1, 2, 3]", "doc.json", error, {.maxBytes = 8}));
    EXPECT_EQ(error, "doc.json: 9 bytes, more than the limit of 8");
    EXPECT_TRUE(engine::ParseJson("[1, 2, 3]", "doc.json", error, {.maxBytes = 9}));
}

// Values are counted at every depth, containers included: [1, {"a": [2, 3]}] holds six.
TEST(Json, RefusesADocumentOverTheElementLimit) {
    std::string error;
    const char* doc = R"([1, {"a": [2, "x"]}])";
    // The six values are the outer array, 1, the object, the inner array, 2 and "x". The key "a"
    // is not counted.
    EXPECT_FALSE(engine::ParseJson(doc, "doc.json", error, {.maxElements = 5}));
    EXPECT_EQ(error, "doc.json: more than 5 values");
    EXPECT_TRUE(engine::ParseJson(doc, "doc.json", error, {.maxElements = 6})) << error;
    // The default holds a flat array of a million numbers, not one more.
    std::string million = "[0";
    // The loop adds 999,998 zeros to the first one. With the array itself that makes exactly
    // 1,000,000 values; the two zeros added further down bring it to 1,000,002.
    for (int i = 1; i < 999'999; ++i)
        million += ",0";
    million += "]";
    EXPECT_TRUE(engine::ParseJson(million, "", error)) << error;
    EXPECT_FALSE(engine::ParseJson(million.substr(0, million.size() - 1) + ",0,0]", "", error));
}

// A FIFO would block the reader for ever; a folder or a missing file is told apart.
TEST(Json, ReadsOnlyRegularFiles) {
    testsupport::TempDir dir;
    auto file = dir.Write("ok.json", R"({"k": 1})");
    std::string error;
    // Starts as true, so a successful read has to clear it.
    bool missing = true;
    auto doc = engine::ReadJson(file, error, {}, &missing);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ((*doc)["k"], 1);
    EXPECT_FALSE(missing);

    auto fifo = dir.path() / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(engine::ReadJson(fifo, error, {}, &missing));
    EXPECT_EQ(error, fifo.string() + ": is not a regular file");
    EXPECT_FALSE(missing);

    EXPECT_FALSE(engine::ReadJson(dir.path(), error, {}, &missing));
    EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
    EXPECT_FALSE(missing);

    EXPECT_FALSE(engine::ReadJson(dir.path() / "none.json", error, {}, &missing));
    EXPECT_TRUE(missing);

    // This is valid JSON of 102 bytes, nearly all spaces, so only the size limit can refuse it.
    auto big = dir.Write("big.json", "[" + std::string(100, ' ') + "]");
    EXPECT_FALSE(engine::ReadJson(big, error, {.maxBytes = 50}));
    EXPECT_NE(error.find("more than the limit of 50"), std::string::npos) << error;
}

TEST(Json, UnescapesLenientlyAlsoTextThatIsNoJson) {
    struct Case {
        const char* text;
        const char* plain;
    };
    // The first text is cut out of a document and stays invalid JSON after unescaping. In the
    // second, the surrogate pair d83d de00 must be joined into the single character U+1F600, four
    // bytes in UTF-8; converted one by one, the halves would give invalid UTF-8.
    for (const Case& c : {
             Case{R"({"d":"\u003cgame>\/x\"q\\")", "{\"d\":\"<game>/x\"q\\\""},
             Case{R"(\ud83d\ude00 \u00e9 \n)", "\xf0\x9f\x98\x80 \xc3\xa9 \n"},
             // Cut short or no escape at all: kept as it stands.
             Case{R"(a\q b\u00)", R"(a\q b\u00)"},
             Case{"end\\", "end\\"},
         })
        EXPECT_EQ(engine::UnescapeJsonLeniently(c.text), c.plain) << c.text;
}

}  // namespace
