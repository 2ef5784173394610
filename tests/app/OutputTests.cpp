#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "MiniJson.h"
#include "app/Dump.h"
#include "app/Runner.h"
#include "app/ScriptRunner.h"
#include "engine/Engine.h"
#include "engine/core/StateRegistry.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"

namespace {

using minijson::Value;

std::vector<std::string> Keys(const Value& v) {
  std::vector<std::string> out;
  for (const auto& k : v.keys) out.push_back(k);
  return out;
}

std::vector<double> Numbers(const Value* v) {
  std::vector<double> out;
  if (!v) return out;
  for (const auto& item : v->array) out.push_back(item.type == Value::Type::Number ? item.number : -9999);
  return out;
}

TEST(Dump, IsJsonWithWorldPlacementTextsAndState) {
  engine::StateRegistry::Register("AppTest.count", [](const engine::Engine&) { return std::string("42"); });
  engine::StateRegistry::Register("AppTest.name", [](const engine::Engine&) { return engine::JsonString("a\"b"); });

  engine::Engine engine;
  engine.RegisterScene("Tiny", [](engine::Scene& s) {
    engine::SceneObject* root = s.CreateObject("Root");
    root->GetTransform().SetLocalPosition({5, 0, 0});
    root->GetTransform().SetLocalScale({3, 3, 3});
    engine::SceneObject* child = s.CreateObject("Child", root);
    child->GetTransform().SetLocalPosition({1, 2, 0});
    child->GetTransform().SetLocalScale({2, 1, 1});
    child->tag = "Cube";
    s.CreateObject("Label")->AddComponent<engine::TextLabel>()->text = "hi \"there\"\n";
    s.CreateObject("Sign")->AddComponent<engine::Text3D>()->text = "12 m";
    s.CreateObject("Hidden")->SetActive(false);
    s.CreateObject("Doomed");
  });
  engine.LoadScene("Tiny");
  engine.Frame(0.02f);
  engine.Frame(0.02f);
  engine.Destroy(engine.CurrentScene().Find("Doomed"));  // marked: gone from the dump already

  const std::string path = ::testing::TempDir() + "/app_dump_test.json";
  std::string error;
  auto script = app::ScriptRunner::Parse("dump " + path + "\n", error);
  ASSERT_TRUE(script) << error;
  ASSERT_TRUE(script->BeforeFrame(engine));
  ASSERT_FALSE(script->Failed()) << script->Error();

  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const auto doc = minijson::Parse(text.str());
  ASSERT_TRUE(doc) << text.str();
  EXPECT_EQ(Keys(*doc), (std::vector<std::string>{"frame", "time_ms", "scene", "objects", "overlay", "state"}));
  EXPECT_EQ(doc->Get("frame")->number, 2);
  EXPECT_DOUBLE_EQ(doc->Get("time_ms")->number, 40);
  EXPECT_EQ(doc->Get("scene")->string, "Tiny");

  const Value& objects = *doc->Get("objects");
  std::vector<std::string> paths;
  for (const Value& o : objects.array) {
    EXPECT_EQ(Keys(o), (std::vector<std::string>{"path", "name", "tag", "active", "pos", "scale", "text"}));
    paths.push_back(o.Get("path")->string);
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"Root", "Root/Child", "Label", "Sign", "Hidden"}));
  ASSERT_EQ(objects.array.size(), 5u);
  const Value& child = objects.array[1];
  EXPECT_EQ(child.Get("name")->string, "Child");
  EXPECT_EQ(child.Get("tag")->string, "Cube");
  EXPECT_EQ(Numbers(child.Get("pos")), (std::vector<double>{8, 6, 0}));
  EXPECT_EQ(Numbers(child.Get("scale")), (std::vector<double>{6, 3, 3}));
  EXPECT_EQ(objects.array[0].Get("text")->type, Value::Type::Null);
  EXPECT_EQ(objects.array[2].Get("text")->string, "hi \"there\"\n");
  EXPECT_EQ(objects.array[3].Get("text")->string, "12 m");
  EXPECT_TRUE(objects.array[0].Get("active")->boolean);
  EXPECT_FALSE(objects.array[4].Get("active")->boolean);

  const Value& state = *doc->Get("state");
  EXPECT_EQ(state.type, Value::Type::Object);
  ASSERT_NE(state.Get("AppTest.count"), nullptr);
  EXPECT_EQ(state.Get("AppTest.count")->number, 42);
  ASSERT_NE(state.Get("AppTest.name"), nullptr);
  EXPECT_EQ(state.Get("AppTest.name")->string, "a\"b");
  EXPECT_EQ(state.keys.size(), engine::StateRegistry::All().size());
}

// The save and the preferences are written by their own safe writer only.
TEST(Dump, NeverWritesIntoTheDataFolder) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(::testing::TempDir()) / "app_dump_folder";
  fs::remove_all(root);
  const fs::path data = root / "data";
  fs::create_directories(data / "sub");
  fs::create_directories(root / "elsewhere");
  fs::create_symlink(data, root / "link-to-data");
  std::ofstream(data / "data.dat", std::ios::binary) << "the save";
  engine::DataDirectory::SetOverride(data.string());

  engine::Engine engine;
  engine.RegisterScene("Tiny", [](engine::Scene& s) { s.CreateObject("Root"); });
  engine.LoadScene("Tiny");
  engine.Frame(0.02f);
  const struct {
    fs::path path;
    bool refused;
  } cases[] = {
      {data / "data.dat", true},
      {data / "new.json", true},
      {data / "sub" / "x.json", true},
      {root / "link-to-data" / "data.dat", true},
      {root / "elsewhere" / ".." / "data" / "prefs.txt", true},
      {data, true},
      {root / "elsewhere" / "dump.json", false},
      {root / "data-dump.json", false},  // beside the folder, under a longer name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    std::string error;
    EXPECT_EQ(app::WriteDump(engine, c.path.string(), error), !c.refused) << error;
    if (c.refused) {
      EXPECT_NE(error.find("inside the game's data folder"), std::string::npos) << error;
    }

    // The script's dump command says the same, and stops there.
    auto script = app::ScriptRunner::Parse("dump " + c.path.string() + "\n", error);
    ASSERT_TRUE(script) << error;
    script->BeforeFrame(engine);
    EXPECT_EQ(script->Failed(), c.refused) << script->Error();
  }
  std::ifstream in(data / "data.dat", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the save");
  EXPECT_FALSE(fs::exists(data / "new.json"));
  EXPECT_FALSE(fs::exists(data / "prefs.txt"));
  engine::DataDirectory::ClearOverride();
  fs::remove_all(root);
}

TEST(Report, RoundLinesAndTheJsonArray) {
  const std::vector<RoundReport> reports = {
      {12, 4, 3, 1500, 96.5, "You missed the platform"},
      {0, 0, 1, 0, -2.125, "You're \"broke\""},
  };
  EXPECT_EQ(app::RoundLine(1, reports[0]),
            "round 1: blocks 12, perfect 4, multiplier 3, points 1500, money $96.50, \"You missed the platform\"");
  EXPECT_EQ(app::RoundLine(2, reports[1]),
            "round 2: blocks 0, perfect 0, multiplier 1, points 0, money $-2.12, \"You're \\\"broke\\\"\"");

  const auto doc = minijson::Parse(app::ReportJson(reports));
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->array.size(), 2u);
  const Value& second = doc->array[1];
  EXPECT_EQ(second.Get("round")->number, 2);
  EXPECT_EQ(second.Get("blocksLanded")->number, 0);
  EXPECT_EQ(second.Get("highestMultiplier")->number, 1);
  EXPECT_EQ(second.Get("money")->number, -2.125);
  EXPECT_EQ(second.Get("deadMessage")->string, "You're \"broke\"");
  EXPECT_EQ(doc->array[0].Get("perfectPlacements")->number, 4);
  EXPECT_EQ(doc->array[0].Get("points")->number, 1500);

  const auto empty = minijson::Parse(app::ReportJson({}));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->type, Value::Type::Array);
  EXPECT_TRUE(empty->array.empty());
}

}  // namespace
