// The JSON reader: documents as RFC 8259 writes them, strings with every escape, and refusals
// with the line they happen on, nesting past the limit included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/json.h"

using namespace orrelin;

namespace {

using orrelin::JsonDocument;

// The length goes in beside the pointer, so an empty string and a text cut off mid-value are
// handed over exactly as long as they are.
bool parse(const std::string &text, JsonDocument *doc, std::string *error) {
    return orrelin::json_parse(text.data(), text.size(), doc, error);
}

// The text opens with a UTF-8 byte order mark (EF BB BF), which must not be taken for a value. The
// values lie in one flat array with the root at index 0. A container names its first child by
// index, each child names the next, and a negative index ends the chain.
TEST(Json, ReadsMembersInOrder) {
    JsonDocument doc;
    std::string error;
    ASSERT_TRUE(
        parse("\xEF\xBB\xBF { \"a\": [1, -2.5e3, true, false, null], \"b\": {}, \"c\": \"x\" }",
              &doc, &error))
        << error;
    const int a = orrelin::json_member(&doc, 0, "a");
    ASSERT_GE(a, 0);
    EXPECT_EQ(doc.values[a].type, orrelin::JSON_ARRAY);
    EXPECT_EQ(doc.values[a].count, 5);
    std::vector<int> elements; // in file order, through first and next
    for (int m = doc.values[a].first; m >= 0; m = doc.values[m].next) elements.push_back(m);
    ASSERT_EQ(elements.size(), 5u);
    // A number keeps its spelling from the file as text, so "-2.5e3" is compared as written and
    // not as -2500.
    EXPECT_EQ(doc.values[elements[1]].text, "-2.5e3");
    EXPECT_EQ(doc.values[elements[4]].type, orrelin::JSON_NULL);
    EXPECT_EQ(doc.values[orrelin::json_member(&doc, 0, "b")].count, 0);
    EXPECT_EQ(doc.values[orrelin::json_member(&doc, 0, "c")].text, "x");
    EXPECT_EQ(orrelin::json_member(&doc, 0, "d"), -1);
    EXPECT_EQ(orrelin::json_member(&doc, a, "a"), -1); // not an object
}

// Small objects are searched in order, large ones through their sorted index: either way the
// first of two members with one key is the one found.
TEST(Json, FindsTheFirstMemberOfAKeyInObjectsOfAnySize) {
    // Three members follow those of the loop, so the objects hold 6, 11, 12 and 203 members.
    for (int members : {3, 8, 9, 200}) {
        SCOPED_TRACE(members);
        std::string text = "{";
        for (int i = 0; i < members; i++)
            text.append("\"m").append(std::to_string(i)).append("\":0,");
        // "a" comes last in the file but sorts before the "k" and "m" keys, so a search that
        // relied on file order being sorted would miss it.
        text.append("\"k\":\"first\",\"k\":\"second\",\"a\":1}");
        JsonDocument doc;
        std::string error;
        ASSERT_TRUE(parse(text, &doc, &error)) << error;
        EXPECT_EQ(doc.values[orrelin::json_member(&doc, 0, "k")].text, "first");
        EXPECT_EQ(doc.values[orrelin::json_member(&doc, 0, "a")].type, orrelin::JSON_NUMBER);
        const std::string last = std::string("m").append(std::to_string(members - 1));
        EXPECT_GE(orrelin::json_member(&doc, 0, last.c_str()), 0);
        // "m" is a prefix of each numbered key and "zz" sorts after every key: neither a partial
        // match nor a search running off the end may return a member.
        EXPECT_EQ(orrelin::json_member(&doc, 0, "m"), -1);
        EXPECT_EQ(orrelin::json_member(&doc, 0, "zz"), -1);
    }
}

TEST(Json, DecodesEveryEscape) {
    JsonDocument doc;
    std::string error;
    ASSERT_TRUE(parse(R"("\"\\\/\b\f\n\r\t\u0041\u00e9\u20ac\ud83d\ude00\ud800x")", &doc, &error))
        << error;
    EXPECT_EQ(doc.values[0].text,
              "\"\\/\b\f\n\r\tA\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBDx");
}

TEST(Json, RefusesWithTheLine) {
    struct Case {
        std::string text;
        const char *says;
    };
    // Messages are matched as substrings, so a line number is checked only where a case spells it
    // out. In "01" the number ends after the 0, which makes the 1 trailing text.
    const Case cases[] = {
        {"", "line 1: the text ends where a value should be"},
        {"{\"a\":1,}", "expected a string as an object key"},
        {"{\n\"a\" 1}", "line 2: expected ':' after an object key"},
        {"[1 2]", "expected ',' or ']' in an array"},
        {"[1,\n\n2", "line 3: an array is not closed"},
        {"\"abc", "a string is not closed"},
        {"\"a\tb\"", "a control character inside a string"},
        {"\"\\x\"", "a bad escape"},
        {"\"\\u12g4\"", "a bad \\u escape"},
        {"01", "text after the end of the document"},
        {"1.", "no digits after '.'"},
        {"1e+", "no exponent digits"},
        {"-", "not a JSON value"},
        {"tru", "not a JSON value"},
        {"NaN", "not a JSON value"},
        {"{} {}", "text after the end of the document"},
        {std::string(100, '['), "nested too deep"},
    };
    for (const Case &c : cases) {
        JsonDocument doc;
        std::string error;
        EXPECT_FALSE(parse(c.text, &doc, &error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
    }
}

TEST(Json, TakesNestingUpToTheLimit) {
    JsonDocument doc;
    std::string error;
    // The limit is tried from both sides: this many brackets parse, and one more is refused.
    const int depth = orrelin::JSON_MAX_DEPTH + 1; // the root and 64 levels inside it
    EXPECT_TRUE(parse(std::string(depth, '[') + std::string(depth, ']'), &doc, &error)) << error;
    EXPECT_FALSE(parse(std::string(depth + 1, '[') + std::string(depth + 1, ']'), &doc, &error));
}

} // namespace
