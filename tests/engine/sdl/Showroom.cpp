/*
 * Builds the whole test scene in code: camera, light, sky, boxes, sign and canvas. Two helpers
 * paint the textures and a third makes a placed UI object, which the builder then fills with
 * controls. The options change only the light and the number of blocks below the base. Box
 * positions and colours come from the header's constants, so a test can look for the same values
 * on the screen.
 */
#include "Showroom.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"

using namespace engine;

namespace {

std::shared_ptr<Texture> GreyPlanks() {
  auto t = std::make_shared<Texture>(64, 16, "planks");
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 64; ++x) {
      // The sine keeps the grain between 0.75 and 0.95, and the darker 0.6 falls on columns 0 and
      // 32 as seams. All three channels are equal, so the texture adds no hue of its own to a
      // box's colour.
      const float grain = 0.85f + 0.1f * std::sin(static_cast<float>(x) * 0.7f + static_cast<float>(y) * 0.3f);
      const float v = (x % 32 == 0) ? 0.6f : grain;
      t->SetPixel(x, y, {v, v, v, 1});
    }
  }
  return t;
}

std::shared_ptr<Texture> Sky() {
  auto t = std::make_shared<Texture>(4, 64, "sky");
  for (int y = 0; y < 64; ++y) {
    // Dividing by 63, the last row, makes k run from exactly 0 to exactly 1: red goes from 0.55 to
    // 0.75 and green from 0.75 to 0.85, while blue stays at 0.95.
    const float k = static_cast<float>(y) / 63.0f;
    for (int x = 0; x < 4; ++x) t->SetPixel(x, y, {0.55f + 0.2f * k, 0.75f + 0.1f * k, 0.95f, 1});
  }
  return t;
}

// Position and size are set here for every control. The object is returned so that the caller can
// add components or use it as a parent.
SceneObject* UiObject(Scene& s, SceneObject* parent, const char* name, Vec2 at, Vec2 size) {
  SceneObject* o = s.CreateObject(name, parent);
  auto* r = o->AddComponent<RectTransform>();
  r->sizeDelta = size;
  r->SetAnchoredPosition(at);
  return o;
}

}  // namespace

void BuildShowroom(Scene& s, const ShowroomOptions& opt) {
  SceneObject* cam = s.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->GetTransform().SetPosition({0, 0, -10});
  auto* camera = cam->AddComponent<Camera>();
  camera->minVisibleSize = {20, 12};
  camera->backgroundColor = {0.1f, 0.1f, 0.12f, 1};

  SceneObject* sun = s.CreateObject("Light");
  auto* light = sun->AddComponent<Light>();
  light->color = {1, 0.97f, 0.92f, 1};
  // Both cases share the light's colour and the 50 degree start. Morning adds a turn of -4 and
  // drops the intensity from 2.5 to 0.8.
  if (opt.morning) {
    sun->GetTransform().SetEulerAngles({50, 0, 0});
    sun->GetTransform().Rotate({-4, 0, 0});
    light->intensity = 0.8f;
  } else {
    sun->GetTransform().SetEulerAngles({50, 0, 0});
    light->intensity = 2.5f;
  }

  SceneObject* sky = s.CreateObject("Background");
  // The camera is at z -10 and the boxes at z 0, so z 20 puts the sky behind them. The negative
  // sorting order also ranks it below renderers left at a higher order.
  sky->GetTransform().SetPosition({0, 0, 20});
  sky->GetTransform().SetLocalScale({60, 30, 1});
  auto* skyR = sky->AddComponent<Renderer>();
  skyR->mesh = MeshKind::Quad;
  skyR->sortingOrder = -10;
  auto skyM = std::make_shared<Material>();
  skyM->texture = Sky();
  skyM->shading = Shading::Unlit;
  skyR->SetSharedMaterial(skyM);

  SceneObject* base = s.CreateObject("Base");
  base->GetTransform().SetPosition({0, -3, 0});
  auto planks = GreyPlanks();
  for (int i = 0; i < 3; ++i) {
    SceneObject* b = s.CreateObject("Box", base);
    // The constants are world positions, so the base's own y of -3 must not be added to them. The
    // tests project these same constants to find each box.
    b->GetTransform().SetPosition(kShowroomBoxAt[i]);
    b->GetTransform().SetLocalScale({4, 0.5f, 2});
    auto* r = b->AddComponent<Renderer>();
    // Each box has its own colour and so writes to its renderer's own material; only the plank
    // texture is shared.
    Material& m = r->OwnMaterial();
    m.color = kShowroomBoxColors[i];
    m.texture = planks;
    m.mainTextureScale = {4, 1};
  }
  auto hiddenMat = std::make_shared<Material>();
  hiddenMat->texture = planks;
  for (int i = 0; i < opt.hiddenBlocks; ++i) {
    SceneObject* b = s.CreateObject("Hidden", base);
    // These are local to the base: block 0 is at world y -43 and block 2 at -44. The step of 0.5
    // equals the y scale, and all the blocks share one material.
    b->GetTransform().SetLocalPosition({0, -40.0f - 0.5f * static_cast<float>(i), 0});
    b->GetTransform().SetLocalScale({4, 0.5f, 2});
    b->AddComponent<Renderer>()->SetSharedMaterial(hiddenMat);
  }

  SceneObject* sign = s.CreateObject("MeterText");
  sign->GetTransform().SetPosition({7, 3, 0});
  auto* t3 = sign->AddComponent<Text3D>();
  t3->text = "25 m";
  t3->color = {1, 0.85f, 0.2f, 1};
  t3->characterSize = 1.2f;
  t3->anchor = TextAnchor::Centre;

  SceneObject* canvasO = s.CreateObject("Canvas");
  canvasO->AddComponent<Canvas>();
  canvasO->AddComponent<RectTransform>();
  SceneObject* panel = UiObject(s, canvasO, "Panel", {-420, 250}, {360, 120});
  auto* img = panel->AddComponent<Image>();
  img->color = {0.12f, 0.14f, 0.22f, 0.95f};
  img->cornerRadius = 22;
  // Money is a child of the panel, so its position is relative to the panel and moves with it.
  SceneObject* money = UiObject(s, panel, "Money", {0, 0}, {340, 60});
  auto* label = money->AddComponent<TextLabel>();
  label->text = "$ 1 000";
  label->fontSize = 44;
  label->bold = true;
  label->color = {1, 1, 1, 1};

  SceneObject* play = UiObject(s, canvasO, "Play", {-120, 120}, {220, 80});
  play->AddComponent<Image>()->cornerRadius = 20;
  play->GetComponent<Image>()->color = {0.3f, 0.75f, 0.4f, 1};
  play->AddComponent<Button>();
  auto* playLabel = UiObject(s, play, "Text", {0, 0}, {220, 80})->AddComponent<TextLabel>();
  playLabel->text = "Play";
  playLabel->fontSize = 36;
  playLabel->bold = true;

  // Size, corner radius and colour match Play, so apart from place and caption the two buttons
  // differ only in being interactable.
  SceneObject* off = UiObject(s, canvasO, "Off", {140, 120}, {220, 80});
  off->AddComponent<Image>()->cornerRadius = 20;
  off->GetComponent<Image>()->color = {0.3f, 0.75f, 0.4f, 1};
  off->AddComponent<Button>()->interactable = false;
  auto* offLabel = UiObject(s, off, "Text", {0, 0}, {220, 80})->AddComponent<TextLabel>();
  offLabel->text = "Locked";
  offLabel->fontSize = 36;
  offLabel->bold = true;

  auto* slider = UiObject(s, canvasO, "Chooser", {400, 250}, {300, 40})->AddComponent<Slider>();
  slider->wholeNumbers = true;
  slider->SetMaxValue(4);
  slider->SetValue(1);
  auto* toggle = UiObject(s, canvasO, "Morning", {400, 180}, {300, 50})->AddComponent<Toggle>();
  toggle->SetIsOn(true);
  // The caption hangs under the toggle's own object, 40 to the side, and follows it when it is
  // moved.
  auto* caption = UiObject(s, &toggle->GetObject(), "Caption", {40, 0}, {200, 50})->AddComponent<TextLabel>();
  caption->text = "Morning";
  caption->fontSize = 30;
  caption->outline = {0, 0, 0, 1};
}
