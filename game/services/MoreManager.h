#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Widgets.h"

// The more-games screen: icon slots filled in random order from the catalogue of the maker's games,
// without the running one. The games the plug-in reports installed are greyed, badged and made
// unpressable; an icon opens its game's store page, the more button the maker's page, and the next
// button goes on to the screen at index 1 of the list.
class MoreManager : public eng::Component {
public:
    std::vector<std::string> apps;     // the built-in catalogue
    std::vector<std::string> appname;  // the catalogue without the running game, shuffled; slot j shows j
    std::vector<eng::Ref<eng::Sprite>> imgs;     // the icon slots (objects named "slot" + number)
    std::vector<eng::Ref<eng::Sprite>> getimgs;  // one "installed" badge per slot
    std::vector<eng::Ref<eng::Label>> titles;    // the game's title under each icon
    eng::Ref<eng::Object> closeBtn;
    eng::Ref<eng::Object> bg;
    eng::Ref<eng::Object> gamePanel;
    eng::Ref<eng::Object> btnPanel;

    MoreManager();

    void start() override;
    // The close button on the screen's corner, the background across it, the panels shrunk on narrow
    // screens: again whenever the screen changes shape.
    void onResize() override;
    void getGames(std::string aaa);
    void btnClick(eng::Object* obj);
    void more();
    void next();

    // Whether slot j is shown as installed, and whether it can be pressed (for the dump).
    bool grey(size_t j) const;
    bool pressable(size_t j) const;

    const eng::MethodTable* methods() const override;
    // The scale of the panel and its buttons on this screen: the screen width factor on narrow screens.
    static float panelScale(const eng::Controls& controls);
    static float panelScale(const eng::Runtime& rt);

private:
    void place();
};
