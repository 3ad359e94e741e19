// The JSON written a value at a time is the text JsonText gives of the same document, so that the
// server's diagnostics, written as text, read as its other messages do.
#include <gtest/gtest.h>

#include <string>

#include "support/json.h"

namespace {

using joblist_tool::Json;
using joblist_tool::JsonText;
using joblist_tool::JsonWriter;

TEST(JsonWriter, WritesWhatJsonTextWrites) {
    const std::string escaped = "quote \" backslash \\ tab \t line\nfeed \x01 del \x7F \xC3\xA9";
    Json value{{"range", {{"start", {{"line", 2}, {"character", 0}}}}},
               {"list", Json::array({1, Json::object(), Json::array(), "x"})},
               {"empty", Json::array()},
               {"text", escaped},
               {"number", -5}};
    JsonWriter out;
    out.Object().Key("range").Object().Key("start").Object().Key("line").Number(2);
    out.Key("character").Number(0).End().End();
    out.Key("list").Array().Number(1).Object().End().Array().End().String("x").End();
    out.Key("empty").Array().End();
    out.Key("text").String(escaped).Key("number").Number(-5).End();
    EXPECT_EQ(out.Text(), JsonText(value));
    // A value written before goes in as it is.
    JsonWriter outer;
    outer.Array().Raw(out.Text()).Raw("[]").End();
    EXPECT_EQ(outer.Text(), JsonText(Json::array({value, Json::array()})));
}

}  // namespace
