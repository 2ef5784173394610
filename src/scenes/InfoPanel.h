// The lobby's reading panels: the Credits (the notices of everything the game
// is built from) and the privacy statement. Each is a page of text over the
// lobby that scrolls by dragging or by its page buttons, and works offline.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Scene;
class SceneObject;
class Button;
class TextLabel;
}  // namespace engine

namespace infopanel {

// What the privacy panel says: the game collects and sends nothing.
std::string PrivacyStatement();

// `text` broken into lines no wider than `width` canvas units at `fontSize`,
// by the widths of the game's font: at spaces where it can, inside a word
// where one word is wider than the line. Line breaks in the text are kept.
std::vector<std::string> WrapLines(std::string_view text, float width, float fontSize);

// How much wider the widest word of `text` is than that of `english` at `fontSize`, by the same widths
// (bold captions a tenth wider); 0 when it is not wider. A two-line box sized for the English caption
// grows by this for a translation.
float ExtraWidth(std::string_view text, std::string_view english, float fontSize);

// Builds both panels (hidden) over the lobby on `canvas`, adds the "Credits"
// button to the lobby footer in `footer`, and makes `privacy` open the
// privacy panel, or the site that --privacy-url (else the "privacyUrl"
// preference) names when one is given.
void AddInfoPanels(engine::Scene& scene, engine::SceneObject& canvas, engine::SceneObject& footer,
                   engine::Button& privacy);

// Shows the lines of a text, a page at a time, in the rows it is given; the
// lines are wrapped for the landscape and the portrait panel apart, and the
// shape of the screen picks which.
class TextPager : public engine::BehaviourOf<TextPager> {
 public:
  std::vector<std::string> landscapeLines;
  std::vector<std::string> portraitLines;
  int landscapeRows = 1;
  int portraitRows = 1;
  std::vector<engine::Handle<engine::TextLabel>> rows;  // at least the larger of the two counts
  engine::Handle<engine::TextLabel> position;           // "1-12 / 480": the lines shown of all
  engine::Handle<engine::Button> pageUp;
  engine::Handle<engine::Button> pageDown;

  // The first line shown, kept within the text.
  int First() const { return first_; }
  void ScrollTo(int firstLine);
  void ScrollBy(int lines) { ScrollTo(first_ + lines); }
  void Page(int direction) { ScrollBy(direction * VisibleRows()); }
  int VisibleRows() const;
  const std::vector<std::string>& Lines() const;
  // Rows and labels as the screen's shape and the scroll position say.
  void Show();

  void RemapReferences(const engine::ReferenceMap& m) override;

 protected:
  void OnEnable() override { Show(); }
  void OnFrame() override;

 private:
  bool Portrait() const;
  int first_ = 0;
  bool shownPortrait_ = false;
};

}  // namespace infopanel
